// The viewing program of the host platform: writes what it finds of its
// process into VIEW.TXT in its current folder (support/process_view.h).
#include "support/process_view.h"

int main(int argc, char** argv) {
    return process_view_main(argc, argv);
}
