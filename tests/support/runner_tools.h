// Host-side helpers both DOS runners (DOSBox, FreeDOS under qemu) build on:
// whole files (which the host and tmux runners read too), tools on PATH and
// the DOS programs (for a runner's reason it cannot run), and the parts of
// a case's batch that are the same on either DOS.
#pragma once

#include <stddef.h>

#include <stdint.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct DosCase;
struct DosCaseResult;

// The file's bytes ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);
// Writes the bytes, throwing when it cannot.
void write_file(const std::filesystem::path& path, const std::string& bytes);
// Every file below `folder` into `files`, named by its path from there
// ("SUB/A.TXT"); nothing when the folder is missing.
void collect_files(const std::filesystem::path& folder, std::map<std::string, std::string>* files);

// 0 to 99 as two digits: the nn of C:\CASEnn and C:\OUT\nn.
std::string two_digits(size_t number);

std::string replace_all(std::string text, const std::string& from, const std::string& to);

// The tool's path, searching PATH and then the sbin folders (mkfs.fat for
// users without sbin on PATH); "" when it is nowhere.
std::string find_tool(const std::string& name);

// Why the DOS runners cannot run: "" when build/dos holds CERTMENU.COM and
// SCRDUMP.COM, else which is missing (a build without the DOS programs
// says so).
std::string dos_programs_missing();
// "" when every tool is on PATH, else "<tool> is missing (install <packages>)".
std::string tools_missing(const std::vector<std::string>& tools, const std::string& packages);

// The boot floppy of a DOS runner: the path in the environment variable
// `variable` when it is set (one relative to the project's root when it is
// not found as given), otherwise the project's own
// tests/fixtures/<fixture>/boot.img.
std::filesystem::path fixture_floppy(const char* variable, const char* fixture);

// The DOS path of the folder of the case at `index` (from 0) of a run:
// C:\CASE01 for the first.
std::string dos_case_folder(size_t index);

// The case's commands (`C:\BIN\CERTMENU < $KEYS` when it gives none) as
// batch lines of case `number` (from 1): $KEYS, $BIN, $HERE and $OUT put
// in, as support/dos_case.h says.
std::vector<std::string> command_lines(const DosCase& test_case, size_t number);

// Copies a case folder with every name in upper case, as DOS names are,
// each file keeping its modification time.
void copy_upper(const std::filesystem::path& from, const std::filesystem::path& to);

// The bytes of a program of the DOS build (build/dos/<name>), "" when
// it is missing.
std::string dos_program_bytes(const std::string& name);

// The address the link map of a program of the DOS build
// (build/dos/<program>.map) gives `symbol` ("__stack_start"); -1 when the
// map has no such line.
long dos_map_symbol(const std::string& program, const std::string& symbol);

// C: of both runners: a hard disk with the heads and sectors per track a
// BIOS gives a small IDE disk, one FAT16 partition from the second track.
constexpr int dos_disk_heads = 16;
constexpr int dos_disk_sectors_per_track = 63;
constexpr int dos_sector_bytes = 512;
constexpr int dos_partition_start = dos_disk_sectors_per_track;  // in sectors
constexpr uintmax_t dos_partition_offset = uintmax_t{dos_partition_start} * dos_sector_bytes;

// The bytes of an empty disk large enough for the staged tree, with a
// partition table whose entry 1 is an active FAT16 partition (type 04h)
// from dos_partition_start to the end; `cylinders` gets its cylinders.
std::string partitioned_disk(const std::filesystem::path& stage, int* cylinders);
// The sectors of that partition in KiB, as mkfs.fat takes its size.
std::string partition_kib(int cylinders);

// mattrib's flags (+r, +h, +s) for DOS attributes.
std::vector<std::string> mattrib_flags(uint8_t attributes);

// The staged C: of a run: build/dos's programs in BIN, and for each case
// (numbered `numbers`, from 1) its folder CASEnn, its OUT\nn and KEYS.TXT.
void stage_drive(const std::filesystem::path& stage, const std::vector<DosCase>& cases,
                 const std::vector<size_t>& numbers);

// The case's SET lines, its $HERE put in, and in `restore` the lines that
// put each variable back as the DOS had it (`path` and `comspec` its own
// PATH and COMSPEC, an empty `path` kept as an empty PATH, other variables
// removed).
std::vector<std::string> environment_lines(const DosCase& test_case, size_t number,
                                           const std::string& path, const std::string& comspec,
                                           std::vector<std::string>* restore);

// SCRDUMP's file (80 x 25 bytes, then the cursor's row and column) into
// the result's screen and cursor; `completed` says whether it was whole.
void read_screen_dump(const std::string& dump, DosCaseResult* result);
