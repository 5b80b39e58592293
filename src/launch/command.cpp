// Running a command as the DOS command line would: the current directory,
// then PATH, then the command interpreter.
#include "launch/command.h"

#include "common/path_text.h"
#include "common/text.h"
#include "dos/dos.h"
#include "launch/environment.h"
#include "launch/interpreter.h"
#include "launch/launch_record.h"

char candidate_path[candidate_path_size];

namespace {

constexpr size_t suffix_length = 4;
constexpr char suffixes[][suffix_length + 1] = {".com", ".exe"};
constexpr char path_separator[] = ";";
constexpr char backslash[] = "\\";
constexpr char interpreter_switch[] = "/C ";
// The blank that ends the switch.
constexpr const char* space = interpreter_switch + 2;
constexpr uint8_t lower_case_offset = 'a' - 'A';

// Length byte of the tail of the command being run.
char* counted_tail;
// Offset in the environment of the next PATH element.
uint16_t path_cursor;

const char* first_dot(const char* text) {
    while (*text != character_nul && *text != '.') {
        ++text;
    }
    return *text == '.' ? text : nullptr;
}

// The next PATH element, a backslash unless it ends in one, and the name in
// candidate_path; false when they do not fit (the element is skipped).
bool take_path_element(const char* name) {
    const uint16_t element = path_cursor;
    const uint16_t length = environment_span(element, path_separator);
    path_cursor = static_cast<uint16_t>(path_cursor + length);
    if (environment_char(path_cursor) != character_nul) {
        ++path_cursor;
    }
    if (length >= candidate_path_size) {
        return false;
    }
    environment_copy(element, length, candidate_path);
    if ((length == 0 || candidate_path[length - 1] != '\\') &&
        !text_append_bounded(backslash, candidate_path, candidate_path_size)) {
        return false;
    }
    return text_append_bounded(name, candidate_path, candidate_path_size);
}

bool launch(const char* path) {
    return !launch_program(path, &launch_block).failed;
}

// "/C", the name and the prepared tail text, from the candidate path's
// second byte; false when it does not fit.
bool build_interpreter_tail(const char* name, const char* tail) {
    char* text = candidate_path + 1;
    const char* const pieces[] = {interpreter_switch, name, space, tail, nullptr};
    *text = character_nul;
    return text_append_each(pieces, text, candidate_path_size - 1);
}

}  // namespace

bool try_launch(char* candidate) {
    point_launch_block(counted_tail);
    const char* dot = first_dot(name_part(candidate));
    if (dot != nullptr) {
        // Batch files are the interpreter's to run.
        if (upcase(dot[1]) == 'B' && upcase(dot[2]) == 'A' && upcase(dot[3]) == 'T') {
            return false;
        }
        return launch(candidate);
    }
    const size_t end = text_length(candidate);
    if (end + suffix_length >= candidate_path_size) {
        return false;
    }
    bool started = false;
    for (const char* suffix : suffixes) {
        text_copy(suffix, candidate + end);
        started = launch(candidate);
        if (started) {
            break;
        }
    }
    candidate[end] = character_nul;
    return started;
}

void run_command(const char* name, char* tail) {
    path_cursor = find_env_var("PATH").offset;
    if (name[0] != character_nul && name[1] == ':' && name[2] == character_nul) {
        uint8_t letter = static_cast<uint8_t>(name[0]);
        if (letter >= 'a') {
            letter = static_cast<uint8_t>(letter - lower_case_offset);
        }
        dos_select_disk(static_cast<uint8_t>(letter - 'A'));
        return;
    }
    size_t count = count_to_cr(tail);
    if (count > tail_text_limit) {
        return;
    }
    while (count > 0 && tail[count - 1] == ' ') {
        tail[--count] = character_carriage_return;
    }
    tail[-1] = static_cast<char>(count);
    counted_tail = tail - 1;
    parse_tail_names(tail);

    bool started =
        text_copy_bounded(name, candidate_path, candidate_path_size) && try_launch(candidate_path);
    while (!started && environment_char(path_cursor) != character_nul) {
        started = take_path_element(name) && try_launch(candidate_path);
    }
    if (!started && build_interpreter_tail(name, tail)) {
        launch_interpreter(candidate_path + 1);  // records the return code
    } else {
        record_return_code();
    }
}
