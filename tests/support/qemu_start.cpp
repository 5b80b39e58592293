// One qemu start (see qemu_start.h).
#include "support/qemu_start.h"

#include <ctype.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "support/fat_reader.h"
#include "support/qemu_batch.h"
#include "support/qemu_disks.h"
#include "support/qemu_monitor.h"
#include "support/runner_tools.h"
#include "support/temporary_folder.h"
#include "support/tool_process.h"

namespace fs = std::filesystem;

namespace {

// The files of a start in its temporary folder.
struct StartFiles {
    fs::path root, log, serial, monitor;
};

// The temporary folder of a start, removed at the end, also when the start
// fails, unless the DOS's keep variable is set.
class StartFolder {
  public:
    explicit StartFolder(const QemuDos& dos)
        : root_(make_temporary_folder(dos.label)), keep_variable_(dos.keep_variable) {}
    ~StartFolder() {
        if (getenv(keep_variable_) == nullptr) {
            remove_temporary_folder(root_);
        }
    }
    StartFolder(const StartFolder&) = delete;
    StartFolder& operator=(const StartFolder&) = delete;

    StartFiles files() const {
        return {root_, root_ / "qemu.log", root_ / "serial.txt", root_ / "monitor.sock"};
    }

  private:
    fs::path root_;
    const char* keep_variable_;
};

// qemu's options for the disks: A: and B: on the floppy controller, C: on
// an AHCI controller with the geometry of its boot sector.
std::vector<std::string> drive_options(const QemuDisks& disks, const QemuOptions& options) {
    return {"-drive",
            "file=" + disks.boot_floppy.string() + ",if=floppy,format=raw",
            "-drive",
            "file=" + disks.second_floppy.string() + ",if=floppy,index=1,format=raw" +
                (options.floppy_write_protected ? ",readonly=on" : ""),
            "-drive",
            "file=" + disks.hard_disk_drive + ",if=none,id=c,format=raw",
            "-device",
            "ahci,id=ahci",
            "-device",
            "ide-hd,drive=c,bus=ahci.0,cyls=" + std::to_string(disks.cylinders) +
                ",heads=" + std::to_string(dos_disk_heads) +
                ",secs=" + std::to_string(dos_disk_sectors_per_track)};
}

// The whole qemu command line, under an outer limit in case this process
// dies and leaves qemu behind.
std::vector<std::string> qemu_command(const QemuDisks& disks, const StartFiles& files,
                                      const QemuOptions& options, size_t case_count) {
    const int outer_limit = options.boot_timeout_seconds +
                            options.case_timeout_seconds * static_cast<int>(case_count + 1);
    std::vector<std::string> command = {"timeout",   "-s",     "KILL", std::to_string(outer_limit),
                                        qemu_tool(), "-accel", "tcg"};
    if (options.instruction_clock_shift >= 0) {
        command.insert(
            command.end(),
            {"-icount", "shift=" + std::to_string(options.instruction_clock_shift) + ",sleep=off"});
    }
    command.insert(command.end(), {"-display", "none", "-no-reboot", "-nic", "none", "-boot", "a"});
    const std::vector<std::string> drives = drive_options(disks, options);
    command.insert(command.end(), drives.begin(), drives.end());
    command.insert(command.end(), {"-device", "isa-debug-exit,iobase=0xf4,iosize=0x04", "-serial",
                                   "file:" + files.serial.string(), "-monitor",
                                   "unix:" + files.monitor.string() + ",server=on,wait=off"});
    return command;
}

// The case numbers the serial line reported, and whether the batch ended.
struct Progress {
    size_t last_case = 0;  // 0 before the first
    bool done = false;
};

Progress read_progress(const fs::path& serial) {
    Progress progress;
    std::istringstream lines(read_file(serial));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("CASE", 0) == 0 && line.size() >= 6 && isdigit(line[4]) &&
            isdigit(line[5])) {
            progress.last_case = std::stoul(line.substr(4, 2));
        } else if (line.rfind("DONE", 0) == 0) {
            progress.done = true;
        }
    }
    return progress;
}

// When case `number` has an answer key and the screen shows the options'
// prompt text, types the key through the monitor; true when it did.
bool answer_prompt(const QemuOptions& options, size_t number, const fs::path& monitor,
                   const fs::path& second_floppy) {
    if (options.prompt_text.empty() || number == 0 || number > options.prompt_answers.size() ||
        options.prompt_answers[number - 1].empty()) {
        return false;
    }
    DosCaseResult shown;
    read_screen_from_monitor(monitor, &shown);
    for (const std::string& row : shown.screen) {
        if (row.find(options.prompt_text) != std::string::npos) {
            if (options.floppy_writable_at_answer) {
                make_second_floppy_writable(monitor, second_floppy);
            }
            send_key(monitor, options.prompt_answers[number - 1]);
            return true;
        }
    }
    return false;
}

