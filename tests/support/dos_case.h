// One case of a DOS run and what came back from it, shared by the DOS
// runners (DOSBox, FreeDOS under qemu). Each case runs in its own folder
// C:\CASEnn (nn from 01, its place in the batch) and keeps its outputs in
// C:\OUT\nn; the runner's header says how it gets there and back.
#pragma once

#include <stdint.h>

#include <array>
#include <compare>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// A DOS file date and time (seconds even: DOS keeps them in 2-second steps).
struct DosStamp {
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    auto operator<=>(const DosStamp&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DosStamp& stamp) {
    auto two = [&out](int value) -> std::ostream& {
        return out << static_cast<char>('0' + value / 10 % 10)
                   << static_cast<char>('0' + value % 10);
    };
    out << stamp.year << '-';
    two(stamp.month) << '-';
    two(stamp.day) << ' ';
    two(stamp.hour) << ':';
    two(stamp.minute) << ':';
    return two(stamp.second);
}

// A file's directory entry as DOS keeps it.
struct DosEntry {
    DosStamp stamp;
    uint8_t attributes = 0;  // the whole byte, archive bit (20h) included
    bool operator==(const DosEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DosEntry& entry) {
    const char* hex = "0123456789ABCDEF";
    return out << entry.stamp << " attributes " << hex[entry.attributes >> 4]
               << hex[entry.attributes & 15] << 'h';
}

struct DosCase {
    // Host folder whose files (subfolders included) become C:\CASEnn; empty
    // for an empty case folder. Names are put on C: in upper case.
    std::string folder;
    // Bytes of C:\OUT\nn\KEYS.TXT: "\r" ends a line (see the runner).
    std::string keys;
    // "NAME=value" lines SET before the case; "NAME=" removes a variable.
    std::vector<std::string> environment;
    // Batch lines run in C:\CASEnn in place of the standard CERTMENU line.
    // $BIN, $OUT and $KEYS stand for C:\BIN, C:\OUT\nn and its KEYS.TXT.
    std::vector<std::string> commands;
    // DOS attributes to give files of the case folder (path relative to it,
    // "/" between folders), attribute_hidden, attribute_read_only and
    // attribute_system of src/dos/dos.h. DOSBox: image mode only.
    std::map<std::string, uint8_t> attributes;
    // DOS date and time to give files of the case folder (paths as for
    // `attributes`); other files get their host modification time. FreeDOS
    // runner only.
    std::map<std::string, DosStamp> stamps = {};
};

// The text screen the runners read back: SCRDUMP's dump, or guest memory.
constexpr int dos_screen_rows = 25, dos_screen_columns = 80;

struct DosCaseResult {
    bool completed = false;                           // the case's screen dump was written
    int return_code = -1;                             // ERRORLEVEL after the last command
    std::array<std::string, dos_screen_rows> screen;  // a row's bytes, PC character set
    int cursor_row = -1, cursor_column = -1;          // from 0
    // Files of C:\CASEnn afterwards: path relative to it ("/" between
    // folders, names in upper case as DOS has them) to bytes.
    std::map<std::string, std::string> files;
    // Files of C:\OUT\nn other than KEYS.TXT, RC.TXT and SCREEN.DMP.
    std::map<std::string, std::string> outputs;
    // FreeDOS runner only: the directory entry of each file of `files`.
    std::map<std::string, DosEntry> entries = {};
    // FreeDOS runner only: the case was stopped at its time limit (or qemu
    // ended during it); `screen` and the cursor then show the screen at the
    // time limit.
    bool timed_out = false;
};

// The result's screen for a failure message: rows numbered from 1, bytes
// outside the printable ASCII range shown as ".".
inline std::string numbered_rows(const DosCaseResult& result) {
    std::string text = "\n";
    for (size_t row = 0; row < result.screen.size(); ++row) {
        std::string shown = result.screen[row];
        for (char& c : shown) {
            c = c >= ' ' && c <= '~' ? c : '.';
        }
        text += (row < 9 ? " " : "") + std::to_string(row + 1) + "|" + shown + "|\n";
    }
    return text;
}
