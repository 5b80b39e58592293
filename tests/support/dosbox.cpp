#include "support/dosbox.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "dos/dos.h"
#include "support/runner_tools.h"
#include "support/temporary_folder.h"
#include "support/test_text.h"

namespace fs = std::filesystem;

namespace {

constexpr int screen_bytes = 80 * 25;
constexpr int last_return_code = 255;

// Geometry of the hard disk image: one FAT16 partition from sector 63.
constexpr int image_heads = 16;
constexpr int image_sectors_per_track = 63;
constexpr int sector_bytes = 512;
constexpr int cylinder_bytes = image_heads * image_sectors_per_track * sector_bytes;
constexpr int partition_start = image_sectors_per_track;
// With one sector a cluster, FAT16 needs 4,085 to 65,524 clusters.
constexpr int minimum_cylinders = 8;
constexpr int maximum_cylinders = 64;

// Runs a shell command; its output is appended to `log`. Returns the exit
// status (128 + signal for a killed child, as the shell reports it).
int run(const std::string& command, const fs::path& log) {
    const int status = system((command + " >>" + log.string() + " 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void collect_files(const fs::path& folder, const std::string& prefix,
                   std::map<std::string, std::string>* files) {
    if (!fs::is_directory(folder)) {
        return;
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = prefix + entry.path().filename().string();
        if (entry.is_directory()) {
            collect_files(entry.path(), name + "/", files);
        } else {
            (*files)[name] = read_file(entry.path());
        }
    }
}

std::string batch_for(const DosboxCase& test_case, size_t number) {
    const std::string case_folder = dosbox_case_folder(number - 1);
    const std::string out = "C:\\OUT\\" + two_digits(number);
    std::vector<std::string> lines = {"CLS", "C:", "CD " + case_folder.substr(2)};
    std::vector<std::string> restore;
    for (const std::string& entry : test_case.environment) {
        lines.push_back("SET " + replace_all(entry, "$HERE", case_folder));
        const std::string name = upper_case(entry.substr(0, entry.find('=')));
        restore.push_back(name == "PATH"      ? "SET PATH=Z:\\"
                          : name == "COMSPEC" ? "SET COMSPEC=Z:\\COMMAND.COM"
                                              : "SET " + name + "=");
    }
    std::vector<std::string> commands = test_case.commands;
    if (commands.empty()) {
        commands.push_back("$BIN\\CERTMENU < $KEYS");
    }
    for (const std::string& command : commands) {
        lines.push_back(expand_case_line(command, number));
    }
    // Redirection on an IF line opens its file even when the condition is
    // false, so each line appends: RC.TXT ends up holding 0 to the code.
    for (int code = 0; code <= last_return_code; ++code) {
        lines.push_back("IF ERRORLEVEL " + std::to_string(code) + " ECHO " + std::to_string(code) +
                        " >>" + out + "\\RC.TXT");
    }
    lines.push_back("C:\\BIN\\SCRDUMP " + out + "\\SCREEN.DMP");
    lines.push_back("IF EXIST C:\\OUT\\RECORD.LOG COPY C:\\OUT\\RECORD.LOG " + out + " >NUL");
    lines.push_back("IF EXIST C:\\OUT\\RECORD.LOG DEL C:\\OUT\\RECORD.LOG");
    lines.insert(lines.end(), restore.begin(), restore.end());
    std::string batch;
    for (const std::string& line : lines) {
        batch += line + "\r\n";
    }
    return batch;
}

std::string configuration(const std::string& mount_line) {
    return "[sdl]\nfullscreen=false\noutput=surface\n"
           "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
           "[cpu]\ncore=normal\ncycles=max\n"
           "[mixer]\nnosound=true\n"
           "[sblaster]\nsbtype=none\n"
           "[gus]\ngus=false\n"
           "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
           "[midi]\nmpu401=none\n"
           "[dos]\nxms=true\nems=true\numb=true\nkeyboardlayout=none\n"
           "[autoexec]\n" +
           mount_line + "\nC:\nCALL C:\\RUN.BAT\nEXIT\n";
}

// A hard disk image with a partition table and one FAT16 partition; the
// staged tree is copied onto it. Returns the imgmount line.
std::string make_image(const fs::path& image, const fs::path& stage,
                       const std::vector<DosboxCase>& cases, const fs::path& log,
                       const std::string& mtools_image) {
    uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(stage)) {
        if (entry.is_regular_file()) {
            bytes += entry.file_size() + sector_bytes;
        }
    }
    const int cylinders = std::max(
        minimum_cylinders, static_cast<int>(bytes * 2 / cylinder_bytes) + minimum_cylinders);
    if (cylinders > maximum_cylinders) {
        throw std::runtime_error("the cases do not fit a DOSBox disk image");
    }
    const int total_sectors = cylinders * image_heads * image_sectors_per_track;
    std::string disk(static_cast<size_t>(total_sectors) * sector_bytes, '\0');
    // Partition entry 1: active, type 04h (FAT16 under 32 MB), start and size
    // in sectors.
    // DOSBox takes the start from these fields, not from the CHS ones.
    auto put32 = [&disk](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            disk[at + i] = static_cast<char>(value >> (8 * i));
        }
    };
    disk[446] = static_cast<char>(0x80);
    disk[446 + 4] = 0x04;
    put32(446 + 8, partition_start);
    put32(446 + 12, static_cast<uint32_t>(total_sectors - partition_start));
    disk[510] = 0x55;
    disk[511] = static_cast<char>(0xAA);
    write_file(image, disk);

    const std::string sectors_kib = std::to_string((total_sectors - partition_start) / 2);
    const std::string prefix = "MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1 ";
    if (run(find_tool("mkfs.fat") + " -F 16 -s 1 -h " + std::to_string(partition_start) +
                " --offset " + std::to_string(partition_start) + " " + image.string() + " " +
                sectors_kib,
            log) != 0 ||
        run(prefix + "mcopy -i " + mtools_image + " -s -Q " + stage.string() + "/* ::/", log) !=
            0) {
        throw std::runtime_error("cannot make the disk image: " + read_file(log));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const auto& [path, attributes] : cases[i].attributes) {
            std::string flags;
            flags += (attributes & attribute_read_only) ? "+r " : "";
            flags += (attributes & attribute_hidden) ? "+h " : "";
            flags += (attributes & attribute_system) ? "+s " : "";
            const std::string target = "::/CASE" + two_digits(i + 1) + "/" + upper_case(path);
            if (run(prefix + "mattrib -i " + mtools_image + " " + flags + target, log) != 0) {
                throw std::runtime_error("cannot set the attributes of " + target);
            }
        }
    }
    return "IMGMOUNT C " + image.string() + " -t hdd -fs fat -size " +
           std::to_string(sector_bytes) + "," + std::to_string(image_sectors_per_track) + "," +
           std::to_string(image_heads) + "," + std::to_string(cylinders);
}

