// The resets of the host DOS's parts, one per file that keeps state, for
// host_reset_files and host_initialize (fresh_run.cpp).
#pragma once

void host_reset_drives();    // drive_services.cpp
void host_reset_handles();   // handle_table.cpp
void host_reset_searches();  // search_services.cpp
void host_reset_programs();  // process_services.cpp
// Keys come from standard input again, with no line half read
// (console_services.cpp).
void host_keyboard_from_standard_input();
