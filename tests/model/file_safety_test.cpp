// The file-safety model check: every menu entry from every arrangement of
// the master directory, and the entries 2 and 1 with each DOS call they make
// failing in turn. After every run the user's files must be safe and the
// ready message must tell the truth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/invariants.h"
#include "model/model_folder.h"
#include "model/worker_pool.h"
#include "support/program_run.h"

namespace {

constexpr int entry_count = 3;

// One run of `entry` from `state`: its broken invariants ("" when all hold).
std::string check_run(int entry, const StartState& state, const RunOptions& options = {},
                      ProgramRun* kept = nullptr) {
    const std::string folder = make_folder();
    if (folder.empty()) {
        return "no scratch folder\n";
    }
    lay_out(folder, state);
    const Snapshot before = take_snapshot(folder);
    const ProgramRun run = run_program(folder, std::to_string(entry) + "\r", options);
    const Snapshot after = take_snapshot(folder);
    remove_folder(folder);
    if (kept != nullptr) {
        *kept = run;
    }
    return broken_invariants(entry, state, before, after, run);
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

const char* const call_names[host_call_kinds] = {
    "Create",  "Open",    "Close",   "Read",     "Write",     "Delete",   "Allocate",
    "Release", "Resize",  "GetStamp", "SetStamp", "FindFirst", "FindNext", "Launch",
};

struct FaultRun {
    int entry;
    StartState state;
    PlannedFault fault;
};

std::string describe(const FaultRun& run) {
    return "entry " + std::to_string(run.entry) + " from " + describe(run.state) + ", " +
           call_names[static_cast<int>(run.fault.call)] + " call " +
           std::to_string(run.fault.occurrence) + " failing with " +
           std::to_string(run.fault.code);
}

// Each call that a clean run of `entry` from `state` makes, failing in turn.
void check_each_call_failing(int entry, const std::vector<StartState>& states) {
    std::vector<FaultRun> runs;
    for (const StartState& state : states) {
        ProgramRun clean;
        const std::string broken = check_run(entry, state, {}, &clean);
        ASSERT_EQ(broken, "") << "clean run of entry " << entry << " from " << describe(state);
        for (int kind = 0; kind < host_call_kinds; ++kind) {
            const HostCall call = static_cast<HostCall>(kind);
            for (int occurrence = 1; occurrence <= clean.call_counts[kind]; ++occurrence) {
                for (const uint16_t code : failure_codes(call)) {
                    runs.push_back({entry, state, {call, occurrence, code}});
                }
            }
        }
    }
    ASSERT_GT(runs.size(), 10u);
    const auto failures = run_checks(static_cast<int>(runs.size()), default_workers(),
                                     [&runs](int index) {
                                         RunOptions options;
                                         options.faults = {runs[index].fault};
                                         return check_run(runs[index].entry, runs[index].state,
                                                          options);
                                     });
    for (const CheckFailure& failure : failures) {
        ADD_FAILURE() << (failure.index < 0 ? std::string() : describe(runs[failure.index]))
                      << ":\n"
                      << failure.message;
    }
}

StartState state_of(Kind active, Kind parked, Kind active_template_kind) {
    return {active, parked, active_template_kind, Kind::File, Kind::File};
}

// The arrangements a user's directory is in between runs: after entry 1,
// after entry 2 or 3, and with both names of the condition file present.
const std::vector<StartState> usual_states = {
    state_of(Kind::File, Kind::Absent, Kind::Absent),
    state_of(Kind::Absent, Kind::File, Kind::File),
    state_of(Kind::File, Kind::File, Kind::File),
};

TEST(FileSafety, EntryTwoWithEachCallFailing) {
    check_each_call_failing(2, usual_states);
}

TEST(FileSafety, EntryOneWithEachCallFailing) {
    check_each_call_failing(1, usual_states);
}

}  // namespace
