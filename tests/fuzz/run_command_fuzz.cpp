// run_command with the command name, PATH, COMSPEC and the tail from the
// input, every launch answered by the platform as failed: each candidate is
// the name in the current directory or behind one PATH element, fits its 64
// bytes, and the interpreter is COMSPEC's path with "/C", the name and the
// tail.
#include <string.h>

#include <algorithm>

#include "common/process.h"
#include "dos/dos.h"
#include "launch/command.h"
#include "launch/interpreter.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "support/fuzz_support.h"

namespace {

uint16_t refuse_every_launch(const HostLaunch&, uint16_t*) {
    return 2;  // file not found
}

std::vector<std::string> elements_of(const std::string& path) {
    std::vector<std::string> elements;
    size_t at = 0;
    while (at < path.size()) {
        const size_t end = std::min(path.find(';', at), path.size());
        elements.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return elements;
}

// Whether `launched` is the name (with ".com" or ".exe" when it has no
// suffix) in the current directory or behind one of the PATH elements.
bool is_candidate(const std::string& launched, const std::string& name,
                  const std::vector<std::string>& elements) {
    for (const char* suffix : {"", ".com", ".exe"}) {
        const std::string file = name + suffix;
        if (launched.size() < file.size() ||
            launched.compare(launched.size() - file.size(), file.size(), file) != 0) {
            continue;
        }
        const std::string directory = launched.substr(0, launched.size() - file.size());
        if (directory.empty()) {
            return true;
        }
        for (const std::string& element : elements) {
            const bool ends_in_backslash = !element.empty() && element.back() == '\\';
            if (directory == (ends_in_backslash ? element : element + "\\")) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_platform_once();
    host_set_launch_hook(refuse_every_launch);
    if (size == 0) {
        return 0;
    }
    // Byte 0: which variables the environment holds and how they are
    // spelt; then the name, PATH's value, COMSPEC's value and the tail.
    const uint8_t flags = data[0];
    std::vector<std::string> parts = split_input(data + 1, size - 1, 4);
    parts[3].erase(std::remove(parts[3].begin(), parts[3].end(), '\0'), parts[3].end());
    const std::string& name = parts[0];
    const std::string& path = parts[1];
    const std::string& comspec = parts[2];
    std::vector<std::string> environment;
    if ((flags & 4) != 0) {
        environment.push_back("PATHX=C:\\DECOY");  // a longer name is another variable
    }
    if ((flags & 1) != 0) {
        environment.push_back(((flags & 8) != 0 ? "path=" : "PATH=") + path);
    }
    if ((flags & 2) != 0) {
        environment.push_back(((flags & 8) != 0 ? "comspec=" : "COMSPEC=") + comspec);
    }
    host_set_environment(environment);
    keep_environment_segment(far_read_word(program_segment(), psp_environment_offset));
    host_reset_files();

    const OwnedText command(name);
    OwnedText tail(parts[3] + "\r", 1);
    run_command(command.text(), tail.text());

    const std::vector<HostLaunch>& launches = host_launches();
    if (name.size() == 2 && name[1] == ':') {
        FUZZ_CHECK(launches.empty());
        return 0;
    }
    const std::string comspec_path =
        (flags & 2) != 0 ? comspec.substr(0, comspec.find_first_of(" /")) : "";
    const std::vector<std::string> elements =
        (flags & 1) != 0 ? elements_of(path) : std::vector<std::string>();
    for (size_t i = 0; i < launches.size(); ++i) {
        const HostLaunch& launch = launches[i];
        const bool interpreter =
            i + 1 == launches.size() &&
            launch.tail.compare(0, 3 + name.size() + 1, "/C " + name + " ") == 0 &&
            launch.path == comspec_path;
        if (interpreter) {
            FUZZ_CHECK(launch.path.size() < interpreter_path_size);
            FUZZ_CHECK(!launch.path.empty());
        } else {
            FUZZ_CHECK(launch.path.size() < candidate_path_size);
            FUZZ_CHECK(is_candidate(launch.path, name, elements));
        }
    }
    // A name that fits with its suffix is always tried in the current
    // directory first.
    if (!launches.empty() && name.size() + 4 < candidate_path_size &&
        name.find('.') == std::string::npos && name.find_first_of(":\\") == std::string::npos) {
        FUZZ_CHECK(launches[0].path == name + ".com");
    }
    return 0;
}
