// An image whose BSS takes it past the paragraphs a build without the DOS
// link gives the program (program_image_paragraphs_limit): the file stays
// small, the block it needs does not.
#include "dos/dos.h"
#include "dos/entry.h"

volatile char bytes[8192];

void program_entry() {
    bytes[0] = 2;
    dos_terminate(0);
}
