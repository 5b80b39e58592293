#include "setup/file_checks.h"

#include "files/search.h"

bool file_present(const char* name) {
    return find_first_file(name) && !search_state.from_directory_retry;
}
