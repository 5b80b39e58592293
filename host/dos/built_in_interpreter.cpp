// Drive Z:'s built-in COMMAND.COM (built_in_interpreter.h,
// host_set_built_in_interpreter in controls.h).
#include "host/dos/built_in_interpreter.h"

#include "host/dos/drive_services.h"

namespace {

// Keeps one registered program and offers it for drive Z:'s COMMAND.COM when no such file exists;
// until an entry is registered, every lookup is declined.
constexpr char interpreter_name[] = "COMMAND.COM";

HostProgram built_in_interpreter{"", nullptr};

}  // namespace

void host_set_built_in_interpreter(const std::string& executable, HostProgramEntry entry) {
    built_in_interpreter = {executable, entry};
}

bool host_built_in_program(const HostTarget& target, HostProgram* program) {
    // The name is compared exactly, so only the upper-case spelling matches. A refusal leaves
    // *program untouched.
    if (built_in_interpreter.entry == nullptr || target.exists ||
        target.device != DosDevice::None || target.location.drive != dos_drive_z ||
        target.location.folder != host_drives().z_root || target.name != interpreter_name) {
        return false;
    }
    *program = built_in_interpreter;
    return true;
}
