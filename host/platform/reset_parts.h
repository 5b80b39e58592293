// The parts of host_reset_files, one per file of the host's file services.
#pragma once

void host_reset_drives();
void host_reset_handles();
void host_reset_searches();
void host_reset_programs();
