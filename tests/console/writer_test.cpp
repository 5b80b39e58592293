// put_text in both modes, against the screen model.
#include "console/writer.h"

#include <string>
#include <vector>

#include "console/screen_fixture.h"

namespace {

const std::string esc = "\x1b";
const std::string esc_glyph = "\x1b";

struct WriterCase {
    std::string input;
    OutputMode mode;
    bool cleared;
    std::vector<Placed> placed;
    int cursor_row, cursor_column;
};

// Text written from the start position, cursor after it.
WriterCase written(std::string input, std::string shown, OutputMode mode = OutputMode::Bios) {
    const int length = static_cast<int>(shown.size());
    return {std::move(input),     mode, false, {{start_row, start_column, shown}}, start_row,
            start_column + length};
}

WriterCase clears(std::string input) {
    return {std::move(input), OutputMode::Bios, true, {}, 0, 0};
}

WriterCase moves(std::string input, int row, int column) {
    return {std::move(input), OutputMode::Bios, false, {}, row, column};
}

using WriterTest = ScreenTest;

TEST_F(WriterTest, CarriesOutEscapesAndSequences) {
    const WriterCase cases[] = {
        written("plain a\\b", "plain a\\b"),
        // Clear: first parameter exactly 2, in 16 bits.
        clears(esc + "[2J"),
        clears(esc + "[02J"),
        clears(esc + "[2;5J"),
        clears(esc + "[65538J"),
        clears("\\#[2J"),
        written(esc + "[J", "J"),
        written(esc + "[1J", "J"),
        written(esc + "[258J", "J"),
        // Other final characters are dropped with the sequence, and the
        // final character is written; upper case only.
        written(esc + "[5m", "m"),
        written(esc + "[2j", "j"),
        // Cursor: 1-based parameters, missing ones count as 1.
        moves(esc + "[10;5H", 9, 4),
        moves(esc + "[H", 0, 0),
        moves(esc + "[7H", 6, 0),
        moves(esc + "[5;H", 4, 0),
        moves(esc + "[3;4;5;6;7;8H", 2, 3),
        moves(esc + "[65546;65541H", 9, 4),
        {esc + "[10;5Hhi", OutputMode::Bios, false, {{9, 4, "hi"}}, 9, 6},
        // An empty parameter ends the sequence at the ";".
        written(esc + "[;5H", ";5H"),
        written(esc + "[5;;H", ";H"),
        // Unfinished at the end of the text, or cut off by a new sequence.
        written(esc + "[", ""),
        written(esc + "[5", ""),
        clears(esc + "[5" + esc + "[2J"),
        {esc + esc + "[H", OutputMode::Bios, false, {{start_row, start_column, esc_glyph}}, 0, 0},
        {esc + "x",
         OutputMode::Bios,
         false,
         {{start_row, start_column, esc_glyph + "x"}},
         start_row,
         start_column + 2},
        written("\\#x", "\\#x"),
        // A character given by its code: low eight bits, written as is.
        written("\\\\65", "A"),
        written("\\\\321", "A"),
        written("\\\\27[2J", esc_glyph + "[2J"),
        written("\\\\x", "\\\\x"),
        {"\\\\#[H", OutputMode::Bios, false, {{start_row, start_column, "\\"}}, 0, 0},
        // The line end: down one line, back to column 0.
        {"ab\n\rc", OutputMode::Bios, false, {{start_row, start_column, "ab"}, {4, 0, "c"}}, 4, 1},
        // Dos mode: no sequences; "\#" is ESC whatever follows.
        written(esc + "[2J", esc_glyph + "[2J", OutputMode::Dos),
        written("\\#x", esc_glyph + "x", OutputMode::Dos),
        written("\\\\#[H", "\\" + esc_glyph + "[H", OutputMode::Dos),
        written("\\\\65\\x", "A\\x", OutputMode::Dos),
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input) +
                     (c.mode == OutputMode::Dos ? " (Dos mode)" : ""));
        SetUp();
        set_output_mode(c.mode);
        put_text(c.input.c_str());
        expect_screen(c.cleared, c.placed);
        expect_cursor(c.cursor_row, c.cursor_column);
    }
}

// The clear sets the mode it finds again without bit 7 (which would keep
// the screen, as a program that set mode 83h leaves it), and a 40-column
// text mode as its 80-column twin; other modes stay.
TEST_F(WriterTest, ClearSetsTheModeWithoutBit7And80Columns) {
    const struct {
        uint8_t found, set;
    } cases[] = {{0x83, 0x03}, {0x00, 0x02}, {0x01, 0x03}, {0x81, 0x03},
                 {0x02, 0x02}, {0x07, 0x07}, {0x13, 0x13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.found));
        SetUp();
        bios_set_video_mode(c.found);
        bios_set_cursor(start_row, start_column);
        bios_teletype(marker);
        put_text(clear_screen);
        EXPECT_EQ(host_screen().mode, c.set);
        expect_screen(true, {});
    }
}

TEST_F(WriterTest, RestoresTheSavedMode) {
    save_output_mode();
    set_output_mode(OutputMode::Dos);
    put_text("\\#x");
    restore_output_mode();
    put_text("\\#x");
    expect_screen(false, {{start_row, start_column, esc_glyph + "x\\#x"}});
}

TEST_F(WriterTest, AnyModeOtherThanBiosWritesThroughDos) {
    set_output_mode(static_cast<OutputMode>(0));
    put_text(clear_screen);
    expect_screen(false, {{start_row, start_column, esc_glyph + "[2J"}});
}

}  // namespace
