// Internal units of the host that host unit tests check on their own, beside
// the public controls (host/dos/controls.h): DOS's packed date and time, the
// host environment in DOS form, the far addresses of near_to_far, the files
// that create writes apart, a link's private copy, the folder listings a
// forked child inherits, and the terminal's PC
// character set, key decoder and screen text. Nothing else includes this
// header.
#pragma once

#include "host/dos/environment_block.h"
#include "host/dos/far_memory.h"
#include "host/dos/stamp_packing.h"
#include "host/dos_names/folder_view.h"
#include "host/file_safety/private_copy.h"
#include "host/file_safety/replacement_file.h"
#include "host/terminal/code_page.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/screen_text.h"
