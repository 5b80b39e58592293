/*
 * Copies the command tail from the program segment into a static buffer, trimmed of blanks, and
 * cuts such text into words, one for each call.
 */
#include "support/tail.h"

#include "dos/dos.h"

namespace {

constexpr uint16_t tail_offset = 0x80;  // length byte, then the text and CR
char tail_text[tail_area_size + 1];

}  // namespace

const char* command_tail_text() {
    const uint16_t psp = program_segment();
    uint16_t length = 0;
    for (uint16_t i = 1; i <= tail_area_size; ++i) {
        const char character = static_cast<char>(far_read_byte(psp, tail_offset + i));
        if (character == '\r') {
            break;
        }
        // Blanks are dropped only while nothing is stored yet; later ones stay, as they part the
        // words.
        if (length != 0 || (character != ' ' && character != '\t')) {
            tail_text[length++] = character;
        }
    }
    while (length != 0 && (tail_text[length - 1] == ' ' || tail_text[length - 1] == '\t')) {
        --length;
    }
    tail_text[length] = 0;
    return tail_text;
}

bool next_word(const char** text, char* word, size_t capacity) {
    const char* position = *text;
    while (*position == ' ') {
        ++position;
    }
    size_t length = 0;
    while (*position != 0 && *position != ' ') {
        // Room is kept for the NUL: with a capacity of 4, a fourth character fails the call and
        // leaves *text unmoved.
        if (length + 1 >= capacity) {
            return false;
        }
        word[length++] = *position++;
    }
    word[length] = 0;
    *text = position;
    return length != 0;
}
