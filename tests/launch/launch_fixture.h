// A fresh host folder with a DOS environment of the test's choosing, kept
// as start-up keeps it, and launches answered by a hook that starts only the
// path the test names, so that candidates can be seen without running them.
#pragma once

#include <string>
#include <vector>

#include "support/host_folder.h"

class LaunchTest : public HostFolder {
  protected:
    void SetUp() override {
        HostFolder::SetUp();
        use_environment({"COMSPEC=Z:\\COMMAND.COM"});
        answer_path() = "";
        host_set_launch_hook(answer);
    }

    static void use_environment(const std::vector<std::string>& entries) {
        use_dos_environment(entries);
        host_reset_files();
    }

    // Launches of `path` start (with return code word 0x0105); all others
    // fail with file not found.
    static std::string& answer_path() {
        static std::string path;
        return path;
    }

    static uint16_t answer(const HostLaunch& launch, uint16_t* return_code) {
        if (launch.path != answer_path()) {
            return 2;
        }
        *return_code = 0x0105;
        return 0;
    }

    static std::vector<std::string> launched_paths() {
        std::vector<std::string> paths;
        for (const HostLaunch& launch : host_launches()) {
            paths.push_back(launch.path);
        }
        return paths;
    }
};

// A tail in a buffer with a free byte in front of it, as run_command wants.
struct TailBuffer {
    char bytes[256];

    explicit TailBuffer(const std::string& text) {
        memset(bytes, 0, sizeof bytes);
        bytes[0] = '\x7F';  // the length byte, to see that it is written
        text.copy(bytes + 1, sizeof bytes - 2);
    }
    char* text() { return bytes + 1; }
    uint8_t length() const { return static_cast<uint8_t>(bytes[0]); }
};
