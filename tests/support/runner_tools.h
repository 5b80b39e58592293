// Host-side helpers both DOS runners (DOSBox, FreeDOS under qemu) build on:
// whole files, tools on PATH, the CI switch, and the parts of a case's
// batch that are the same on either DOS.
#pragma once

#include <stddef.h>

#include <filesystem>
#include <string>

// The file's bytes ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);
// Writes the bytes, throwing when it cannot.
void write_file(const std::filesystem::path& path, const std::string& bytes);

// 0 to 99 as two digits: the nn of C:\CASEnn and C:\OUT\nn.
std::string two_digits(size_t number);

std::string replace_all(std::string text, const std::string& from, const std::string& to);

// The tool's path, searching PATH and then the sbin folders (mkfs.fat for
// users without sbin on PATH); "" when it is nowhere.
std::string find_tool(const std::string& name);

// CI=true: a test whose tool is missing must fail, not skip.
bool ci_is_true();

// The DOS path of the folder of the case at `index` (from 0) of a run:
// C:\CASE01 for the first.
std::string dos_case_folder(size_t index);

// A case's batch line with $KEYS, $BIN, $HERE and $OUT put in for case
// `number` (from 1), as support/dos_case.h says.
std::string expand_case_line(const std::string& line, size_t number);

// Copies a case folder with every name in upper case, as DOS names are,
// each file keeping its modification time.
void copy_upper(const std::filesystem::path& from, const std::filesystem::path& to);

// The bytes of a program of the DOS build (build/dos/<name>), "" when
// it is missing.
std::string dos_program_bytes(const std::string& name);
