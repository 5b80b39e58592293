// Host-side helpers both DOS runners build on (see runner_tools.h).
#include "support/runner_tools.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "dos/dos.h"
#include "support/dos_case.h"
#include "support/test_text.h"

namespace fs = std::filesystem;

namespace {

// Characters only, one byte a cell; in a dump the cursor's row and column follow as two more
// bytes.
constexpr int screen_bytes = dos_screen_rows * dos_screen_columns;
constexpr int cylinder_bytes = dos_disk_heads * dos_disk_sectors_per_track * dos_sector_bytes;
// With one sector a cluster, FAT16 needs 4,085 to 65,524 clusters; type
// 04h partitions end below 32 MB.
constexpr int minimum_cylinders = 8;
constexpr int maximum_cylinders = 64;

int total_sectors(int cylinders) {
    return cylinders * dos_disk_heads * dos_disk_sectors_per_track;
}

}  // namespace

// A file that is missing or cannot be read gives "", not an error. Polling callers such as
// `read_progress` need this while qemu has not yet made the serial file.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces what the file held. The folder must exist already, since opening the stream does not
// create it, and a failed open throws here.
void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Adds to `files` under paths relative to `folder`. A missing folder adds nothing, and an empty
// subfolder leaves no trace.
void collect_files(const fs::path& folder, std::map<std::string, std::string>* files) {
    if (!fs::is_directory(folder)) {
        return;
    }
    for (auto entry = fs::recursive_directory_iterator(folder);
         entry != fs::recursive_directory_iterator(); ++entry) {
        if (!entry->is_directory()) {
            (*files)[fs::relative(entry->path(), folder).string()] = read_file(entry->path());
        }
    }
}

// Keeps the last two digits only: 7 gives "07", but 100 gives "00". Numbers must stay below 100,
// or two cases would share a folder.
std::string two_digits(size_t number) {
    return std::string(1, static_cast<char>('0' + number / 10 % 10)) +
           static_cast<char>('0' + number % 10);
}

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: it would match at every position and the loop would never end.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string find_tool(const std::string& name) {
    std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
    // Disk tools often live in the sbin folders, which an ordinary user's PATH may lack. They come
    // last, so a tool found through PATH wins.
    path += ":/usr/sbin:/sbin";
    std::istringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        // An empty PATH entry, which a shell takes as the working directory, is passed over.
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return "";
}

std::string dos_programs_missing() {
    if (!CERTMENU_DOS_BUILD) {
        return "this build has no DOS programs";
    }
    const fs::path programs = CERTMENU_DOS_DIR;
    for (const char* program : {"CERTMENU.COM", "SCRDUMP.COM"}) {
        if (!fs::exists(programs / program)) {
            return (programs / program).string() + " is missing";
        }
    }
    return "";
}

std::string tools_missing(const std::vector<std::string>& tools, const std::string& packages) {
    for (const std::string& tool : tools) {
        if (find_tool(tool).empty()) {
            return tool + " is missing (install " + packages + ")";
        }
    }
    return "";
}

fs::path fixture_floppy(const char* variable, const char* fixture) {
    const char* given = getenv(variable);
    // A variable set to nothing counts as not set. The path returned is not checked here, so the
    // file may still be missing.
    if (given == nullptr || *given == '\0') {
        return fs::path(CERTMENU_FIXTURES_DIR) / fixture / "boot.img";
    }
    const fs::path path = given;
    if (path.is_relative() && !fs::exists(path)) {
        return fs::path(CERTMENU_SOURCE_DIR) / path;
    }
    return path;
}

// `index` counts from 0 and folders from 1: index 0 gives C:\CASE01. Callers that hold a case
// number therefore pass number - 1.
std::string dos_case_folder(size_t index) {
    return "C:\\CASE" + two_digits(index + 1);
}

