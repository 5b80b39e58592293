// certmenu's command line on Linux (arguments.cpp): none starts the menu;
// --help and --version answer on standard output; anything else is refused
// with a short usage on standard error before anything is touched.
#pragma once

// The exit statuses of the command line's answers.
constexpr int answered_status = 0;        // --help, --version written
constexpr int write_failed_status = 1;    // the answer could not be written
constexpr int wrong_argument_status = 2;  // anything else: usage on stderr

// -1 when the command line starts the menu (no arguments); otherwise the
// answer is written and its exit status returned.
int answer_command_line(int argc, char** argv);
