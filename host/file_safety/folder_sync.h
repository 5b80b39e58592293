// A folder's entries on disk (folder_sync.cpp): after a name is made,
// renamed or removed, so that a power cut cannot bring the old name back
// once the run has said the change is made.
#pragma once

#include <string>

// fsync of the folder `folder`, where the file system has it; a folder that
// cannot be opened is passed over (nothing in it was changed by us then).
void sync_folder(const std::string& folder);
