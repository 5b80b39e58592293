// find_env_var over any environment block: a value it finds belongs to the
// first entry "NAME=" whose name matches without regard to case, and a
// search that finds nothing ends on a NUL; nothing past DOS's 32 KiB limit
// is read.
#include <string.h>

#include "common/process.h"
#include "dos/dos.h"
#include "host/dos/controls.h"
#include "launch/environment.h"
#include "support/fuzz_support.h"
#include "support/test_text.h"

namespace {

// The block's entries before its first empty one: (offset, text).
std::vector<std::pair<size_t, std::string>> entries_of(const std::string& block) {
    std::vector<std::pair<size_t, std::string>> entries;
    size_t at = 0;
    while (at < block.size() && block[at] != '\0') {
        const size_t end = block.find('\0', at);
        entries.push_back({at, block.substr(at, end - at)});
        at = end + 1;
    }
    return entries;
}

bool names(const std::string& entry, const std::string& name) {
    return entry.size() > name.size() && entry[name.size()] == '=' &&
           upper_case(entry.substr(0, name.size())) == upper_case(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_platform_once();
    // Up to the first NUL: the name; the rest: the block, closed by an empty
    // entry so that the search ends inside what the input gave.
    const std::vector<std::string> parts = split_input(data, size, 2);
    const OwnedText name(parts[0]);
    std::string block = parts[1];
    block.append(2, '\0');
    host_layout_arena(block);
    keep_environment_segment(far_read_word(program_segment(), psp_environment_offset));

    const EnvValue value = find_env_var(name.text());

    FUZZ_CHECK(parts[0] == name.text());
    // What the program sees: the block up to the limit, NULs past it.
    std::string seen = block.substr(0, environment_limit);
    seen.resize(environment_limit + 2, '\0');
    const auto entries = entries_of(seen);
    bool stop_in_entry = false;
    for (const auto& [offset, entry] : entries) {
        if (offset > value.offset) {
            break;
        }
        const bool holds_value = value.offset <= offset + entry.size();
        if (value.found && holds_value) {
            // The first entry of that name, its value after the "=".
            FUZZ_CHECK(names(entry, parts[0]));
            FUZZ_CHECK(value.offset == offset + parts[0].size() + 1);
            return 0;
        }
        FUZZ_CHECK(!names(entry, parts[0]));
        if (holds_value) {
            // Stopped inside an entry: only one without "=" whose text is
            // the name's beginning ends the search there.
            const std::string wanted = upper_case(parts[0]);
            FUZZ_CHECK(value.offset == offset + entry.size());
            FUZZ_CHECK(wanted.compare(0, entry.size(), upper_case(entry)) == 0);
            stop_in_entry = true;
        }
    }
    FUZZ_CHECK(!value.found);
    FUZZ_CHECK(environment_char(value.offset) == '\0');
    if (!stop_in_entry) {
        // Stopped at the empty entry that ends the block.
        const size_t end =
            entries.empty() ? 0 : entries.back().first + entries.back().second.size() + 1;
        FUZZ_CHECK(value.offset == end);
    }
    return 0;
}