std::vector<std::string> command_lines(const DosCase& test_case, size_t number) {
    std::vector<std::string> commands = test_case.commands;
    if (commands.empty()) {
        commands.push_back("$BIN\\CERTMENU < $KEYS");
    }
    std::vector<std::string> lines;
    for (const std::string& command : commands) {
        // $KEYS expands to text that holds $OUT, so $OUT has to be replaced last. For case 3,
        // "$BIN\CERTMENU < $KEYS" first ends in "$OUT\KEYS.TXT" and finally reads "C:\BIN\CERTMENU
        // < C:\OUT\03\KEYS.TXT".
        std::string line = replace_all(command, "$KEYS", "$OUT\\KEYS.TXT");
        line = replace_all(line, "$BIN", "C:\\BIN");
        line = replace_all(line, "$HERE", dos_case_folder(number - 1));
        lines.push_back(replace_all(line, "$OUT", "C:\\OUT\\" + two_digits(number)));
    }
    return lines;
}

void copy_upper(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path target = to / upper_case(entry.path().filename().string());
        // On a host that tells case apart, "a.txt" and "A.TXT" would both become A.TXT, and one
        // would be lost without notice. The check also means the target must not hold these names
        // from an earlier copy.
        if (fs::exists(target)) {
            throw std::runtime_error("two names for one DOS name: " + entry.path().string());
        }
        if (entry.is_directory()) {
            copy_upper(entry.path(), target);
        } else {
            fs::copy_file(entry.path(), target);
            // copy_file gives the copy a new modification time. The host's time is put back
            // because it becomes the file's DOS date and time.
            fs::last_write_time(target, fs::last_write_time(entry.path()));
        }
    }
}

std::string dos_program_bytes(const std::string& name) {
    return read_file(fs::path(CERTMENU_DOS_DIR) / name);
}

// Returns the address on the first line that assigns the symbol, or -1 when the map or the symbol
// is not found. The line below gives 0x1ff0 for "__stack_start".
long dos_map_symbol(const std::string& program, const std::string& symbol) {
    std::ifstream map(fs::path(CERTMENU_DOS_DIR) / (program + ".map"));
    // "                0x00001ff0                        __stack_start = ."
    for (std::string line; std::getline(map, line);) {
        const size_t name = line.find(symbol + " = ");
        const size_t address = line.find("0x");
        // The address must stand before the name; when the line has no "0x", npos fails this test
        // too.
        if (name != std::string::npos && address < name) {
            return strtol(line.c_str() + address, nullptr, 16);
        }
    }
    return -1;
}

std::string partitioned_disk(const fs::path& stage, int* cylinders) {
    uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(stage)) {
        // The extra sector for each entry covers the rounding up of a file to whole sectors, and
        // gives a folder some room.
        bytes += (entry.is_regular_file() ? entry.file_size() : 0) + dos_sector_bytes;
    }
    *cylinders = std::max(minimum_cylinders,
                          static_cast<int>(bytes * 2 / cylinder_bytes) + minimum_cylinders);
    // The size is twice the stage's bytes plus the minimum. Files worth 28 cylinders need 56 + 8 =
    // 64 and still fit; 29 would need 66 and throw.
    if (*cylinders > maximum_cylinders) {
        throw std::runtime_error("the cases do not fit a DOS disk image");
    }
    const int sectors = total_sectors(*cylinders);
    // Beyond the partition table the image stays zero: it holds no file system yet.
    std::string disk(static_cast<size_t>(sectors) * dos_sector_bytes, '\0');
    // Partition entry 1: active, type 04h (FAT16 under 32 MB), its first and
    // last sector as cylinder, head, sector and its start and size in sectors
    // (DOSBox reads the start and size, FreeDOS's BIOS the rest too).
    auto put32 = [&disk](size_t at, uint32_t value) {
        // Low byte first, as the partition table wants it: 0x00012345 is stored as 45 23 01 00.
        for (int i = 0; i < 4; ++i) {
            disk[at + i] = static_cast<char>(value >> (8 * i));
        }
    };
    auto put_chs = [&disk](size_t at, int cylinder, int head, int sector) {
        disk[at] = static_cast<char>(head);
        // The sector takes the low six bits and cylinder bits 8 and 9 the top two. Cylinder 300
        // (0x12C) with sector 1 gives 0x41 here and 0x2C in the next byte.
        disk[at + 1] = static_cast<char>((sector & 0x3F) | (cylinder >> 2 & 0xC0));
        disk[at + 2] = static_cast<char>(cylinder);
    };
    disk[446] = static_cast<char>(0x80);
    // Cylinder 0, head 1, sector 1 has to be the same sector as `dos_partition_start` below,
    // because readers use one form or the other.
    put_chs(447, 0, 1, 1);
    disk[446 + 4] = 0x04;
    put_chs(451, *cylinders - 1, dos_disk_heads - 1, dos_disk_sectors_per_track);
    put32(446 + 8, dos_partition_start);
    put32(446 + 12, static_cast<uint32_t>(sectors - dos_partition_start));
    // The signature 55 AA marks the sector as a valid boot record; without it the partition table
    // is ignored.
    disk[510] = 0x55;
    disk[511] = static_cast<char>(0xAA);
    return disk;
}

