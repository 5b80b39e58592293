/*
 * Forks a child that runs the program and sends back one fixed-size Report through a pipe, from
 * which the parent fills a ProgramRun. The child prepares its input, folder and DOS state,
 * installs report_and_exit as the terminate hook, then enters the program. The parent reads until
 * the pipe closes or the deadline passes, kills a late child, and reaps it before decoding
 * anything. report_fd and start_counts are set in the child before the program starts, because the
 * hook takes no argument but the return code.
 */
#include "support/program_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "dos/dos.h"
#include "dos/entry.h"
#include "host/dos/controls.h"
#include "support/host_setup.h"

namespace {

// What the child sends back when the program terminates.
struct [[gnu::packed]] Report {
    // Both ends are the same binary, so the raw bytes cross the pipe without conversion.
    uint8_t return_code;
    uint8_t cursor_row;
    uint8_t cursor_column;
    int32_t bells;
    uint8_t cells[screen_rows][screen_columns];
    int32_t call_counts[host_call_kinds];
};

int report_fd = -1;
// Call counts when the program started, so that a report counts its calls only.
int start_counts[host_call_kinds];

void report_and_exit(uint8_t return_code) {
    const ScreenModel& screen = host_screen();
    Report report;
    report.return_code = return_code;
    report.cursor_row = screen.cursor_row;
    report.cursor_column = screen.cursor_column;
    report.bells = screen.bells;
    for (int row = 0; row < screen_rows; ++row) {
        for (int column = 0; column < screen_columns; ++column) {
            report.cells[row][column] = screen.cells[row][column];
        }
    }
    for (int kind = 0; kind < host_call_kinds; ++kind) {
        report.call_counts[kind] =
            host_call_count(static_cast<HostCall>(kind)) - start_counts[kind];
    }
    const char* data = reinterpret_cast<const char*>(&report);
    size_t left = sizeof report;
    // A pipe may take only part of the data, so the rest is offered again. After a failed write
    // the report stays short, and run_program discards it by its size.
    while (left > 0) {
        const ssize_t written = write(report_fd, data, left);
        if (written <= 0) {
            break;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    // Skips exit handlers and stdio buffers inherited from the test runner.
    _exit(return_code);
}

[[noreturn]] void run_child(const std::string& folder, const std::string& keys,
                            const RunOptions& options) {
    // Nothing the program starts may wait on the test runner's input.
    int input = open("/dev/null", O_RDONLY);
    int ends[2];
    if (options.keys_redirected) {
        // The keys fit in the pipe's buffer: all of them are written at once.
        if (pipe(ends) != 0 ||
            write(ends[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
            // Exit code 127 with no report: the parent sees return_code 127 and terminated false.
            _exit(127);
        }
        // With no write end left, the program meets end of file after the last key instead of
        // blocking.
        close(ends[1]);
        close(input);
        input = ends[0];
    }
    if (input >= 0) {
        dup2(input, STDIN_FILENO);
        close(input);
    }
    if (chdir(folder.c_str()) != 0) {
        _exit(127);
    }
    std::vector<std::string> environment = options.environment;
    if (environment.empty() && options.default_environment) {
        environment = default_dos_environment;
    }
    set_up_host_dos(CERTMENU_DRIVE_Z, environment, options.arena_paragraphs);
    // Segments count paragraphs, so the difference is what lies before the block. If that is 40
    // and the least block 1000, a spare of -1 gives an arena of 1039.
    if (options.block_spare.has_value()) {
        // The program's block is the last of the arena, after the environment.
        host_set_arena_paragraphs(static_cast<uint32_t>(program_segment() - arena_first_segment +
                                                        host_least_block_paragraphs +
                                                        *options.block_spare));
    }
    if (!options.keys_redirected) {
        host_set_keyboard_input(keys);
    }
    host_set_terminate_hook(report_and_exit);
    // Taken after the set-up, so that its calls are not counted as the program's.
    for (int kind = 0; kind < host_call_kinds; ++kind) {
        start_counts[kind] = host_call_count(static_cast<HostCall>(kind));
    }
    for (const PlannedFault& fault : options.faults) {
        host_fail_call(fault.call, fault.occurrence, fault.code);
    }
    host_check_program_block();
    program_entry();
}

// Reads the child's report until the pipe closes or the deadline passes.
bool collect(int fd, int timeout_seconds, std::string* received) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long elapsed_ms =
            (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
        // Recomputed each round, so interruptions and partial data do not extend the deadline:
        // 12500 ms into a 30 s limit, 17500 ms are left.
        const long left_ms = timeout_seconds * 1000L - elapsed_ms;
        if (left_ms <= 0) {
            return false;
        }
        pollfd report{fd, POLLIN, 0};
        const int ready = poll(&report, 1, static_cast<int>(left_ms));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return false;
        }
        if (ready < 0) {
            return true;  // nothing more can be read
        }
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // Zero means every write end is closed, normally because the child ended. True says only
        // that the deadline was met, not that a whole report came.
        if (got <= 0) {
            return true;
        }
        received->append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

ProgramRun run_program(const std::string& folder, const std::string& keys,
                       const RunOptions& options) {
    ProgramRun run;
    int fds[2];
    // Close-on-exec: a program the child starts must not hold the pipe open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return run;
    }
    // Text still buffered here would be copied into the child and could be printed twice.
    fflush(stdout);
    fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        report_fd = fds[1];
        run_child(folder, keys, options);
    }
    // While the parent held this end, collect would never see end of file and every run would time
    // out.
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return run;
    }
    std::string received;
    if (!collect(fds[0], options.timeout_seconds, &received)) {
        run.timed_out = true;
        kill(child, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal, the timeout's SIGKILL included, keeps return_code at -1.
    if (WIFEXITED(status)) {
        run.return_code = WEXITSTATUS(status);
    }
    // A child that died early leaves no report or a partial one; terminated then stays false and
    // the screen empty.
    if (received.size() == sizeof(Report)) {
        Report report;
        received.copy(reinterpret_cast<char*>(&report), sizeof report);
        run.terminated = true;
        run.cursor_row = report.cursor_row;
        run.cursor_column = report.cursor_column;
        run.bells = report.bells;
        for (int row = 0; row < screen_rows; ++row) {
            // The length is explicit because a row has no terminator and may hold zero bytes.
            run.screen[row].assign(reinterpret_cast<const char*>(report.cells[row]),
                                   screen_columns);
        }
        for (int kind = 0; kind < host_call_kinds; ++kind) {
            run.call_counts[kind] = report.call_counts[kind];
        }
    }
    return run;
}
