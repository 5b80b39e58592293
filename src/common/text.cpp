// String helpers over NUL-terminated 8-bit text, bounded copies included.
#include "common/text.h"

// Measures, compares, copies and joins NUL-terminated strings in buffers the caller owns. The
// bounded forms measure first, then leave the writing to text_copy, which checks no size.
// Appending looks for the destination's NUL, so that buffer must already hold a terminated string.
const char line_end[] = {character_line_feed, character_carriage_return, character_nul};

char upcase(char character) {
    return (character >= 'a' && character <= 'z') ? static_cast<char>(character - ('a' - 'A'))
                                                  : character;
}

char* text_copy(const char* source, char* destination) {
    while ((*destination++ = *source++) != character_nul) {
    }
    return destination;
}

void text_append(const char* source, char* destination) {
    text_copy(source, destination + text_length(destination));
}

bool text_equal_nocase(const char* a, const char* b) {
    for (;;) {
        const char left = upcase_next(&a);
        const char right = upcase_next(&b);
        if (left != right) {
            return false;
        }
        // Both characters are equal here, so a NUL on the left means both strings end.
        if (left == character_nul) {
            return true;
        }
    }
}

char upcase_next(const char** position) {
    return upcase(*(*position)++);
}

size_t count_to_cr(const char* text) {
    size_t count = 0;
    while (text[count] != character_nul && text[count] != character_carriage_return) {
        ++count;
    }
    return count;
}

size_t text_length(const char* text) {
    size_t length = 0;
    while (text[length] != character_nul) {
        ++length;
    }
    return length;
}

bool text_copy_bounded(const char* source, char* destination, size_t capacity) {
    // The NUL needs a byte too: with capacity 12, eleven characters fit and twelve are refused.
    if (text_length(source) >= capacity) {
        return false;
    }
    text_copy(source, destination);
    return true;
}

bool text_append_bounded(const char* source, char* destination, size_t capacity) {
    const size_t used = text_length(destination);
    // Without this test, capacity - used could wrap to a huge size_t and let the copy overrun.
    if (used >= capacity) {
        return false;
    }
    return text_copy_bounded(source, destination + used, capacity - used);
}

bool text_append_each(const char* const* pieces, char* destination, size_t capacity) {
    for (; *pieces != nullptr; ++pieces) {
        // Pieces appended before the one that fails stay in the destination.
        if (!text_append_bounded(*pieces, destination, capacity)) {
            return false;
        }
    }
    return true;
}