// Two 512-byte sectors make one KiB. The sectors before the partition are left out, and an odd
// last sector is dropped.
std::string partition_kib(int cylinders) {
    return std::to_string((total_sectors(cylinders) - dos_partition_start) / 2);
}

// Bits other than these three, such as archive, are ignored; a file with none of them gives an
// empty list.
std::vector<std::string> mattrib_flags(uint8_t attributes) {
    std::vector<std::string> flags;
    for (const auto& [bit, flag] : {std::pair{attribute_read_only, "+r"},
                                    {attribute_hidden, "+h"},
                                    {attribute_system, "+s"}}) {
        if (attributes & bit) {
            flags.push_back(flag);
        }
    }
    return flags;
}

// `numbers[i]` is the place of `cases[i]` in the whole batch, so both lists must run in step. The
// stage must be fresh, as copying a program over an existing one throws.
void stage_drive(const fs::path& stage, const std::vector<DosCase>& cases,
                 const std::vector<size_t>& numbers) {
    const fs::path programs = CERTMENU_DOS_DIR;
    fs::create_directories(stage / "BIN");
    for (const auto& entry : fs::directory_iterator(programs)) {
        if (entry.path().extension() == ".COM") {
            fs::copy_file(entry.path(), stage / "BIN" / entry.path().filename());
        }
    }
    for (const char* needed : {"CERTMENU.COM", "SCRDUMP.COM"}) {
        if (!fs::exists(stage / "BIN" / needed)) {
            throw std::runtime_error(std::string("missing ") + (programs / needed).string());
        }
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string number = two_digits(numbers[i]);
        const fs::path case_folder = stage / ("CASE" + number);
        if (cases[i].folder.empty()) {
            fs::create_directories(case_folder);
        } else {
            copy_upper(cases[i].folder, case_folder);
        }
        fs::create_directories(stage / "OUT" / number);
        // Written even when the case has no keys, because the redirection from KEYS.TXT needs a
        // file to open.
        write_file(stage / "OUT" / number / "KEYS.TXT", cases[i].keys);
    }
}

std::vector<std::string> environment_lines(const DosCase& test_case, size_t number,
                                           const std::string& path, const std::string& comspec,
                                           std::vector<std::string>* restore) {
    std::vector<std::string> lines;
    for (const std::string& entry : test_case.environment) {
        lines.push_back("SET " + replace_all(entry, "$HERE", dos_case_folder(number - 1)));
        // DOS keeps variable names in upper case, so an entry "path=..." must be recognised as
        // PATH and get its boot value back.
        const std::string name = upper_case(entry.substr(0, entry.find('=')));
        // SET PATH= removes the variable; PATH ; leaves it empty, as
        // MS-DOS's environment has it after boot.
        restore->push_back(name == "PATH"      ? (path.empty() ? "PATH ;" : "SET PATH=" + path)
                           : name == "COMSPEC" ? "SET COMSPEC=" + comspec
                                               : "SET " + name + "=");
    }
    return lines;
}

void read_screen_dump(const std::string& dump, DosCaseResult* result) {
    // The exact size shows that the dump was written whole. A missing dump arrives as "" and
    // leaves the case not completed, with screen and cursor untouched.
    result->completed = dump.size() == screen_bytes + 2;
    if (result->completed) {
        for (int row = 0; row < dos_screen_rows; ++row) {
            result->screen[row] = dump.substr(row * dos_screen_columns, dos_screen_columns);
        }
        // Through unsigned char, a byte of 128 or more does not turn into a negative position.
        result->cursor_row = static_cast<unsigned char>(dump[screen_bytes]);
        result->cursor_column = static_cast<unsigned char>(dump[screen_bytes + 1]);
    }
}
