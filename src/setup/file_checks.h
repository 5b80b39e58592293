// Questions the setup flows ask of the master directory.
#pragma once

// Whether a file of that name itself is present. A search for a name that
// matches no file lists the files of a directory of that name instead; such
// a match is not the file the flows ask about. When it is present, the
// search stays in progress at that match (search_state) for find_next_file.
bool file_present(const char* name);

// Whether a file of that name is present whatever its attributes: hidden
// and system files too, which the plain search passes over. Only files
// count, never a directory of that name.
bool file_of_any_attributes_present(const char* name);
