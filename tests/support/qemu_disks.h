// The disks of one qemu start, made in its temporary folder: A: the DOS's
// boot floppy with the runner's files, B: a second floppy, C: a hard disk
// with a partition table and one FAT16 partition holding the programs and
// the cases' files (see qemu_dos.h).
#pragma once

#include <stddef.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/dos_case.h"
#include "support/qemu_dos.h"

struct QemuDisks {
    std::filesystem::path hard_disk;  // C:'s image
    // What qemu opens as C:: the image, or blkdebug over it when a sector
    // of it must fail (QemuOptions::disk_bad_file).
    std::string hard_disk_drive;
    int cylinders = 0;                    // C:'s, with dos_disk_heads and sectors
    std::filesystem::path boot_floppy;    // A:
    std::filesystem::path second_floppy;  // B:
};

// The boot floppy the DOS starts from (its variable's, or the project's).
std::filesystem::path qemu_boot_image(const QemuDos& dos);

// Makes the disks of a start under `root` for the cases (numbered `numbers`
// in the whole batch), with `boot_files` copied onto A:; the disk tools'
// output goes to `log`. Throws when a tool fails.
QemuDisks make_qemu_disks(const QemuDos& dos, const std::vector<DosCase>& cases,
                          const std::vector<size_t>& numbers, const QemuOptions& options,
                          const std::map<std::string, std::string>& boot_files,
                          const std::filesystem::path& root, const std::filesystem::path& log);
