// The qemu runner's public side (see qemu_dos.h): whether a DOS's tests can
// run here, and a batch of cases shared out over qemu starts side by side,
// each share going on in a new start after a stopped case. One start is
// qemu_start.cpp; its disks, batch and monitor have files of their own.
#include "support/qemu_dos.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "support/qemu_disks.h"
#include "support/qemu_start.h"
#include "support/runner_tools.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t maximum_cases = 99;

// Runs cases in qemu starts one after another: after a stopped case a new
// start takes the cases after it. A start that ends before its first case
// (no boot) ends the run.
void run_share(const QemuDos& dos, const std::vector<DosCase>& cases, size_t first, size_t count,
               const QemuOptions& options, QemuRun* run, std::mutex* lock) {
    size_t next = first;
    while (next < first + count) {
        std::vector<DosCase> share(cases.begin() + next, cases.begin() + first + count);
        std::vector<size_t> numbers;
        for (size_t i = next; i < first + count; ++i) {
            numbers.push_back(i + 1);
        }
        StartOutcome outcome = run_qemu_start(dos, share, numbers, options);
        std::lock_guard<std::mutex> guard(*lock);
        ++run->starts;
        run->log += outcome.log;
        for (size_t i = 0; i < share.size(); ++i) {
            run->cases[next + i] = std::move(outcome.results[i]);
        }
        if (!outcome.stopped) {
            return;
        }
        run->timed_out = true;
        if (!outcome.booted) {
            return;
        }
        next += outcome.finished + 1;
    }
}

}  // namespace

std::string qemu_dos_missing(const QemuDos& dos) {
    const std::string programs = dos_programs_missing();
    if (!programs.empty()) {
        return programs;
    }
    if (!fs::exists(qemu_boot_image(dos))) {
        return std::string("no ") + dos.name + " boot floppy at " + qemu_boot_image(dos).string();
    }
    if (qemu_tool().empty()) {
        return "qemu-system-i386 is missing (install qemu-system-x86)";
    }
    return tools_missing({"timeout", "mkfs.fat", "mcopy", "mattrib"}, "mtools and dosfstools");
}

QemuRun run_qemu_dos(const QemuDos& dos, const std::vector<DosCase>& cases,
                     const QemuOptions& options) {
    if (cases.empty() || cases.size() > maximum_cases) {
        throw std::runtime_error("run_qemu_dos takes 1 to 99 cases");
    }
    QemuRun run;
    // Sized before the threads start, so they assign to existing elements and the vector is not
    // moved under them.
    run.cases.resize(cases.size());
    // A negative count is raised to 1 before the cast, which would turn it into a huge number.
    // There are at most as many starts as cases, so no share is empty.
    const size_t starts = std::clamp<size_t>(
        static_cast<size_t>(std::max(options.parallel_starts, 1)), 1, cases.size());
    std::mutex lock;
    std::vector<std::thread> threads;
    // One slot for each thread, so errors can be stored without the lock.
    std::vector<std::string> errors(starts);
    for (size_t share = 0, first = 0; share < starts; ++share) {
        // The first shares take the remainder: 10 cases in 4 starts are split 3, 3, 2, 2,
        // beginning at 0, 3, 6 and 8.
        const size_t count = cases.size() / starts + (share < cases.size() % starts ? 1 : 0);
        // share, first and count are copied because the loop changes or ends them while the thread
        // runs.
        threads.emplace_back([&, share, first, count] {
            // An exception that left the thread would end the whole process, so its text is kept
            // for the caller's thread.
            try {
                run_share(dos, cases, first, count, options, &run, &lock);
            } catch (const std::exception& error) {
                errors[share] = error.what();
            }
        });
        first += count;
    }
    // All threads must be joined before anything is thrown: they use this function's locals, and
    // destroying a running std::thread terminates the process.
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Throws the first error in share order; the results of the other shares are then lost to the
    // caller.
    for (const std::string& error : errors) {
        if (!error.empty()) {
            throw std::runtime_error(error);
        }
    }
    return run;
}
