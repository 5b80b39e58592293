// The one rule for a test whose runner (tmux, DOSBox, a DOS under qemu)
// cannot run here: it skips, saying why, but under CI=true it fails, since
// CI installs every tool. Each runner says why it cannot run as a string
// ("" when it can): tmux_missing(), dosbox_missing(), qemu_dos_missing().
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

// CI=true: a test whose tool is missing must fail, not skip.
inline bool ci_is_true() {
    const char* ci = getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// In a test: `missing` is the runner's reason it cannot run here.
#define REQUIRE_RUNNER(missing)                                        \
    do {                                                               \
        const std::string runner_missing_reason = (missing);           \
        if (!runner_missing_reason.empty()) {                          \
            if (ci_is_true()) {                                        \
                FAIL() << runner_missing_reason << " (under CI=true)"; \
            }                                                          \
            GTEST_SKIP() << runner_missing_reason;                     \
        }                                                              \
    } while (false)
