// The command interpreter named by COMSPEC, started with a "/C" tail.
#include "launch/interpreter.h"

#include "common/text.h"
#include "dos/dos.h"
#include "launch/environment.h"
#include "launch/launch_record.h"

char interpreter_path[interpreter_path_size];

namespace {

// Switches after the interpreter's path in COMSPEC are not part of it.
constexpr char path_stops[] = " /";

// The COMSPEC path in interpreter_path; false when it is empty or too long
// (a cut path could name another program).
bool take_interpreter_path() {
    const uint16_t value = find_env_var("COMSPEC").offset;
    const uint16_t length = environment_span(value, path_stops);
    if (length == 0 || length >= interpreter_path_size) {
        return false;
    }
    environment_copy(value, length, interpreter_path);
    return true;
}

}  // namespace

void launch_interpreter(char* text) {
    const size_t count = count_to_cr(text);
    if (count <= tail_text_limit && take_interpreter_path()) {
        text[-1] = static_cast<char>(count);
        point_launch_block(text - 1);
        launch_program(interpreter_path, &launch_block);
    }
    record_return_code();
}
