// map_destination_name with any pattern and source, against the fixture
// folder (OUT, SUB and ONLYDIRS are directories): the result fits its 64
// bytes or is refused, the source and a running search are left alone, and
// a plain name or a directory maps as a copy command would.
#include <string.h>

#include "dos/dos.h"
#include "files/mapping.h"
#include "files/search.h"
#include "support/fuzz_support.h"

namespace {

bool has_any(const std::string& text, const char* characters) {
    return text.find_first_of(characters) != std::string::npos;
}

// Whether DOS finds a directory under this name, as a copy would probe it.
bool names_directory(const char* pattern) {
    FindRecord* const noted = dos_get_transfer_address();
    FindRecord record;
    dos_set_transfer_address(&record);
    const bool directory = !dos_find_first(pattern, attribute_directory).failed &&
                           (record.attribute & attribute_directory) != 0;
    dos_set_transfer_address(noted);
    return directory;
}

// The pattern as written, with the dots after its first one dropped (they
// are ignored in the extension).
std::string written_name(const std::string& pattern) {
    std::string written;
    bool dot_seen = false;
    for (const char c : pattern) {
        if (c == '.' && dot_seen) {
            continue;
        }
        dot_seen = dot_seen || c == '.';
        written += c;
    }
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_platform_once();
    fuzz_fixture_folder();
    const std::vector<std::string> parts = split_input(data, size, 2);
    const OwnedText pattern(parts[0]);
    const OwnedText source(parts[1]);
    const size_t name_start =
        parts[1].find_last_of(":\\") == std::string::npos ? 0 : parts[1].find_last_of(":\\") + 1;
    const std::string name_part = parts[1].substr(name_start);
    const bool plain = !has_any(parts[0], "?*:\\") && !parts[0].empty();
    const bool directory =
        plain && parts[0].size() + 5 <= probe_area_size && names_directory(pattern.text());

    // A search in progress: its record and the transfer address.
    dos_set_transfer_address(&search_state.find_record);
    memset(&search_state.find_record, 0xA5, sizeof search_state.find_record);
    FindRecord record_before;
    memcpy(&record_before, &search_state.find_record, sizeof record_before);

    const char* mapped = map_destination_name(pattern.text(), source.text());

    FUZZ_CHECK(dos_get_transfer_address() == &search_state.find_record);
    FUZZ_CHECK(memcmp(&record_before, &search_state.find_record, sizeof record_before) == 0);
    FUZZ_CHECK(parts[0] == pattern.text());
    FUZZ_CHECK(parts[1] == source.text());
    std::string result;
    if (mapped != nullptr) {
        result = bounded_string(mapped, mapped_name_size, "mapped name within 64 bytes");
    }

    if (!plain || name_part.empty() || name_part[0] == '.') {
        return 0;
    }
    std::string expected;
    if (parts[0].size() + 5 > probe_area_size) {
        FUZZ_CHECK(mapped == nullptr);
        return 0;
    }
    if (directory) {
        if (has_any(parts[0], ".")) {
            return 0;  // the dot would start the extension phase before the "\"
        }
        expected = parts[0] + "\\" + name_part + (has_any(name_part, ".") ? "" : ".");
    } else {
        expected = written_name(parts[0]);
    }
    if (expected.size() < mapped_name_size) {
        FUZZ_CHECK(mapped != nullptr && result == expected);
    } else {
        FUZZ_CHECK(mapped == nullptr);
    }
    return 0;
}
