// The stand-in for the command interpreter that COMSPEC names on the host
// (command_line.h): "/C" and a command line. It knows RENAME and REN; any
// other command is a bad command, as for a DOS prompt without that program.
#include "host/command/command_line.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "host/command/rename.h"
#include "host/dos/child_interface.h"
#include "host/dos_names/dos_names.h"

namespace {

constexpr int failed = 1;

bool is_blank(char character) {
    return character == ' ' || character == '\t';
}

std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    for (size_t i = 0; i < line.size();) {
        if (is_blank(line[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.size() && !is_blank(line[end])) {
            ++end;
        }
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

std::string upper(std::string word) {
    for (char& character : word) {
        character = dos_fold(character);
    }
    return word;
}

// The command tail: from the platform's launch, or the words typed on a
// host shell's command line.
std::string command_tail(int argc, char** argv) {
    ChildCall call;
    if (child_call_from_arguments(argc, argv, &call)) {
        return call.tail;
    }
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        tail += std::string(" ") + argv[i];
    }
    return tail;
}

}  // namespace

int run_stand_in(int argc, char** argv) {
    const std::string tail = command_tail(argc, argv);
    const std::string line = tail.substr(0, tail.find('\r'));
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || upper(line.substr(start, 2)) != "/C") {
        fputs("CERTMENU's stand-in command interpreter: it runs only /C command lines\r\n", stdout);
        return failed;
    }
    const std::vector<std::string> words = split_words(line.substr(start + 2));
    if (words.empty()) {
        return 0;
    }
    const std::string command = upper(words[0]);
    if (command == "RENAME" || command == "REN") {
        return run_rename(std::vector<std::string>(words.begin() + 1, words.end()));
    }
    fputs("Bad command or file name\r\n", stdout);
    return failed;
}
