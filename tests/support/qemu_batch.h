// The batch of one qemu start and the runner's programs beside it on A:
// (see qemu_dos.h for what each case's lines do).
#pragma once

#include <stddef.h>

#include <map>
#include <string>
#include <vector>

#include "support/dos_case.h"
#include "support/qemu_dos.h"

// The files the runner puts on A: over the DOS's own, by name: AUTOEXEC.BAT
// (every case, numbered `numbers` in the whole batch, then DONE on the
// serial line and HALT), HALT.COM and FLUSH.COM.
std::map<std::string, std::string> boot_floppy_files(const QemuDos& dos,
                                                     const std::vector<DosCase>& cases,
                                                     const std::vector<size_t>& numbers);
