// Start-up and end of a run on the host platform.
#include <stdlib.h>

#include "dos/dos.h"
#include "platform/controls.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/terminal.h"

namespace {

HostTerminateHook terminate_hook = nullptr;

}  // namespace

void host_initialize(char** host_environment, const std::string& drive_z_folder) {
    // host_reset_files puts back the default drive but keeps the Z: folder, so the one set here
    // survives it.
    host_set_drive_z(drive_z_folder);
    host_reset_files();
    host_reset_screen();
    host_keyboard_from_standard_input();
    host_set_environment(host_environment_from(host_environment));
}

void host_set_terminate_hook(HostTerminateHook hook) {
    terminate_hook = hook;
}

void dos_terminate(uint8_t return_code) {
    // Refreshed first, so that the last output is shown before the terminal is given back.
    host_terminal_refresh();
    host_terminal_restore();
    if (terminate_hook != nullptr) {
        // Should a hook return after all, the exit below still ends the process.
        terminate_hook(return_code);
    }
    exit(return_code);
}
