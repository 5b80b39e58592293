// What must hold after every run of a menu entry, whatever the master
// directory held and whichever DOS call failed.
#pragma once

#include <string>

#include "model/model_folder.h"
#include "support/program_run.h"

// The broken invariants of one run of `entry` (1, 2 or 3) that started from
// `state` (laid out as `before`) and left `after`, one line each; empty
// when all hold.
std::string broken_invariants(int entry, const StartState& state, const Snapshot& before,
                              const Snapshot& after, const ProgramRun& run);
