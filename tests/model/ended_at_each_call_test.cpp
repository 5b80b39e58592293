// Runs of entries 1, 2 and 3 ended at each file-system call in turn, in
// whichever process makes it (certmenu, or the RENAME it starts: a copy of
// certmenu alone, whose built-in interpreter runs in a forked child), by
// SIGKILL and by each signal the program catches, from each start: the
// condition file active or parked, with and without an old exhibit.tpl.
// Afterwards the folder is as it was, as the entry makes it, or half way
// (entries 2 and 3: the condition file parked, exhibit.tpl as it was;
// entry 1: exhibit.tpl removed, the condition file not yet active); never
// a part of exhibit.tpl, never without the condition file. A caught signal
// leaves no file of the program's own; the same entry run again completes
// the arrangement and leaves nothing else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/call_stopper.h"
#include "model/worker_pool.h"
#include "support/runner_tools.h"
#include "support/temporary_folder.h"
#include "support/test_text.h"

namespace fs = std::filesystem;

namespace {

const std::string condition = "LIMITING CONDITIONS\r\n";
const std::string first_template = "FIRREA AND ENVIRONMENTAL CERTIFICATION\r\n";
const std::string second_template = "ENVIRONMENTAL CERTIFICATION\r\n";
const std::string old_template = "AN OLD ACTIVE TEMPLATE\r\n";
constexpr char hidden_prefix[] = ".CERTMENU-NEW-";
#ifdef __SANITIZE_ADDRESS__
// A run under the sanitizers takes some three times as long and makes half
// as many calls again: there SIGKILL and SIGTERM only (the main build's
// sweep has every signal).
constexpr int ending_signals[] = {SIGKILL, SIGTERM};
#else
constexpr int ending_signals[] = {SIGKILL, SIGTERM, SIGHUP, SIGINT, SIGQUIT};
#endif

struct Start {
    int entry;
    bool parked;        // kepCERT.BAK, else kepCERT.DAT
    bool old_template;  // an exhibit.tpl beside the templates
};

std::string describe(const Start& start) {
    return "entry " + std::to_string(start.entry) + " with the condition file " +
           (start.parked ? "parked" : "active") +
           (start.old_template ? ", an old exhibit.tpl" : ", no exhibit.tpl");
}

// The folder as DOS names it: each file's upper-case name and bytes.
using Folder = std::map<std::string, std::string>;

void lay_out(const std::string& folder, const Start& start) {
    write_file(folder + (start.parked ? "/kepCERT.BAK" : "/kepCERT.DAT"), condition);
    write_file(folder + "/exhibit.1", first_template);
    write_file(folder + "/exhibit.2", second_template);
    if (start.old_template) {
        write_file(folder + "/exhibit.tpl", old_template);
    }
}

// The folder's files, and apart from them the hidden files of the program.
Folder read_folder(const std::string& folder, std::vector<std::string>* hidden) {
    Folder files;
    for (const auto& item : fs::directory_iterator(folder)) {
        const std::string name = upper_case(item.path().filename().string());
        if (name.rfind(hidden_prefix, 0) == 0) {
            hidden->push_back(name);
        } else {
            files[name] = item.is_regular_file() ? read_file(item.path()) : "(not a file)";
        }
    }
    return files;
}

std::string describe(const Folder& files) {
    std::string text;
    for (const auto& [name, bytes] : files) {
        text += "  " + name + " " + escape_text(bytes) + "\n";
    }
    return text;
}

// The half-way arrangement of the entry: the step it takes first done, the
// second not.
Folder half_way(const Start& start, Folder files) {
    if (start.entry == 1) {
        files.erase("EXHIBIT.TPL");
    } else if (files.count("KEPCERT.DAT") != 0) {
        files["KEPCERT.BAK"] = files["KEPCERT.DAT"];
        files.erase("KEPCERT.DAT");
    }
    return files;
}

// The paths and the environment that every run of the sweep shares.
struct Sweep {
    std::string program;  // a copy of certmenu alone in its folder
    std::string scratch;  // where each run's folder is made
    std::vector<std::string> environment;
};

struct RunResult {
    StoppedRun run;
    Folder files;
    std::vector<std::string> hidden;
    std::string output;
};

// One run of the start's entry in a folder laid out from the start (or
// from what an earlier run left, when `folder` is given).
RunResult run_entry(const Sweep& sweep, const Start& start, const std::string& folder, int stop_at,
                    int signal_number) {
    const std::string keys = folder + ".keys";
    const std::string output = folder + ".out";
    write_file(keys, std::to_string(start.entry) + "\r");
    StopPlan plan{sweep.program, folder, keys, output, sweep.environment, stop_at, signal_number};
    RunResult result;
    result.run = run_stopped_at_call(plan);
    result.files = read_folder(folder, &result.hidden);
    result.output = read_file(output);
    return result;
}

bool ended_well(const RunResult& result) {
    return WIFEXITED(result.run.status) && WEXITSTATUS(result.run.status) == 0 &&
           result.output.find("READY") != std::string::npos;
}

// The broken promises of one run ended at call `call` by `signal_number`
// ("" when none), given the start's folder and the entry's own arrangement.
std::string check_ended_run(const Sweep& sweep, const Start& start, const Folder& before,
                            const Folder& after, int call, int signal_number) {
    const std::string folder =
        sweep.scratch + "/run-" + std::to_string(getpid()) + "-" + std::to_string(call);
    fs::create_directory(folder);
    lay_out(folder, start);
    const RunResult ended = run_entry(sweep, start, folder, call, signal_number);
    std::string broken;
    if (!ended.run.traced) {
        broken += "the run could not be traced\n";
    }
    if (ended.files != before && ended.files != after && ended.files != half_way(start, before)) {
        broken += "the folder is neither as it was, nor arranged, nor half way:\n" +
                  describe(ended.files);
    }
    if (signal_number != SIGKILL && !ended.hidden.empty()) {
        broken += "a caught signal left " + ended.hidden.front() + "\n";
    }
    const RunResult again = run_entry(sweep, start, folder, 0, 0);
    if (!ended_well(again)) {
        broken += "the entry run again did not end READY:\n" + again.output + "\n";
    }
    if (again.files != after || !again.hidden.empty()) {
        broken += "the entry run again left:\n" + describe(again.files) +
                  (again.hidden.empty() ? "" : "  and " + again.hidden.front() + "\n");
    }
    fs::remove_all(folder);
    fs::remove(folder + ".keys");
    fs::remove(folder + ".out");
    if (!broken.empty()) {
        broken = "ended by signal " + std::to_string(signal_number) + " at call " +
                 std::to_string(call) + " of " + describe(start) + ":\n" + broken;
    }
    return broken;
}

struct Job {
    int start;
    int call;
    int signal_number;
};

TEST(EndedAtEachCall, LeavesTheFolderAsItWasArrangedOrHalfWay) {
    const TemporaryFolder scratch("sweep");
    Sweep sweep;
    sweep.scratch = scratch.path();
    fs::create_directory(scratch.path() + "/program");
    sweep.program = scratch.path() + "/program/certmenu";
    fs::copy_file(CERTMENU_BINARY_DIR "/certmenu", sweep.program);
    // The sanitizer build's leak check cannot work under ptrace.
    sweep.environment = {"PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0"};

    std::vector<Start> starts;
    for (const int entry : {1, 2, 3}) {
        for (const bool parked : {false, true}) {
            for (const bool with_template : {false, true}) {
                starts.push_back({entry, parked, with_template});
            }
        }
    }
    // A clean run of each start: its calls, and the arrangement it makes.
    std::vector<Folder> befores, afters;
    std::vector<Job> jobs;
    int calls = 0;
    for (size_t index = 0; index < starts.size(); ++index) {
        const std::string folder = scratch.path() + "/clean-" + std::to_string(index);
        fs::create_directory(folder);
        lay_out(folder, starts[index]);
        std::vector<std::string> unused;
        befores.push_back(read_folder(folder, &unused));
        const RunResult clean = run_entry(sweep, starts[index], folder, 0, 0);
        ASSERT_TRUE(clean.run.traced) << "ptrace is not to be had here";
        ASSERT_TRUE(ended_well(clean)) << describe(starts[index]) << ":\n" << clean.output;
        ASSERT_TRUE(clean.hidden.empty());
        afters.push_back(clean.files);
        calls += clean.run.calls;
        for (int call = 1; call <= clean.run.calls; ++call) {
            for (const int signal_number : ending_signals) {
                jobs.push_back({static_cast<int>(index), call, signal_number});
            }
        }
    }
    timespec begun, ended;
    clock_gettime(CLOCK_MONOTONIC, &begun);
    const auto failures =
        run_checks(static_cast<int>(jobs.size()), default_workers(), [&](int index) {
            const Job& job = jobs[static_cast<size_t>(index)];
            return check_ended_run(sweep, starts[static_cast<size_t>(job.start)],
                                   befores[static_cast<size_t>(job.start)],
                                   afters[static_cast<size_t>(job.start)], job.call,
                                   job.signal_number);
        });
    clock_gettime(CLOCK_MONOTONIC, &ended);
    const double seconds = static_cast<double>(ended.tv_sec - begun.tv_sec) +
                           static_cast<double>(ended.tv_nsec - begun.tv_nsec) / 1e9;
    std::printf("%zu starts, %d file-system calls, %zu runs ended at a call: %.1f s\n",
                starts.size(), calls, jobs.size(), seconds);
    for (const CheckFailure& failure : failures) {
        ADD_FAILURE() << failure.message;
    }
}

}  // namespace
