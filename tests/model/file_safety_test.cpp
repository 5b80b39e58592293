// The file-safety model check: every menu entry from every arrangement of
// the master directory, and the entries 2 and 1 with each DOS call they make
// failing in turn. After every run the user's files must be safe and the
// ready message must tell the truth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/invariants.h"
#include "model/model_folder.h"
#include "model/shared_counts.h"
#include "model/worker_pool.h"
#include "support/program_run.h"
#include "support/temporary_folder.h"

namespace {

constexpr int entry_count = 3;

// One run of `entry` from `state`: its broken invariants ("" when all hold).
std::string check_run(int entry, const StartState& state, const RunOptions& options = {},
                      ProgramRun* kept = nullptr) {
    const TemporaryFolder scratch("model");
    const std::string& folder = scratch.path();
    lay_out(folder, state);
    const Snapshot before = take_snapshot(folder);
    const ProgramRun run = run_program(folder, std::to_string(entry) + "\r", options);
    const Snapshot after = take_snapshot(folder);
    if (kept != nullptr) {
        *kept = run;
    }
    return broken_invariants(entry, state, before, after, run, options.faults.empty());
}

TEST(FileSafety, EveryEntryFromEveryStartingState) {
    const auto run_of = [](int index) {
        return std::pair<int, StartState>(1 + index % entry_count,
                                          state_from_index(index / entry_count));
    };
    const auto failures =
        run_checks(state_count * entry_count, default_workers(), [&run_of](int index) {
            const auto [entry, state] = run_of(index);
            return check_run(entry, state);
        });
    for (const CheckFailure& failure : failures) {
        if (failure.index < 0) {
            ADD_FAILURE() << failure.message;
            continue;
        }
        const auto [entry, state] = run_of(failure.index);
        ADD_FAILURE() << "entry " << entry << " from " << describe(state) << ":\n"
                      << failure.message;
    }
}

// The failure codes a call of each kind is made to report; a write also
// stores fewer bytes than asked without failing (code 0), as on a full disk.
std::vector<uint16_t> failure_codes(HostCall call) {
    switch (call) {
        case HostCall::Write:
            return {5, 0};
        case HostCall::Allocate:
        case HostCall::Resize:
        case HostCall::Launch:
            return {8};
        case HostCall::Release:
            return {9};
        case HostCall::Close:
        case HostCall::GetStamp:
        case HostCall::SetStamp:
            return {6};
        case HostCall::FindFirst:
            return {2};
        case HostCall::FindNext:
            return {18};
        default:
            return {5};
    }
}

std::string describe(const PlannedFault& fault) {
    return std::string(host_call_name(fault.call)) + " call " + std::to_string(fault.occurrence) +
           " failing with " + std::to_string(fault.code);
}

// Every call that a clean run of `entry` from each starting state makes,
// failing in turn; a run of its own for each call, occurrence and code. The
// clean runs, over all starting states, must count at least one call of each
// kind in `expected_calls`.
void check_each_call_failing(int entry, const std::vector<HostCall>& expected_calls) {
    SharedCounts counted(host_call_kinds);
    ASSERT_TRUE(counted.usable());
    const auto failures = run_checks(state_count, default_workers(), [entry, &counted](int index) {
        const StartState state = state_from_index(index);
        ProgramRun clean;
        std::string broken = check_run(entry, state, {}, &clean);
        if (!broken.empty()) {
            return "clean run:\n" + broken;
        }
        for (int kind = 0; kind < host_call_kinds; ++kind) {
            counted.add(kind, clean.call_counts[kind]);
            const HostCall call = static_cast<HostCall>(kind);
            for (int occurrence = 1; occurrence <= clean.call_counts[kind]; ++occurrence) {
                for (const uint16_t code : failure_codes(call)) {
                    RunOptions options;
                    options.faults = {{call, occurrence, code}};
                    const std::string found = check_run(entry, state, options);
                    if (!found.empty()) {
                        broken += describe(options.faults[0]) + ":\n" + found;
                    }
                }
            }
        }
        return broken;
    });
    for (const CheckFailure& failure : failures) {
        ADD_FAILURE() << (failure.index < 0 ? std::string()
                                            : "entry " + std::to_string(entry) + " from " +
                                                  describe(state_from_index(failure.index)))
                      << ":\n"
                      << failure.message;
    }
    // A kind the clean runs never counted had no fault planned at all: the
    // counting, not the entry, would then decide that the check passes.
    for (const HostCall call : expected_calls) {
        EXPECT_GT(counted[static_cast<int>(call)], 0)
            << "entry " << entry << ": no clean run counted a " << host_call_name(call)
            << " call, so none was made to fail";
    }
}

// Entry 2 parks the condition file (RENAME through the interpreter) and
// copies the template over exhibit.tpl: every kind but Delete.
TEST(FileSafety, EntryTwoWithEachCallFailing) {
    check_each_call_failing(
        2, {HostCall::Create, HostCall::Open, HostCall::Close, HostCall::Read, HostCall::Write,
            HostCall::Allocate, HostCall::Release, HostCall::Resize, HostCall::GetStamp,
            HostCall::SetStamp, HostCall::FindFirst, HostCall::FindNext, HostCall::Launch});
}

// Entry 1 removes exhibit.tpl and activates the condition file (RENAME).
TEST(FileSafety, EntryOneWithEachCallFailing) {
    check_each_call_failing(1, {HostCall::Delete, HostCall::Resize, HostCall::FindFirst,
                                HostCall::FindNext, HostCall::Launch});
}

}  // namespace
