// Whether the master directory holds a file, by search.
#include "setup/file_checks.h"

#include "dos/dos.h"
#include "files/search.h"

bool file_present(const char* name) {
    return find_first_file(name) && !search_state.from_directory_retry;
}

bool file_of_any_attributes_present(const char* name) {
    // Hidden and system files are found besides the normal ones; without
    // the directory bit in the mask a directory is not.
    dos_set_transfer_address(&search_state.find_record);
    return !dos_find_first(name, attribute_hidden | attribute_system).failed;
}