void read_results(const fs::path& root, size_t count, DosboxRun* result) {
    for (size_t i = 0; i < count; ++i) {
        DosboxCaseResult& out = result->cases[i];
        const fs::path out_folder = root / "OUT" / two_digits(i + 1);
        std::istringstream codes(read_file(out_folder / "RC.TXT"));
        for (std::string line; std::getline(codes, line);) {
            if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
                out.return_code = std::stoi(line);
            }
        }
        const std::string screen = read_file(out_folder / "SCREEN.DMP");
        out.completed = screen.size() == screen_bytes + 2;
        if (out.completed) {
            for (int row = 0; row < 25; ++row) {
                out.screen[row] = screen.substr(row * 80, 80);
            }
            out.cursor_row = static_cast<unsigned char>(screen[screen_bytes]);
            out.cursor_column = static_cast<unsigned char>(screen[screen_bytes + 1]);
        }
        collect_files(root / ("CASE" + two_digits(i + 1)), "", &out.files);
        collect_files(out_folder, "", &out.outputs);
        for (const char* own : {"KEYS.TXT", "RC.TXT", "SCREEN.DMP"}) {
            out.outputs.erase(own);
        }
    }
}

}  // namespace

bool dosbox_required() {
    // A build without the DOS programs (the sanitizer build) has nothing to
    // run in DOSBox: its DOSBox tests skip even under CI.
    return CERTMENU_DOS_BUILD && ci_is_true();
}

