// The scenario table of the whole program, shared by its runners: the
// program in a child process on the host platform, build/certmenu in tmux,
// CERTMENU.COM in DOSBox and on FreeDOS and MS-DOS under qemu.
#pragma once

#include <vector>

#include "support/scenario.h"

// Every case of entries 1 to 3.
const std::vector<Scenario>& scenario_table();

// Cases that give the program a memory block near the least it runs in
// (block_spare), for the runners that can lay memory out so: the host
// platform, and DOS through LOWMEM.COM.
const std::vector<Scenario>& memory_scenarios();

// The table, and entry 0 from every distinct starting state in it.
std::vector<Scenario> all_scenarios();

// The same case on a DOS whose file system ignores the read-only bit (the
// FAT image driver of DOSBox 0.74 deletes, opens for writing and truncates
// read-only files): the outcome a writable file gives.
Scenario with_read_only_ignored(const Scenario& scenario);

// One case of the table by name (it must be there).
const Scenario& scenario_named(const char* name);
