// Load and execute from a test: a tail, two FCBs and the utility's own
// environment, reached through far pointers as the program hands them over.
#pragma once

#include <string.h>

#include <string>

#include "dos/dos.h"

struct TestLaunch {
    uint8_t tail[130];
    Fcb first_fcb;
    Fcb second_fcb;
    LaunchBlock block;
};

inline TestLaunch test_launch;

// The FCB of an unopened name: drive byte, then the padded name and extension.
inline void fill_fcb(Fcb* fcb, uint8_t drive, const char* name, const char* extension) {
    memset(fcb, 0, sizeof *fcb);
    fcb->drive = drive;
    memset(fcb->name, ' ', sizeof fcb->name);
    memset(fcb->extension, ' ', sizeof fcb->extension);
    memcpy(fcb->name, name, strlen(name));
    memcpy(fcb->extension, extension, strlen(extension));
}

// Launches `path` with `text` (ended here by CR) as the command tail; the
// length byte is the text's length unless given.
inline DosResult launch(const char* path, const std::string& text, int length = -1) {
    TestLaunch& call = test_launch;
    call.tail[0] = static_cast<uint8_t>(length < 0 ? text.size() : length);
    memcpy(call.tail + 1, text.data(), text.size());
    call.tail[1 + text.size()] = '\r';
    call.block.environment = 0;  // the utility's own
    call.block.command_tail = near_to_far(call.tail);
    call.block.first_fcb = near_to_far(&call.first_fcb);
    call.block.second_fcb = near_to_far(&call.second_fcb);
    return launch_program(path, &call.block);
}
