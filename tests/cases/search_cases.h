// The pattern table of the file search, shared by the host tests and the
// DOS runners (DOSBox, FreeDOS): one fixture folder, each pattern with its
// matches.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/driver_format.h"

// Where a row runs: everywhere, on the host only, or under DOS only (the
// DOS runners' drives differ from the host's).
enum class RunsOn { Both, Host, Dos };

struct SearchCase {
    std::string pattern;
    // "<name position, 2 hex digits> <1 after the directory retry> <path>",
    // sorted: DOS hands matches back in directory order.
    std::vector<std::string> matches;
    int searches;  // find-first calls, checked on the host
    RunsOn runs_on;
    // DOSBox 0.74's matches where it departs from DOS; none: DOS's.
    std::optional<std::vector<std::string>> dosbox_matches = {};
};

inline std::string repeat(const std::string& text, int times) {
    std::string result;
    while (times-- > 0) {
        result += text;
    }
    return result;
}

// Paths that resolve back into the fixture, to reach the length limits.
inline const std::string up_and_down = "SUB\\..\\";            // 7 characters
inline const std::string long_up_and_down = "ONLYDIRS\\..\\";  // 12 characters

inline std::vector<SearchCase> search_cases() {
    const std::string plain_50 = repeat(up_and_down, 5) + ".\\.\\.\\EXHIBIT.1";
    const std::string plain_51 = repeat(up_and_down, 6) + "EXHIBIT.1";
    const std::string wildcard_58 = repeat(up_and_down, 7) + "EXHIBIT.?";
    // 64 characters, one too many, though its directory part leaves room
    // for any found name.
    const std::string wildcard_64 = repeat(up_and_down, 7) + ".\\EXHIBIT?.????";
    const std::string listing_51 = long_up_and_down + repeat(up_and_down, 5) + "SUB\\";
    const std::string listing_52 = repeat(long_up_and_down, 4) + "SUB\\";
    return {
        {"exhibit.1", {"00 0 EXHIBIT.1"}, 1, RunsOn::Both},
        {"exhibit.?", {"00 0 EXHIBIT.1", "00 0 EXHIBIT.2"}, 1, RunsOn::Both},
        {"readonly.txt", {"00 0 READONLY.TXT"}, 1, RunsOn::Both},
        // A directory named without the backslash: its files, after a retry.
        {"SUB", {"04 1 SUB\\A.TXT", "04 1 SUB\\B.TXT"}, 2, RunsOn::Both},
        {"sub\\", {"04 0 sub\\A.TXT", "04 0 sub\\B.TXT"}, 1, RunsOn::Both},
        {"ONLYDIRS", {}, 2, RunsOn::Both},
        {"*.XYZ", {}, 1, RunsOn::Both},
        // Wildcards in the directory part alone: DOS refuses the path (error
        // 3, path not found) and the retry still runs. DOSBox takes the
        // first directory that matches.
        {"X*\\SUB", {}, 2, RunsOn::Both},
        {"O*\\INNER", {}, 2, RunsOn::Both, {{"09 1 O*\\INNER\\X.TXT"}}},
        {"", {}, 0, RunsOn::Both},
        {" ", {}, 0, RunsOn::Both},
        {"  ", {}, 2, RunsOn::Both},
        // Hidden in DOSBox (image mode); absent from the host's fixture.
        {"HIDDEN.TXT", {}, 2, RunsOn::Both},
        // A drive alone: the retry lists its root.
        {"Z:", {"03 1 Z:\\COMMAND.COM"}, 2, RunsOn::Host},
        {"C:", {"03 1 C:\\RUN.BAT"}, 2, RunsOn::Dos},
        // Length limits of the 64-byte result path.
        {plain_50, {"29 0 " + plain_50}, 1, RunsOn::Both},
        {plain_51, {}, 0, RunsOn::Both},
        {wildcard_58,
         {"31 0 " + repeat(up_and_down, 7) + "EXHIBIT.1",
          "31 0 " + repeat(up_and_down, 7) + "EXHIBIT.2"},
         1,
         RunsOn::Both},
        {wildcard_64, {}, 0, RunsOn::Both},
        {listing_51,
         {"33 0 " + listing_51 + "A.TXT", "33 0 " + listing_51 + "B.TXT"},
         1,
         RunsOn::Both},
        {listing_52, {}, 0, RunsOn::Both},
    };
}

// The fixture: host names in either case, as DOS shows them in upper case.
inline void lay_out_search_fixture(const std::string& folder, bool with_hidden_file) {
    const auto put = [&](const std::string& path, mode_t mode = 0644) {
        std::ofstream(folder + "/" + path, std::ios::binary) << path;
        chmod((folder + "/" + path).c_str(), mode);
    };
    for (const char* directory : {"/SUB", "/ONLYDIRS", "/ONLYDIRS/INNER"}) {
        mkdir((folder + directory).c_str(), 0755);
    }
    put("exhibit.1");
    put("exhibit.2");
    put("READONLY.TXT", 0444);
    put("SUB/A.TXT");
    put("SUB/B.TXT");
    put("ONLYDIRS/INNER/X.TXT");
    if (with_hidden_file) {
        put("HIDDEN.TXT");
    }
}

// The driver's output split by pattern: pattern (escaped) to sorted matches.
inline std::vector<std::pair<std::string, std::vector<std::string>>> parse_search_output(
    const std::string& output) {
    std::vector<std::pair<std::string, std::vector<std::string>>> runs;
    for (const std::string& line : output_lines(output)) {
        if (line.rfind("P ", 0) == 0) {
            runs.push_back({line.substr(2), {}});
        } else if (line.rfind("M ", 0) == 0 && !runs.empty()) {
            runs.back().second.push_back(line.substr(2));
        }
    }
    for (auto& run : runs) {
        std::sort(run.second.begin(), run.second.end());
    }
    return runs;
}
