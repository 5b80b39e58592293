// Host-side helpers both DOS runners build on (see runner_tools.h).
#include "support/runner_tools.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/test_text.h"

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string two_digits(size_t number) {
    return std::string(1, static_cast<char>('0' + number / 10 % 10)) +
           static_cast<char>('0' + number % 10);
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string find_tool(const std::string& name) {
    std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
    path += ":/usr/sbin:/sbin";
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return "";
}

bool ci_is_true() {
    const char* ci = getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

std::string dos_case_folder(size_t index) {
    return "C:\\CASE" + two_digits(index + 1);
}

std::string expand_case_line(const std::string& line, size_t number) {
    std::string expanded = replace_all(line, "$KEYS", "$OUT\\KEYS.TXT");
    expanded = replace_all(expanded, "$BIN", "C:\\BIN");
    expanded = replace_all(expanded, "$HERE", dos_case_folder(number - 1));
    return replace_all(expanded, "$OUT", "C:\\OUT\\" + two_digits(number));
}

void copy_upper(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path target = to / upper_case(entry.path().filename().string());
        if (fs::exists(target)) {
            throw std::runtime_error("two names for one DOS name: " + entry.path().string());
        }
        if (entry.is_directory()) {
            copy_upper(entry.path(), target);
        } else {
            fs::copy_file(entry.path(), target);
            fs::last_write_time(target, fs::last_write_time(entry.path()));
        }
    }
}

std::string dos_program_bytes(const std::string& name) {
    return read_file(fs::path(CERTMENU_DOS_DIR) / name);
}
