// Planned faults and call counts of the host DOS (host_fail_call and
// host_fault_due).
#include "host/dos/faults.h"

#include <vector>

namespace {

int call_counts[host_call_kinds];
// Each with its occurrence counted from the last host_clear_faults.
std::vector<PlannedFault> planned;

}  // namespace

void host_fail_call(HostCall call, int occurrence, uint16_t code) {
    planned.push_back({call, call_counts[static_cast<int>(call)] + occurrence, code});
}

int host_call_count(HostCall call) {
    return call_counts[static_cast<int>(call)];
}

void host_clear_faults() {
    planned.clear();
    for (int& count : call_counts) {
        count = 0;
    }
}

std::optional<DosResult> host_planned_failure(HostCall call) {
    uint16_t code;
    if (host_fault_due(call, &code)) {
        return DosResult{true, code};
    }
    return std::nullopt;
}

bool host_fault_due(HostCall call, uint16_t* code) {
    const int count = ++call_counts[static_cast<int>(call)];
    for (const PlannedFault& fault : planned) {
        if (fault.call == call && fault.occurrence == count) {
            *code = fault.code;
            return true;
        }
    }
    return false;
}
