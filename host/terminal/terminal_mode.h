// The terminal's mode on standard input: the raw keyboard of the menu, the
// mode the terminal had before, and the way between them for a stop
// (Ctrl-Z) and for a child. Every call is async-signal-safe.
#pragma once

// Raw keyboard on standard input when it is a terminal: no line mode, no
// echo, Ctrl-C and Ctrl-\ arrive as keys (the stop key still stops), CR
// left as CR. The mode before is kept, once, for terminal_leave_raw.
void terminal_enter_raw();
// Back to the mode the terminal had before; true when it was raw.
bool terminal_leave_raw();
// Raw mode again after terminal_leave_raw said it was raw.
void terminal_resume_raw();
// Raw mode set again as it was (after a stop, where the shell may have put
// its own mode back), when it is on.
void terminal_reassert_raw();