std::string dosbox_case_folder(size_t index) {
    return dos_case_folder(index);
}

bool dosbox_available(bool image) {
    const fs::path programs = CERTMENU_DOS_DIR;
    auto tool_exists = [](const char* name) { return !find_tool(name).empty(); };
    if (!tool_exists("dosbox") || !tool_exists("timeout") ||
        !fs::exists(programs / "CERTMENU.COM") || !fs::exists(programs / "SCRDUMP.COM")) {
        return false;
    }
    return !image || (tool_exists("mkfs.fat") && tool_exists("mcopy") && tool_exists("mattrib"));
}

DosboxRun run_dosbox(const std::vector<DosboxCase>& cases, const DosboxOptions& options) {
    if (cases.empty() || cases.size() > 99) {
        throw std::runtime_error("run_dosbox takes 1 to 99 cases");
    }
    const fs::path root = make_temporary_folder("dosbox");
    const fs::path stage = root / "c";
    const fs::path log = root / "dosbox.log";
    fs::create_directories(stage / "BIN");
    fs::create_directories(root / "home");

    const fs::path programs = CERTMENU_DOS_DIR;
    for (const auto& entry : fs::directory_iterator(programs)) {
        if (entry.path().extension() == ".COM") {
            fs::copy_file(entry.path(), stage / "BIN" / entry.path().filename());
        }
    }
    for (const char* needed : {"CERTMENU.COM", "SCRDUMP.COM"}) {
        if (!fs::exists(stage / "BIN" / needed)) {
            throw std::runtime_error(std::string("missing ") + (programs / needed).string());
        }
    }

    std::string batch = "@ECHO OFF\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string number = two_digits(i + 1);
        const fs::path case_folder = stage / ("CASE" + number);
        if (cases[i].folder.empty()) {
            fs::create_directories(case_folder);
        } else {
            copy_upper(cases[i].folder, case_folder);
        }
        fs::create_directories(stage / "OUT" / number);
        write_file(stage / "OUT" / number / "KEYS.TXT", cases[i].keys);
        batch += batch_for(cases[i], i + 1);
    }
    write_file(stage / "RUN.BAT", batch + "EXIT\r\n");

    DosboxRun result;
    result.cases.resize(cases.size());
    const fs::path image = root / "c.img";
    const std::string mtools_image =
        image.string() + "@@" + std::to_string(partition_start * sector_bytes);
    const std::string mount_line = options.image
                                       ? make_image(image, stage, cases, log, mtools_image)
                                       : "MOUNT C " + stage.string();
    write_file(root / "dosbox.conf", configuration(mount_line));

    const int status = run("cd " + root.string() + " && HOME=" + (root / "home").string() +
                               " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL " +
                               std::to_string(options.timeout_seconds) + " dosbox -conf " +
                               (root / "dosbox.conf").string() + " -exit",
                           log);
    result.timed_out = status == 128 + SIGKILL;

    fs::path results_root = stage;
    if (options.image) {
        results_root = root / "back";
        fs::create_directories(results_root);
        std::string sources = "::/OUT";
        for (size_t i = 0; i < cases.size(); ++i) {
            sources += " ::/CASE" + two_digits(i + 1);
        }
        run("MTOOLS_SKIP_CHECK=1 mcopy -i " + mtools_image + " -s -n -Q " + sources + " " +
                results_root.string() + "/",
            log);
    }
    read_results(results_root, cases.size(), &result);
    result.log = read_file(log);
    if (getenv("CERTMENU_KEEP_DOSBOX") == nullptr) {
        remove_temporary_folder(root);
    }
    return result;
}
