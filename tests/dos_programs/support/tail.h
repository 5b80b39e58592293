// The command tail a DOS test program was started with.
#pragma once

// The tail as text: leading and trailing blanks dropped, ended at the CR
// (at most 127 characters: the whole tail area fits).
const char* command_tail_text();
