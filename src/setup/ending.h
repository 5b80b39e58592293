// The ways a run ends (ending.cpp): the closing line, or a message alone.
#pragma once

// The closing line, then the end of the run with return code 0.
[[noreturn]] void finish();

// Clears the screen, shows `message`, and ends the run with return code 0.
[[noreturn]] void end_with_message(const char* message);

// The master disk lacks a file the entry needs: `message` says which to
// reload.
[[noreturn]] inline void abort_reload(const char* message) {
    end_with_message(message);
}

// A step of a setup flow failed and the run cannot go on: `message` says
// which.
[[noreturn]] inline void abort_setup(const char* message) {
    end_with_message(message);
}
