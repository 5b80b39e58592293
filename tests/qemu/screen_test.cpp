// The screen CERTMENU.COM finds, on the BIOS of qemu: the clear draws in 80
// columns after a 40-column text mode, clears after a program that set its
// mode with bit 7 (keep the screen), and teletype output names the page the
// clear makes active, page 0, after a child made another page active
// (PAGECHK shows a character written with another page as "?"; a page
// before the run is wiped out with the menu by the next screen's clear).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "qemu/this_dos.h"
#include "support/runner_tools.h"
#include "support/screen_texts.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

// A .COM that calls one BIOS video function: mov ax, xxxxh; int 10h; ret.
// 00xxh sets a video mode, 05xxh makes page xx active.
std::string video_program(uint16_t ax) {
    return {'\xB8', static_cast<char>(ax), static_cast<char>(ax >> 8), '\xCD', '\x10', '\xC3'};
}

struct ShownLine {
    int row, column;  // from 0
    const char* text;
};

// Each case's lines on an otherwise blank page 0 (the one SCRDUMP reads):
// the closing line of entry 0 at the top, entry 2's message at row 10,
// column 10, when the folder has no template (in 40 columns it would land
// elsewhere), and entry 2's ready screen after its RENAME, a program that
// made page 1 active.
TEST(QEMU_SUITE(Screen), ScreensAreDrawnInEightyColumnsOnPageZeroWhateverModeAndPageTheRunFinds) {
    REQUIRE_THIS_DOS();
    TemporaryFolder empty("qemu-modes");
    write_file(fs::path(empty.path()) / "MODE1.COM", video_program(0x0001));
    write_file(fs::path(empty.path()) / "MODE83.COM", video_program(0x0083));
    TemporaryFolder master("qemu-page-child");
    write_file(fs::path(master.path()) / "RENAME.COM", video_program(0x0501));
    write_file(fs::path(master.path()) / "KEPCERT.DAT", "conditions\r\n");
    write_file(fs::path(master.path()) / "EXHIBIT.1", "template\r\n");
    const struct {
        const char* name;
        const TemporaryFolder& folder;
        std::vector<std::string> before;  // batch lines before the run
        const char* keys;
        std::vector<ShownLine> lines;
    } cases[] = {
        {"40 columns", empty, {"MODE1"}, "2\r", {{9, 9, expected_reload_exhibits}}},
        // The line echoed before stays on a screen whose mode was set with bit 7.
        {"mode 83h", empty, {"MODE83"}, "0\r", {{0, 0, expected_closing_line}}},
        {"a child made page 1 active",
         master,
         {"$BIN\\PAGECHK"},
         "2\r",
         {{9, 4, expected_ready_lines[1][0]},
          {10, 4, expected_ready_lines[1][1]},
          {19, 4, expected_closing_line}}},
    };
    std::vector<DosCase> runs;
    for (const auto& c : cases) {
        DosCase run;
        run.folder = c.folder.path();
        run.keys = c.keys;
        run.commands = {"ECHO this line must go"};
        run.commands.insert(run.commands.end(), c.before.begin(), c.before.end());
        run.commands.push_back("$BIN\\CERTMENU < $KEYS");
        runs.push_back(run);
    }
    const QemuRun run = run_this_dos(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const DosCaseResult& result = run.cases[i];
        ASSERT_TRUE(result.completed) << run.log;
        std::array<std::string, 25> expected;
        expected.fill(std::string(80, ' '));
        for (const ShownLine& line : cases[i].lines) {
            expected[line.row].replace(line.column, std::string(line.text).size(), line.text);
        }
        EXPECT_EQ(result.screen, expected) << numbered_rows(result);
    }
}

}  // namespace
