// Whether a run can work in the current directory at all (folder_check.cpp),
// checked before the menu so that a refusal changes nothing.
#pragma once

#include <string>

// Empty when the current directory can be worked in; else the message that
// says why not, for standard error:
// - its path cannot be had (longer than the system takes, or the directory
//   was removed): DOS would find none of its files;
// - it cannot be listed (searchable but not readable, say): DOS would see
//   no file there, though the files are there;
// - two or more of its files have one DOS name (names that differ only in
//   case) that a run reads or changes (the condition file's two names, the
//   templates, the active template): DOS sees only one of them, so a change
//   could leave a stale twin beside it or change another file than the one
//   it names. Twins among other files are no concern of a run's.
std::string current_folder_problem();
