// The host DOS set up for a test as start-up leaves it for the program: a
// fresh platform with no host environment, the DOS environment given (by
// default no PATH and the stand-in interpreter as COMSPEC), and the
// environment's segment kept as start_up keeps it, so that
// the core's lookups see it. No front end: the screen model is not shown.
// Header-only, so that the fuzz targets and the benchmarks use it too.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "common/process.h"
#include "dos/dos.h"
#include "host/dos/controls.h"

inline const std::vector<std::string> default_dos_environment = {"PATH=",
                                                                 "COMSPEC=Z:\\COMMAND.COM"};

// Replaces the DOS environment (laying the arena out afresh) and keeps its
// segment as start_up does.
inline void use_dos_environment(const std::vector<std::string>& environment) {
    host_set_environment(environment);
    keep_environment_segment(far_read_word(program_segment(), psp_environment_offset));
}

// `drive_z`: the host folder of drive Z:; `arena_paragraphs`: conventional
// memory (0 for the platform's default). Faults planned before stay planned.
inline void set_up_host_dos(const std::string& drive_z,
                            const std::vector<std::string>& environment = default_dos_environment,
                            uint32_t arena_paragraphs = 0) {
    char* no_host_environment[] = {nullptr};
    host_initialize(no_host_environment, drive_z);
    if (arena_paragraphs != 0) {
        host_set_arena_paragraphs(arena_paragraphs);
    }
    use_dos_environment(environment);
}
