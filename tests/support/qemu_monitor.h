// qemu's human monitor over its Unix socket: the screen and cursor read
// from guest memory, a key typed, a floppy put back writable.
#pragma once

#include <filesystem>
#include <string>

#include "support/dos_case.h"

// One connection to the monitor; each `ask` sends a command and returns
// qemu's answer up to its next prompt ("" when the monitor cannot be
// reached: qemu not yet listening, or gone).
class QemuMonitor {
  public:
    explicit QemuMonitor(const std::filesystem::path& socket_path);
    ~QemuMonitor();
    QemuMonitor(const QemuMonitor&) = delete;
    QemuMonitor& operator=(const QemuMonitor&) = delete;

    std::string ask(const std::string& command);

  private:
    std::string answer_to_prompt();

    int socket_ = -1;
};

// The text screen and cursor from guest memory (B800:0000 and the cursor
// of page 0 in the BIOS data area) into the result; left as they were
// when the monitor does not answer.
void read_screen_from_monitor(const std::filesystem::path& socket_path, DosCaseResult* result);

// Types a key, by its sendkey name ("i", "f").
void send_key(const std::filesystem::path& socket_path, const std::string& key);

// Puts the same image back into floppy drive B:, writable.
void make_second_floppy_writable(const std::filesystem::path& socket_path,
                                 const std::filesystem::path& floppy);
