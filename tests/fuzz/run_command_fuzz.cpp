// run_command with the command name, PATH, COMSPEC and the tail from the
// input, every launch answered by the platform as failed: each candidate is
// the name in the current directory or behind one PATH element, fits its 64
// bytes, and the interpreter is COMSPEC's path with "/C", the name and the
// tail.
#include <string.h>

#include <algorithm>

#include "common/process.h"
#include "dos/dos.h"
#include "host/dos/controls.h"
#include "launch/command.h"
#include "launch/interpreter.h"
#include "launch/launch_record.h"
#include "support/fuzz_support.h"
#include "support/host_setup.h"

namespace {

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
    fuzz_platform_refusing_launches();
    if (size == 0) {
        return 0;
    }
    // Byte 0: which variables the environment holds and how they are
    // spelt; then the name, PATH's value, COMSPEC's value and the tail.
    const uint8_t flags = data[0];
    std::vector<std::string> parts = split_input(data + 1, size - 1, 4);
    parts[3].resize(std::min(parts[3].size(), TailArea::text_capacity - 2));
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
    use_dos_environment(environment);
    host_reset_files();

    const OwnedText command(name);
    static TailArea tail;
    run_command(command.text(), tail.set(parts[3] + "\r"));

    const std::vector<HostLaunch>& launches = host_launches();
    if (name.size() == 2 && name[1] == ':') {
        FUZZ_CHECK(launches.empty());
        return 0;
    }
    const std::string given = parts[3] + "\r";
    const PreparedTail prepared = prepare_tail(given);
    if (prepared.counted > tail_text_limit) {
        FUZZ_CHECK(launches.empty());
        return 0;
    }
    const size_t kept = prepared.kept;

    // Every candidate fails, so the interpreter comes last, whenever its
    // path and its tail fit their buffers.
    const std::string comspec_path =
        (flags & 2) != 0 ? comspec.substr(0, comspec.find_first_of(" /")) : "";
    const std::string interpreter_tail = "/C " + name + " " + prepared.text;
    const bool interpreter = !comspec_path.empty() && comspec_path.size() < interpreter_path_size &&
                             interpreter_tail.size() < candidate_path_size - 1;
    size_t candidates = launches.size();
    if (interpreter) {
        FUZZ_CHECK(!launches.empty());
        const HostLaunch& last = launches.back();
        const std::string shown = interpreter_tail.substr(0, interpreter_tail.find('\r'));
        FUZZ_CHECK(last.path == comspec_path);
        FUZZ_CHECK(last.tail == shown);
        FUZZ_CHECK(last.tail_length == shown.size());
        --candidates;
    }
    const std::vector<std::string> elements =
        (flags & 1) != 0 ? elements_of(path) : std::vector<std::string>();
    for (size_t i = 0; i < candidates; ++i) {
        FUZZ_CHECK(launches[i].path.size() < candidate_path_size);
        FUZZ_CHECK(is_candidate(launches[i].path, name, elements));
        FUZZ_CHECK(launches[i].tail_length == kept);
        FUZZ_CHECK(launches[i].tail == given.substr(0, kept));
    }
    // A plain name that fits with its suffix is tried in the current
    // directory first.
    if (name.size() + 4 < candidate_path_size && name.find_first_of(".:\\") == std::string::npos) {
        FUZZ_CHECK(candidates >= 2 && launches[0].path == name + ".com" &&
                   launches[1].path == name + ".exe");
    }
    return 0;
}
