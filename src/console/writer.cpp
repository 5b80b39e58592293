// The console writer: text through DOS, or in Bios mode the clear-screen
// and cursor sequences carried out through BIOS video.
#include "console/writer.h"

#include "common/text.h"
#include "console/decimal.h"
#include "dos/dos.h"

namespace {

constexpr char backslash = '\\';
constexpr char hash = '#';
constexpr char introducer = '[';
constexpr char separator = ';';
constexpr char final_clear = 'J';
constexpr char final_cursor = 'H';
constexpr uint16_t clear_whole_screen = 2;
// Bit 7 of the mode that BIOS function 0Fh reports is the "keep the screen"
// flag of the last mode set; setting the mode again without it clears.
constexpr uint8_t video_mode_mask = 0x7F;
// Text modes 0 and 1 have 40 columns, where the screens' lines would wrap
// into each other; 2 and 3 are the same modes with 80.
constexpr uint8_t first_80_column_mode = 2;

constexpr int parameter_count = 2;

OutputMode output_mode = OutputMode::Bios;
OutputMode saved_output_mode;
// Row and column of the sequence being read; reset at each sequence.
uint16_t sequence_parameters[parameter_count];

bool in_bios_mode() {
    return output_mode == OutputMode::Bios;
}

void write_character(char character) {
    if (in_bios_mode()) {
        bios_teletype(static_cast<uint8_t>(character));
    } else {
        dos_put_char(character);
    }
}

// Carries out the control sequence whose parameters start at `position`.
// Returns where the text goes on: after a final character that was carried
// out, or at the final character when the sequence is dropped.
const char* run_sequence(const char* position) {
    sequence_parameters[0] = 1;
    sequence_parameters[1] = 1;
    int next = 0;
    while (is_decimal_digit(*position)) {
        const uint16_t value = parse_small(&position);
        // Numbers past the second are read and ignored.
        if (next < parameter_count) {
            sequence_parameters[next++] = value;
        }
        if (*position != separator) {
            break;
        }
        ++position;
    }
    const char final = *position;
    if (final == final_clear && sequence_parameters[0] == clear_whole_screen) {
        uint8_t mode = bios_get_video_mode() & video_mode_mask;
        if (mode < first_80_column_mode) {
            mode |= first_80_column_mode;
        }
        bios_set_video_mode(mode);
    } else if (final == final_cursor) {
        bios_set_cursor(static_cast<uint8_t>(sequence_parameters[0] - 1),
                        static_cast<uint8_t>(sequence_parameters[1] - 1));
    } else {
        return position;
    }
    return position + 1;
}

}  // namespace

const char clear_screen[] = {character_escape, '[', '2', 'J', character_nul};

void put_text(const char* text) {
    for (;;) {
        const char character = *text;
        if (character == character_nul) {
            return;
        }
        if (character == backslash && text[1] == backslash && is_decimal_digit(text[2])) {
            // A character given by its code, written as it is: an ESC made
            // this way begins no sequence.
            text += 2;
            write_character(static_cast<char>(parse_small(&text)));
            continue;
        }
        if (in_bios_mode()) {
            if (character == character_escape && text[1] == introducer) {
                text = run_sequence(text + 2);
                continue;
            }
            if (character == backslash && text[1] == hash && text[2] == introducer) {
                text = run_sequence(text + 3);
                continue;
            }
        } else if (character == backslash && text[1] == hash) {
            write_character(character_escape);
            text += 2;
            continue;
        }
        write_character(character);
        ++text;
    }
}

void set_output_mode(OutputMode mode) {
    output_mode = mode;
}

void save_output_mode() {
    saved_output_mode = output_mode;
}

void restore_output_mode() {
    output_mode = saved_output_mode;
}
