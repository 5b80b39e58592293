// The bytes a terminal sends for the keys typed, decoded into the keys of a
// PC keyboard as DOS's line input reads them: a plain key as its byte, an
// extended key as 00h followed by its scan code.
#pragma once

#include <functional>

// What a byte source gives instead of a byte.
constexpr int key_byte_end = -1;      // the input ended
constexpr int key_byte_timeout = -2;  // no byte came within the wait

// PC scan codes of the extended keys the decoder gives.
constexpr int scan_code_ctrl_at = 0x03;  // Ctrl-@ (Ctrl-2, Ctrl-Space): ASCII 00h
constexpr int scan_code_left = 0x4B;     // cursor left

// How long the rest of a key's sequence may take after its ESC, and each
// byte of it after the one before.
constexpr int key_sequence_wait_ms = 30;

class KeyDecoder {
  public:
    // `read(wait_ms)` gives the next byte (0 to 255), waiting at most
    // `wait_ms` milliseconds (-1: as long as it takes), or key_byte_timeout
    // or key_byte_end.
    using ReadByte = std::function<int(int wait_ms)>;
    explicit KeyDecoder(ReadByte read) : read_(std::move(read)) {}

    // The next key byte; false at the end of the input (bytes of a broken
    // sequence read before the end still come first).
    //  - ESC alone (nothing within key_sequence_wait_ms): ESC.
    //  - ESC [ and ESC O (CSI, SS3): parameter bytes 30h-3Fh, intermediate
    //    bytes 20h-2Fh, one final byte 40h-7Eh. Cursor left gives the
    //    extended key 00h 4Bh; every other complete sequence is dropped
    //    whole. A sequence broken by another byte or by the wait gives its
    //    bytes as typed keys (ESC, "[", ...), then the byte that broke it.
    //  - ESC and another byte: ESC, then that byte as a key of its own.
    //  - NUL (Ctrl-@, Ctrl-Space): the extended key 00h 03h, as on a PC.
    bool next(int* key);

  private:
    void push(int byte);
    // Bytes read that make no key come as typed keys, then the byte that
    // broke them off (unless the read gave none).
    void give_back(const int* bytes, int length, int breaker);
    // Reads the rest of a sequence after ESC and its introducer.
    void decode_sequence(int introducer);
    void decode_escape();

    ReadByte read_;
    static constexpr int capacity = 64;
    int pending_[capacity];
    int first_ = 0, count_ = 0;
    int held_ = -1;  // a byte read that ended a sequence, decoded next
};
