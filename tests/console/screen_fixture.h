// Runs console output against the host screen model from a known state: a
// marker cell that shows whether the screen was cleared, and the cursor at
// a start position away from the top left.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/writer.h"
#include "dos/dos.h"
#include "host/dos/controls.h"

constexpr int start_row = 3;
constexpr int start_column = 7;
constexpr int marker_row = 12;
constexpr int marker_column = 40;
constexpr char marker = 'Z';

// Text expected at a 0-based screen position.
struct Placed {
    int row, column;
    std::string text;
};

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_output_mode(OutputMode::Bios);
        host_reset_screen();
        bios_set_cursor(marker_row, marker_column);
        bios_teletype(marker);
        bios_set_cursor(start_row, start_column);
    }
    void TearDown() override { set_output_mode(OutputMode::Bios); }

    // The whole screen must be blank (or hold only the marker when not
    // cleared) apart from `placed`.
    static void expect_screen(bool cleared, const std::vector<Placed>& placed) {
        std::array<std::string, screen_rows> expected;
        expected.fill(std::string(screen_columns, ' '));
        if (!cleared) {
            expected[marker_row][marker_column] = marker;
        }
        for (const Placed& text : placed) {
            expected[text.row].replace(text.column, text.text.size(), text.text);
        }
        for (int row = 0; row < screen_rows; ++row) {
            EXPECT_EQ(host_screen_row(row), expected[row]) << "row " << row;
        }
    }
    static void expect_cursor(int row, int column) {
        EXPECT_EQ(host_screen().cursor_row, row);
        EXPECT_EQ(host_screen().cursor_column, column);
    }
};
