// find_first_file and find_next_file with any pattern, in the fixture
// folder: every match is the pattern's directory part (or, after the
// directory retry, the whole pattern and a backslash) and one DOS name, all
// within the 64-byte result path; the pattern itself is only read.
#include <string.h>

#include "dos/dos.h"
#include "files/search.h"
#include "host/dos/controls.h"
#include "support/fuzz_support.h"

namespace {

// Enough for the fixture; a pattern reaching a large host folder stops here.
constexpr int most_matches = 40;

bool valid_found_name(const std::string& name) {
    if (name.empty() || name.size() > found_name_length) {
        return false;
    }
    for (const char c : name) {
        if ((c >= 'a' && c <= 'z') || c == '\\' || c == ':' || c == '?' || c == '*') {
            return false;
        }
    }
    return true;
}

void check_match(const std::string& pattern) {
    const std::string result =
        bounded_string(search_state.result_path, result_path_size, "result path within 64 bytes");
    const size_t separator = pattern.find_last_of(":\\");
    const std::string directory =
        search_state.from_directory_retry
            ? pattern + "\\"
            : pattern.substr(0, separator == std::string::npos ? 0 : separator + 1);
    FUZZ_CHECK(search_state.name_position == directory.size());
    FUZZ_CHECK(result.compare(0, directory.size(), directory) == 0);
    FUZZ_CHECK(valid_found_name(result.substr(directory.size())));
    FUZZ_CHECK(dos_get_transfer_address() == &search_state.find_record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_platform_once();
    fuzz_fixture_folder();
    host_reset_files();
    const std::string given = split_input(data, size, 1)[0];
    const OwnedText pattern(given);
    bool found = find_first_file(pattern.text());
    FUZZ_CHECK(dos_get_transfer_address() == &search_state.find_record);
    if (given.empty() || given == " ") {
        FUZZ_CHECK(!found);
    }
    for (int matches = 0; found && matches < most_matches; ++matches) {
        check_match(given);
        found = find_next_file();
    }
    FUZZ_CHECK(given == pattern.text());
    return 0;
}
