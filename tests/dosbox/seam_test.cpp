// The real DOS layer under DOS: SEAMTEST checks every service from inside
// DOSBox, and the recording program reports what DOS gave it.
#include <gtest/gtest.h>

#include "support/dos_tables.h"
#include "support/dosbox.h"
#include "support/runner_required.h"

namespace {

TEST(DosLayer, EveryServiceWorksUnderDos) {
    REQUIRE_RUNNER(dosbox_missing(false));
    DosboxOptions options;
    options.timeout_seconds = 30;
    const DosboxRun run = run_dosbox({seam_dos_case(), record_dos_case()}, options);
    ASSERT_FALSE(run.timed_out) << run.log;
    expect_seam_checks(run.cases[0], dosbox_platform);
    expect_record_runs(run.cases[1], dosbox_platform);
}

}  // namespace
