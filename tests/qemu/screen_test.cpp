// The screen CERTMENU.COM finds, on the BIOS of qemu: the clear draws in 80
// columns after a 40-column text mode, and clears after a program that set
// its mode with bit 7 (keep the screen).
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "qemu/this_dos.h"
#include "support/runner_tools.h"
#include "support/screen_texts.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

// A .COM that sets a video mode: mov ax, 00xxh; int 10h; ret.
std::string mode_program(uint8_t mode) {
    return {'\xB8', static_cast<char>(mode), '\x00', '\xCD', '\x10', '\xC3'};
}

// Each case's one line on an otherwise blank screen: the closing line of
// entry 0 at the top, and entry 2's message at row 10, column 10, when the
// empty folder has no template (in 40 columns it would land elsewhere).
TEST(QEMU_SUITE(Screen), ScreensAreDrawnInEightyColumnsAndClearedWhateverModeTheRunFinds) {
    REQUIRE_THIS_DOS();
    TemporaryFolder folder("qemu-modes");
    write_file(fs::path(folder.path()) / "MODE1.COM", mode_program(0x01));
    write_file(fs::path(folder.path()) / "MODE83.COM", mode_program(0x83));
    const struct {
        const char* name;
        const char* program;
        const char* keys;
        int row, column;
        const char* text;
    } cases[] = {
        {"40 columns", "MODE1", "2\r", 9, 9, expected_reload_exhibits},
        // The line echoed before stays on a screen whose mode was set with bit 7.
        {"mode 83h", "MODE83", "0\r", 0, 0, expected_closing_line},
    };
    std::vector<DosCase> runs;
    for (const auto& c : cases) {
        DosCase run;
        run.folder = folder.path();
        run.keys = c.keys;
        run.commands = {"ECHO this line must go", c.program, "$BIN\\CERTMENU < $KEYS"};
        runs.push_back(run);
    }
    const QemuRun run = run_this_dos(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const DosCaseResult& result = run.cases[i];
        ASSERT_TRUE(result.completed) << run.log;
        std::array<std::string, 25> expected;
        expected.fill(std::string(80, ' '));
        expected[cases[i].row].replace(cases[i].column, std::string(cases[i].text).size(),
                                       cases[i].text);
        EXPECT_EQ(result.screen, expected) << numbered_rows(result);
    }
}

}  // namespace
