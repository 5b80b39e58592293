// What must hold after every run of a menu entry, whatever the master
// directory held and whichever DOS call failed.
#pragma once

#include <string>

#include "model/model_folder.h"
#include "support/program_run.h"

// The broken invariants of one run of `entry` (1, 2 or 3) that started from
// `state` (laid out as `before`) and left `after`, one line each; empty
// when all hold. With `stamp_required` the active template must also carry
// the template's date and time (a failed stamp call is passed over).
std::string broken_invariants(int entry, const StartState& state, const Snapshot& before,
                              const Snapshot& after, const ProgramRun& run, bool stamp_required);
