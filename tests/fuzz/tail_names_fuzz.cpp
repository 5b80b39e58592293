// The two FCBs that parse_tail_names fills from any tail area, and the tail
// that run_command prepares in place: trailing blanks become CRs, the length
// byte counts the rest, and nothing outside the caller's buffer is touched.
#include <string.h>

#include <algorithm>

#include "host/dos/controls.h"
#include "launch/command.h"
#include "launch/launch_record.h"
#include "support/fuzz_support.h"
#include "support/test_text.h"

namespace {

// FCB 1 and FCB 2 as the words of the tail would fill them: the text up to
// its first CR, folded to upper case, split at blanks; a word whose second
// character is ":" names a drive; the name and the extension are cut to
// eight and three characters at the first dot.
std::string expected_fcbs(const std::string& area) {
    std::string line = upper_case(area.substr(0, area.find('\r')));
    std::string fcbs;
    size_t at = 0;
    for (int fcb = 0; fcb < 2; ++fcb) {
        std::string record(sizeof(Fcb), '\0');
        record.replace(1, fcb_name_size + fcb_extension_size, fcb_name_size + fcb_extension_size,
                       ' ');
        while (at < line.size() && line[at] == ' ') {
            ++at;
        }
        const size_t end =
            line.find(' ', at) == std::string::npos ? line.size() : line.find(' ', at);
        std::string word = line.substr(at, end - at);
        at = end;
        if (word.size() >= 2 && word[1] == ':') {
            record[0] = static_cast<char>(word[0] - 64);
            word.erase(0, 2);
        }
        const size_t dot = word.find('.');
        const std::string name = word.substr(0, dot).substr(0, fcb_name_size);
        const std::string extension =
            dot == std::string::npos ? "" : word.substr(dot + 1).substr(0, fcb_extension_size);
        record.replace(1, name.size(), name);
        record.replace(1 + fcb_name_size, extension.size(), extension);
        fcbs += record;
    }
    return fcbs;
}

void check_tail_names(const std::string& bytes) {
    // A CR ends a short tail; a full tail area carries none, and nothing past
    // its 127 bytes may be read.
    const std::string area =
        bytes.size() >= tail_area_size ? bytes.substr(0, tail_area_size) : bytes + "\r";
    std::unique_ptr<char[]> block(new char[area.size()]);
    memcpy(block.get(), area.data(), area.size());
    parse_tail_names(block.get());
    const std::string fcbs(reinterpret_cast<const char*>(launch_fcbs), sizeof launch_fcbs);
    FUZZ_CHECK(fcbs == expected_fcbs(area));
}

void check_tail_preparation(std::string text) {
    // The argument text of a command line holds no NUL: it ends at CR, NUL.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    text.resize(std::min(text.size(), TailArea::text_capacity - 2));
    const std::string given = text + "\r";
    static TailArea tail;
    char* const tail_text = tail.set(given);
    const std::string before = tail.contents();
    host_reset_files();
    run_command("rename", tail_text);

    const PreparedTail prepared = prepare_tail(given);
    if (prepared.counted > tail_text_limit) {
        FUZZ_CHECK(host_launches().empty());
        FUZZ_CHECK(tail.contents() == before);
        return;
    }
    const size_t kept = prepared.kept;
    std::string after = before;
    after[0] = static_cast<char>(kept);
    after.replace(1, given.size(), prepared.text);
    FUZZ_CHECK(tail.contents() == after);
    // "rename.com" and "rename.exe" here, then the interpreter when its tail
    // ("/C rename " and the prepared text, CRs included) fits.
    const std::string interpreter_tail = "/C rename " + prepared.text;
    const bool interpreter_fits = interpreter_tail.size() < candidate_path_size - 1;
    FUZZ_CHECK(host_launches().size() == (interpreter_fits ? 3u : 2u));
    for (const HostLaunch& launch : host_launches()) {
        if (launch.path == "Z:\\COMMAND.COM") {
            FUZZ_CHECK(launch.tail_length == 10 + kept);
            FUZZ_CHECK(launch.tail == interpreter_tail.substr(0, 10 + kept));
        } else {
            FUZZ_CHECK(launch.path == "rename.com" || launch.path == "rename.exe");
            FUZZ_CHECK(launch.tail_length == kept);
            FUZZ_CHECK(launch.tail == given.substr(0, kept));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_platform_refusing_launches();
    if (size == 0) {
        return 0;
    }
    // Byte 0: the length of the FCB part; then that part; then a tail text.
    const size_t area_length = data[0] < size - 1 ? data[0] : size - 1;
    check_tail_names(std::string(reinterpret_cast<const char*>(data + 1), area_length));
    check_tail_preparation(
        std::string(reinterpret_cast<const char*>(data + 1 + area_length), size - 1 - area_length));
    return 0;
}
