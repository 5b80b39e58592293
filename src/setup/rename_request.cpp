// A rename through the system's RENAME command, with its tail.
#include "setup/rename_request.h"

#include "common/text.h"
#include "launch/command.h"

namespace {

constexpr size_t rename_tail_size = 128;
// The byte in front of the text receives the tail's length.
char rename_tail[1 + rename_tail_size];

}  // namespace

void request_rename(const char* command_word, const char* old_name, const char* new_name) {
    char* const tail = rename_tail + 1;
    static constexpr char blank[] = " ";
    static constexpr char tail_end[] = {' ', character_carriage_return, character_nul};
    const char* const pieces[] = {old_name, blank, new_name, tail_end, nullptr};
    text_copy(blank, tail);
    if (text_append_each(pieces, tail, rename_tail_size)) {
        run_command(command_word, tail);
    }
}
