// process_services of src/dos/dos.h: load and execute (4B00h), return code
// of child (4Dh), terminate (4Ch) and the end at a Ctrl-C, and the program's
// segment and stack in the arena. A program is a host executable started as
// a child process (child_process.cpp); see child_interface.h for what it
// receives.
#include <stdlib.h>
#include <sys/stat.h>

#include "dos/dos.h"
#include "host/dos/arena.h"
#include "host/dos/built_in_interpreter.h"
#include "host/dos/child_process.h"
#include "host/dos/controls.h"
#include "host/dos/dos_paths.h"
#include "host/dos/drive_services.h"
#include "host/dos/far_memory.h"
#include "host/dos/faults.h"
#include "host/dos/front_end.h"
#include "host/dos/handle_table.h"
#include "host/dos/held_creates.h"
#include "host/dos/reset_parts.h"
#include "host/dos/screen_model.h"
#include "host/dos_names/folder_view.h"
#include "host/file_safety/folder_sync.h"
#include "host/file_safety/trusted_program.h"

namespace {

constexpr mode_t execute_bits = S_IXUSR | S_IXGRP | S_IXOTH;

HostLaunchHook launch_hook = nullptr;
HostTerminateHook terminate_hook = nullptr;
std::vector<HostLaunch> launches;
// Kept until the next child ends; reading it does not clear it (DOSBox
// keeps it too).
uint16_t last_return_code = 0;

// The tail and FCBs behind the block's far pointers; false when one of them
// does not point at the program's data.
bool read_block(const LaunchBlock& block, HostLaunch* launch) {
    const auto* tail = static_cast<const uint8_t*>(host_near_address(block.command_tail));
    const auto* first = static_cast<const char*>(host_near_address(block.first_fcb));
    const auto* second = static_cast<const char*>(host_near_address(block.second_fcb));
    if (tail == nullptr || first == nullptr || second == nullptr) {
        return false;
    }
    launch->tail_length = tail[0];
    size_t length = 0;
    while (length < tail_area_size && tail[1 + length] != '\r') {
        ++length;
    }
    launch->tail.assign(reinterpret_cast<const char*>(tail + 1), length);
    launch->first_fcb.assign(first, sizeof(Fcb));
    launch->second_fcb.assign(second, sizeof(Fcb));
    return true;
}

// The entries of the environment block at `segment` (0: the utility's own).
bool read_environment(uint16_t segment, std::vector<std::string>* entries) {
    if (segment == 0) {
        segment = far_read_word(program_segment(), psp_environment_offset);
    }
    std::string entry;
    for (uint32_t offset = 0; offset < environment_limit; ++offset) {
        const uint8_t* byte = host_far_address(segment, static_cast<uint16_t>(offset), 1);
        if (byte == nullptr) {
            return false;
        }
        if (*byte != 0) {
            entry += static_cast<char>(*byte);
        } else if (entry.empty()) {
            return true;
        } else {
            entries->push_back(entry);
            entry.clear();
        }
    }
    return false;
}

// The interpreter that the program's own COMSPEC names, as the program
// takes it from there (the first entry of that name in any case, up to a
// blank or a switch); empty when it is unset.
std::string own_interpreter() {
    std::vector<std::string> entries;
    read_environment(0, &entries);
    constexpr char name[] = "COMSPEC=";
    constexpr size_t length = sizeof name - 1;
    for (const std::string& entry : entries) {
        size_t matched = 0;
        while (matched < length && matched < entry.size() &&
               dos_fold(entry[matched]) == name[matched]) {
            ++matched;
        }
        if (matched == length) {
            const std::string value = entry.substr(length);
            return value.substr(0, value.find_first_of(" /"));
        }
    }
    return "";
}

// The host file a DOS program path names, or DOS's reason why it cannot
// be started. A program found in a folder (RENAME in the current directory
// or on PATH) that someone else could have changed is passed over as if it
// were not there; the interpreter COMSPEC names is the user's own choice.
uint16_t find_program(const char* path, HostProgram* program) {
    HostTarget target;
    if (const uint16_t error = host_target(path, &target)) {
        return error;
    }
    if (target.device != DosDevice::None) {
        return dos_error::access_denied;
    }
    if (host_built_in_program(target, program)) {
        return 0;
    }
    if (!target.exists) {
        return dos_error::file_not_found;
    }
    if (!S_ISREG(target.status.st_mode) || (target.status.st_mode & execute_bits) == 0) {
        return dos_error::access_denied;
    }
    if (path != own_interpreter() && !trusted_program(target.host_path)) {
        return dos_error::file_not_found;
    }
    *program = {target.host_path, nullptr};
    return 0;
}

}  // namespace

void host_set_launch_hook(HostLaunchHook hook) {
    launch_hook = hook;
}

const std::vector<HostLaunch>& host_launches() {
    return launches;
}

void host_reset_programs() {
    // The launch hook is a test's control and stays set.
    launches.clear();
    last_return_code = 0;
}

DosResult launch_program(const char* path, LaunchBlock* block) {
    HostLaunch launch{path, 0, "", "", ""};
    const bool block_readable = read_block(*block, &launch);
    launches.push_back(launch);
    if (const auto failure = host_planned_failure(HostCall::Launch)) {
        return *failure;
    }
    host_settle_empty_creates();  // the program sees the files DOS has
    if (!block_readable) {
        return {true, dos_error::invalid_memory_block};
    }
    uint16_t return_code = 0;
    if (launch_hook != nullptr) {
        if (const uint16_t error = launch_hook(launch, &return_code)) {
            return {true, error};
        }
        last_return_code = return_code;
        return {false, 0};
    }
    HostProgram program;
    if (const uint16_t error = find_program(path, &program)) {
        return {true, error};
    }
    std::vector<std::string> environment;
    if (!read_environment(block->environment, &environment)) {
        return {true, dos_error::invalid_environment};
    }
    if (const uint16_t error = host_run_child(program, launch, environment, &return_code)) {
        return {true, error};
    }
    // What the program changed in the current directory (RENAME's new name)
    // is on disk before the run goes on.
    const DosDrives drives = host_drives();
    sync_folder(drives.current_drive == dos_drive_z ? drives.z_root : drives.c_current);
    last_return_code = return_code;
    return {false, 0};
}

uint16_t dos_child_return_code() {
    return last_return_code;
}

void host_set_terminate_hook(HostTerminateHook hook) {
    terminate_hook = hook;
}

void dos_terminate(uint8_t return_code) {
    // First, so that the kernel has the rest of the end to finish removing
    // the folder watches (folder_view.h).
    folder_view_end_run();
    host_close_files();  // as DOS closes a program's files when it ends
    host_front_end_run_ends();
    if (terminate_hook != nullptr) {
        terminate_hook(return_code);
    }
    exit(return_code);
}

// The host's exit status for it is host_break_return_code, so that a shell
// never takes the interrupted run for a completed one.
void dos_ctrl_c_exit() {
    for (const char c : {'^', 'C', '\r', '\n'}) {
        host_screen_write_dos(static_cast<uint8_t>(c));
    }
    dos_terminate(host_break_return_code);
}

uint16_t program_segment() {
    return host_arena_psp_segment();
}

uint16_t stack_segment() {
    return static_cast<uint16_t>(program_segment() + program_image_paragraphs);
}