// Waits while qemu runs, answering prompts, until it ends or a case (or the
// boot) reaches its time limit; returns the progress at that moment.
Progress watch(ToolProcess* qemu, const QemuDisks& disks, const StartFiles& files,
               const QemuOptions& options) {
    using Clock = std::chrono::steady_clock;
    Progress progress;
    auto deadline = Clock::now() + std::chrono::seconds(options.boot_timeout_seconds);
    auto next_look = Clock::now();
    while (!qemu->ended()) {
        const Progress now = read_progress(files.serial);
        if (now.last_case != progress.last_case) {
            deadline = Clock::now() + std::chrono::seconds(options.case_timeout_seconds);
        }
        progress = now;
        if (Clock::now() > deadline) {
            break;
        }
        if (Clock::now() >= next_look &&
            answer_prompt(options, progress.last_case, files.monitor, disks.second_floppy)) {
            next_look = Clock::now() + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return read_progress(files.serial);
}

// Case `number`'s files, its outputs, return code and screen from C:.
void read_results(const std::map<std::string, DiskFile>& disk, size_t number, DosCaseResult* out) {
    const std::string case_prefix = "CASE" + two_digits(number) + "/";
    const std::string out_prefix = "OUT/" + two_digits(number) + "/";
    for (const auto& [path, file] : disk) {
        if (path.rfind(case_prefix, 0) == 0) {
            out->files[path.substr(case_prefix.size())] = file.bytes;
            out->entries[path.substr(case_prefix.size())] = file.entry;
        } else if (path.rfind(out_prefix, 0) == 0) {
            out->outputs[path.substr(out_prefix.size())] = file.bytes;
        }
    }
    auto take = [out](const char* name) {
        const auto found = out->outputs.find(name);
        std::string bytes = found != out->outputs.end() ? found->second : "";
        if (found != out->outputs.end()) {
            out->outputs.erase(found);
        }
        return bytes;
    };
    take("KEYS.TXT");
    const std::string code = take("RC.TXT");
    if (!code.empty() && code[0] >= '0' && code[0] <= '9') {
        out->return_code = std::stoi(code);
    }
    read_screen_dump(take("SCREEN.DMP"), out);
}

// Where the start got to: the cases finished, and whether one was stopped.
// When qemu is still running, the running case's screen is read from the
// monitor and qemu is killed.
void end_start(ToolProcess* qemu, bool qemu_ended_alone, const Progress& progress,
               const std::vector<size_t>& numbers, const StartFiles& files, StartOutcome* outcome) {
    const size_t count = numbers.size();
    outcome->booted = progress.last_case != 0 || progress.done;
    const auto running = std::find(numbers.begin(), numbers.end(), progress.last_case);
    outcome->finished = progress.done              ? count
                        : running != numbers.end() ? static_cast<size_t>(running - numbers.begin())
                                                   : 0;
    if (qemu_ended_alone) {
        outcome->stopped = !progress.done;  // qemu ended on its own in the middle
        return;
    }
    if (outcome->finished < count) {
        read_screen_from_monitor(files.monitor, &outcome->results[outcome->finished]);
    }
    qemu->kill_group();
    outcome->stopped = outcome->finished < count;
}

// Every case's results from C:: those of the finished cases, and of a
// stopped case its files with the screen seen at its time limit.
void collect_results(const QemuDisks& disks, const std::vector<size_t>& numbers, bool done,
                     StartOutcome* outcome) {
    const std::map<std::string, DiskFile> disk =
        FatReader(read_file(disks.hard_disk).substr(dos_partition_offset)).files();
    for (size_t i = 0; i < numbers.size(); ++i) {
        DosCaseResult& result = outcome->results[i];
        if (outcome->stopped && i == outcome->finished) {
            const DosCaseResult seen = result;
            read_results(disk, numbers[i], &result);
            result.completed = false;
            result.timed_out = true;
            result.screen = seen.screen;
            result.cursor_row = seen.cursor_row;
            result.cursor_column = seen.cursor_column;
        } else if (i < outcome->finished || done) {
            read_results(disk, numbers[i], &result);
        }
    }
}

// The log's last line for a stopped start: which case, and how it ended.
std::string stop_line(const StartOutcome& outcome, const std::vector<size_t>& numbers,
                      bool qemu_ended_alone) {
    return (outcome.booted ? "case " + std::to_string(numbers[outcome.finished])
                           : std::string("the boot before case ") + std::to_string(numbers[0])) +
           (qemu_ended_alone ? ": qemu ended\n" : ": stopped at the time limit\n");
}

}  // namespace

std::string qemu_tool() {
    const std::string i386 = find_tool("qemu-system-i386");
    return i386.empty() ? find_tool("qemu-system-x86_64") : i386;
}

StartOutcome run_qemu_start(const QemuDos& dos, const std::vector<DosCase>& cases,
                            const std::vector<size_t>& numbers, const QemuOptions& options) {
    const StartFolder folder(dos);
    const StartFiles files = folder.files();
    const QemuDisks disks =
        make_qemu_disks(dos, cases, numbers, options, boot_floppy_files(dos, cases, numbers),
                        files.root, files.log);

    ToolProcess qemu(qemu_command(disks, files, options, cases.size()), {}, files.log);
    const Progress progress = watch(&qemu, disks, files, options);
    const bool qemu_ended_alone = qemu.ended();
    StartOutcome outcome;
    outcome.results.resize(cases.size());
    end_start(&qemu, qemu_ended_alone, progress, numbers, files, &outcome);
    collect_results(disks, numbers, progress.done, &outcome);
    outcome.log = read_file(files.log);
    if (outcome.stopped) {
        outcome.log += stop_line(outcome, numbers, qemu_ended_alone);
    }
    return outcome;
}
