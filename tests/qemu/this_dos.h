// The DOS under qemu that this test binary boots: the tests of tests/qemu/
// are built once for each (freedos_tests, msdos_tests), the build naming the
// DOS's facts, its table platform and the start of its suites' names.
#pragma once

#include "support/dos_tables.h"
#include "support/qemu_dos.h"
#include "support/runner_required.h"

#define QEMU_SUITE_JOIN(prefix, name) prefix##name
#define QEMU_SUITE_WITH(prefix, name) QEMU_SUITE_JOIN(prefix, name)
// A suite's name with the DOS's in front: QEMU_SUITE(Files) is FreedosFiles
// in freedos_tests and MsdosFiles in msdos_tests.
#define QEMU_SUITE(name) QEMU_SUITE_WITH(CERTMENU_QEMU_SUITE, name)

inline const QemuDos& this_dos = CERTMENU_QEMU_DOS;
inline const DosPlatform& this_platform = CERTMENU_QEMU_PLATFORM;

// Skips or fails the test when this DOS's tests cannot run here.
#define REQUIRE_THIS_DOS() REQUIRE_RUNNER(qemu_dos_missing(this_dos))

// Runs the cases on this DOS.
inline QemuRun run_this_dos(const std::vector<DosCase>& cases, const QemuOptions& options = {}) {
    return run_qemu_dos(this_dos, cases, options);
}
