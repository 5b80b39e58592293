// A fresh run of the host DOS: host_initialize, the check of the program's
// block that the DOS build's start-up code makes, and the reset of its
// drives and files to a fresh run's (host_reset_files).
#include "dos/dos.h"
#include "host/dos/controls.h"
#include "host/dos/drive_services.h"
#include "host/dos/environment_block.h"
#include "host/dos/reset_parts.h"
#include "host/dos_names/folder_view.h"

void host_initialize(char** host_environment, const std::string& drive_z_folder) {
    host_set_drive_z(drive_z_folder);
    host_reset_files();
    host_reset_screen();
    host_keyboard_from_standard_input();
    host_set_environment(host_environment_from(host_environment));
}

void host_check_program_block() {
    if (host_program_block_paragraphs() < host_least_block_paragraphs) {
        for (const char* c = "*** ERROR ***  Insufficient memory\n\r"; *c != 0; ++c) {
            dos_put_char(*c);
        }
        dos_terminate(0);
    }
}

void host_reset_files() {
    folder_view_new_run();
    host_reset_drives();
    host_reset_handles();
    host_reset_searches();
    host_reset_programs();
}
