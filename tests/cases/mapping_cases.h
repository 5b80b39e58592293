// The table of destination-name mappings, shared by the host tests and the
// DOSBox comparison.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

struct MappingCase {
    std::string pattern;
    std::string source;
    bool refused;
    std::string mapped;
};

inline std::vector<MappingCase> mapping_cases() {
    const std::string name_63(63, 'N');
    std::string too_long_directory;
    while (too_long_directory.size() < 124) {
        too_long_directory += "OUT\\..\\";
    }
    too_long_directory += "OUT";
    return {
        // No file of that name, then one that exists: the pattern as written.
        {"exhibit.tpl", "EXHIBIT.1", false, "exhibit.tpl"},
        {"exist.tpl", "EXHIBIT.2", false, "exist.tpl"},
        {"*.TPL", "EXHIBIT.1", false, "EXHIBIT.TPL"},
        {"*.*", "A.B", false, "A.B"},
        {"*", "A.B", false, "A."},
        {"*.*", "NOEXT", false, "NOEXT."},
        {"*X", "A.B", false, "A.X"},
        {"????????.TPL", "AB.1", false, "AB      .TPL"},
        // Plain characters take a source character's place in both phases.
        {"AB?.?Y?", "WXYZ.QR", false, "ABY.QY "},
        {"B:", "C:\\X\\A.B", false, "B:A.B"},
        {"B:\\", "C:\\X\\A.B", false, "B:\\A.B"},
        // An existing directory receives the source under its own name.
        {"OUT", "EXHIBIT.1", false, "OUT\\EXHIBIT.1"},
        {"out", "C:\\X\\A.B", false, "out\\A.B"},
        {"", "C:\\X\\A.B", false, "A.B"},
        // The 64-byte mapped name: 63 characters and the NUL fit.
        {name_63, "EXHIBIT.1", false, name_63},
        {name_63 + "N", "EXHIBIT.1", true, ""},
        {"OUT", "C:\\X\\" + std::string(60, 'L'), true, ""},
        // A directory whose widened pattern would not fit the probe area.
        {too_long_directory, "EXHIBIT.1", true, ""},
    };
}

inline void lay_out_mapping_fixture(const std::string& folder) {
    mkdir((folder + "/OUT").c_str(), 0755);
    std::ofstream(folder + "/EXHIBIT.1") << "exhibit 1";
    std::ofstream(folder + "/EXIST.TPL") << "an active template";
}
