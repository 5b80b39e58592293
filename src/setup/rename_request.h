// Renaming through the system's RENAME command, as typed at the DOS prompt.
#pragma once

// Runs `command_word` with the tail " old new " and a CR. Never called while
// a search is being enumerated: the launch would overwrite its state.
void request_rename(const char* command_word, const char* old_name, const char* new_name);
