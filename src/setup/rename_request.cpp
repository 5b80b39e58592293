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
    constexpr char blank[] = " ";
    constexpr char tail_end[] = {' ', character_carriage_return, character_nul};
    text_copy(blank, tail);
    const bool fits = text_append_bounded(old_name, tail, rename_tail_size) &&
                      text_append_bounded(blank, tail, rename_tail_size) &&
                      text_append_bounded(new_name, tail, rename_tail_size) &&
                      text_append_bounded(tail_end, tail, rename_tail_size);
    if (fits) {
        run_command(command_word, tail);
    }
}
