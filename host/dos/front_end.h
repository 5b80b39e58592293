// The front end (controls.h) as the host DOS calls it: each call does nothing
// when no front end is set, or when the front end has no such part.
#pragma once

// The screen model changed.
void host_front_end_changed();
// The screen model is to be shown now.
void host_front_end_refresh();
// Whether keys from standard input come through the front end: it reads
// keys and standard input is a terminal.
bool host_front_end_reads_keys();
// The next key through the front end; false at the end of the input.
bool host_front_end_read_key(int* key);
// The run ends.
void host_front_end_run_ends();
// A child starts, and it ended.
void host_front_end_child_starts();
void host_front_end_child_ends();
