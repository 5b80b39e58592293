// The terminal's key sequences decoded into PC keys (key_decoder.h).
#include "host/terminal/key_decoder.h"

namespace {

constexpr int key_escape = 27;
constexpr int longest_sequence = 16;  // bytes, ESC included; longer is no key

bool parameter_byte(int byte) {
    return byte >= 0x30 && byte <= 0x3F;
}

bool intermediate_byte(int byte) {
    return byte >= 0x20 && byte <= 0x2F;
}

bool final_byte(int byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

bool read_failed(int byte) {
    return byte == key_byte_timeout || byte == key_byte_end;
}

}  // namespace

void KeyDecoder::push(int byte) {
    if (count_ < capacity) {
        pending_[count_++] = byte;
    }
}

void KeyDecoder::give_back(const int* bytes, int length, int breaker) {
    for (int i = 0; i < length; ++i) {
        push(bytes[i]);
    }
    if (!read_failed(breaker)) {
        held_ = breaker;
    }
}

bool KeyDecoder::next(int* key) {
    for (;;) {
        if (first_ < count_) {
            *key = pending_[first_++];
            if (first_ == count_) {
                first_ = count_ = 0;
            }
            return true;
        }
        int byte = held_;
        held_ = -1;
        if (byte < 0) {
            byte = read_(-1);
        }
        if (byte == key_byte_end) {
            return false;
        }
        if (byte == key_byte_timeout) {
            continue;
        }
        if (byte == 0) {
            push(0);
            push(scan_code_ctrl_at);
        } else if (byte == key_escape) {
            decode_escape();
        } else {
            *key = byte;
            return true;
        }
    }
}

void KeyDecoder::decode_escape() {
    const int byte = read_(key_sequence_wait_ms);
    if (byte == '[' || byte == 'O') {
        decode_sequence(byte);
        return;
    }
    // ESC alone; a byte after it is a key of its own (Alt and a key comes
    // the same way, and cancels the line: better than losing a cancel typed
    // just before a key).
    const int escape[] = {key_escape};
    give_back(escape, 1, byte);
}

void KeyDecoder::decode_sequence(int introducer) {
    int bytes[longest_sequence] = {key_escape, introducer};
    int length = 2;
    bool intermediates = false;
    for (;;) {
        const int byte = read_(key_sequence_wait_ms);
        if (final_byte(byte)) {
            if (introducer == '[' && byte == '[' && length == 2) {
                // The Linux console's function keys: ESC [ [ and one letter.
                bytes[length++] = byte;
                const int letter = read_(key_sequence_wait_ms);
                if (final_byte(letter)) {
                    return;
                }
                give_back(bytes, length, letter);
                return;
            }
            if (byte == 'D' && length == 2) {
                push(0);
                push(scan_code_left);
            }
            return;  // a key DOS's line input has no use for: dropped whole
        }
        const bool parameter = parameter_byte(byte) && !intermediates;
        if ((parameter || intermediate_byte(byte)) && length < longest_sequence) {
            intermediates = intermediates || !parameter;
            bytes[length++] = byte;
            continue;
        }
        // Not a sequence after all: what was read comes as typed keys.
        give_back(bytes, length, byte);
        return;
    }
}
