// The signals the terminal front end answers. Those that end the process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) run `at_end` (the terminal put back)
// and then end it as the signal would have; a stop (Ctrl-Z) puts the
// terminal back first and, on continuing, raw mode and the whole screen
// come back; a resize has the screen measured and drawn again. A signal
// ignored when the process started stays ignored.
#pragma once

// Once per process; `at_end` must be async-signal-safe.
void install_terminal_signals(void (*at_end)());
