// The checks SEAMTEST (tests/dos_programs/seamtest.cpp) reports, in its
// order, shared by the DOS runners' seam tests: a new check goes here too.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string> seam_checks = {
    "stack_in_place",
    "near_to_far_segment",
    "memory_functions",
    "environment",
    "resize",
    "allocate_too_much",
    "allocate",
    "create",
    "write",
    "set_stamp",
    "close",
    "open",
    "read",
    "read_into_block",
    "read_at_end",
    "move_pointer",
    "read_near",
    "get_stamp",
    "far_read_word",
    "release",
    "release_no_block",
    "delete",
    "open_missing",
    "transfer_address",
    "find",
    "find_none",
    "launch",
    "launch_keeps_stack",
    "launch_keeps_segments",
    "child_return_code",
    "bss_cleared",
    "launch_missing",
    "video_mode",
    "teletype",
    "set_cursor",
    "output_at_cursor",
    "buffered_input",
    "buffered_input_full",
    "all",
};
