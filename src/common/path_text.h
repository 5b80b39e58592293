// What the program reads from a DOS path: where its last component
// starts, and whether a part of it holds a wildcard.
#pragma once

// The position just after the path's last ":" or backslash (the start when
// it has none): where its file-name part begins.
const char* name_part(const char* path);

// Whether the text holds a "?" or "*".
bool has_wildcard(const char* text);

// A backslash and "*.*": appended to a directory's path, it lists the
// directory's files. One copy for the whole program (inline).
inline constexpr char directory_suffix[] = "\\*.*";
