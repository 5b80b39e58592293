// break_services of src/dos/dos.h on the host. A Linux run has no critical
// errors to answer, and a signal during a flow never leaves a half-written
// file (a created file takes its name only when closed whole), so the
// handlers have nothing to do here.
#include "dos/dos.h"

void pass_over_breaks() {}

void guard_flow() {}
