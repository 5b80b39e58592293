// The program's DOS environment block: made from the host's environment or
// set by a test (host_set_environment), laid into the arena.
#include "host/dos/environment_block.h"

#include <unistd.h>

#include "dos/layouts.h"
#include "host/dos/controls.h"

namespace {

// Turns the host's environment into the bytes of a DOS environment block. A list made by
// host_environment_from goes to host_set_environment, which drops what does not fit, keeps the
// rest in entries and has the arena laid out with the block built from them. Until then entries
// holds the default COMSPEC alone. The program's path is looked up when a block is first built and
// kept for later ones.
constexpr char default_comspec[] = "COMSPEC=Z:\\COMMAND.COM";
// Room kept after the entries for the empty entry, the count and the name.
constexpr size_t program_name_room = 2 + 3 + 128;

std::vector<std::string> entries = {default_comspec};
std::string program_path;  // in DOS form

// Printable ASCII only: anything else would reach a DOS program as bytes of
// another character set.
bool plain(const std::string& text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

std::string upper_case(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Only the entry's start is put in upper case, so "ComSpec=x" matches COMSPEC; `name` itself must
// come in upper case. An entry shorter than the prefix cannot match.
bool named(const std::string& entry, const char* name) {
    const std::string prefix = std::string(name) + "=";
    return upper_case(entry.substr(0, prefix.size())) == prefix;
}

std::string translate_path(const std::string& value) {
    std::string translated;
    size_t start = 0;
    for (;;) {
        const size_t end = value.find(':', start);
        const std::string element = host_path_element_to_dos(
            value.substr(start, end == std::string::npos ? end : end - start));
        if (!element.empty()) {
            // The separator goes in only before a second kept element, so dropped ones leave no
            // stray ";": "/bin::/a;b:/sbin" gives "C:\BIN;C:\SBIN".
            if (!translated.empty()) {
                translated += ';';
            }
            translated += element;
        }
        if (end == std::string::npos) {
            return translated;
        }
        start = end + 1;
    }
}

// Keeps the entries that fit in DOS's environment, in order.
std::vector<std::string> fitted(const std::vector<std::string>& wanted) {
    std::vector<std::string> kept;
    size_t used = program_name_room;
    for (const std::string& entry : wanted) {
        // A NUL inside an entry would end it early in the block. An entry that is too long is
        // skipped without ending the loop, so a shorter one after it can still fit.
        if (entry.find('\0') != std::string::npos || used + entry.size() + 1 > environment_limit) {
            continue;
        }
        used += entry.size() + 1;
        kept.push_back(entry);
    }
    return kept;
}

std::string find_program_path() {
    char buffer[256];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no NUL and cuts a long path without an error, so a completely filled buffer
    // counts as a failure.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) {
        return std::string();
    }
    const std::string dos =
        host_path_element_to_dos(std::string(buffer, static_cast<size_t>(length)));
    // 133 - 5 leaves 128 bytes for the name, so at most 127 characters and the closing NUL.
    return dos.size() < program_name_room - 5 ? dos : std::string();
}

}  // namespace

std::string host_path_element_to_dos(const std::string& element) {
    if (element.empty() || !plain(element) || element.find_first_of(";\\") != std::string::npos) {
        return std::string();
    }
    // Only an absolute path gets the drive: "bin/x" becomes "BIN\X".
    std::string dos = element[0] == '/' ? "C:" : "";
    for (const char c : element) {
        dos += c == '/' ? '\\' : c;
    }
    return upper_case(dos);
}

std::vector<std::string> host_environment_from(char** host_environment) {
    std::vector<std::string> made;
    bool comspec_set = false;
    for (char** entry = host_environment; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals == 0 || equals == std::string::npos) {
            continue;
        }
        // PATH is taken before the test for plain text, so one element with other characters costs
        // only that element, not the whole entry.
        if (text.compare(0, equals + 1, "PATH=") == 0) {
            made.push_back("PATH=" + translate_path(text.substr(equals + 1)));
        } else if (plain(text)) {
            comspec_set = comspec_set || named(text, "COMSPEC");
            made.push_back(text);
        }
    }
    if (!comspec_set) {
        // In front, the default is the first entry that fitted counts against the limit.
        made.insert(made.begin(), default_comspec);
    }
    return made;
}

void host_set_environment(const std::vector<std::string>& wanted) {
    entries = fitted(wanted);
    host_layout_arena(host_environment_block());
}

std::string host_environment_block() {
    if (program_path.empty()) {
        program_path = find_program_path();
    }
    std::string block;
    for (const std::string& entry : entries) {
        block += entry;
        block += '\0';
    }
    block += '\0';
    // The count is a word with its low byte first. The bytes are appended as single characters
    // because a string literal would end at its first NUL.
    block += '\x01';
    block += '\0';
    block += program_path;
    block += '\0';
    return block;
}
