/*
 * Gathers bytes in one static 512-byte buffer and hands it to DOS a block at a time; text,
 * hexadecimal and escaped output end in output_bytes. A failed or short write does not stop the
 * caller: it is remembered and shows only in what output_close returns. Buffer, handle and failure
 * flag are shared, so one file can be open at a time.
 */
#include "support/output.h"

#include "dos/dos.h"
#include "support/test_services.h"

namespace {

constexpr size_t buffer_size = 512;
constexpr char hex_digits[] = "0123456789ABCDEF";

// Written to the file from segment:0, so it starts on a paragraph.
alignas(16) char buffer[buffer_size];
size_t buffered;
uint16_t handle;
bool failed;

void flush() {
    if (buffered == 0) {
        return;
    }
    const FarPointer address = near_to_far(buffer);
    // The write takes a segment alone, so the aligned offset is folded into it: 1234:0050 becomes
    // 1239:0000.
    const uint16_t segment = static_cast<uint16_t>(address.segment + address.offset / 16);
    const DosResult result = dos_write_file(handle, segment, static_cast<uint16_t>(buffered));
    failed = failed || result.failed || result.value != buffered;
    buffered = 0;
}

}  // namespace

bool output_open(const char* path, bool append) {
    buffered = 0;
    failed = false;
    // Without `append`, a made-up failure leads straight to the create, which truncates.
    DosResult result = append ? dos_open_file(path, access_write) : DosResult{true, 0};
    if (result.failed) {
        result = dos_create_file(path, attribute_normal);
    } else {
        dos_seek_to_end(result.value);
    }
    handle = result.value;
    return !result.failed;
}

void output_bytes(const char* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (buffered == buffer_size) {
            flush();
        }
        buffer[buffered++] = data[i];
    }
}

void output_text(const char* text) {
    while (*text != 0) {
        output_bytes(text++, 1);
    }
}

void output_hex(uint32_t value, int digits) {
    while (digits-- > 0) {
        output_bytes(&hex_digits[(value >> (4 * digits)) & 0xF], 1);
    }
}

void output_escaped(uint8_t byte) {
    if (byte > ' ' && byte <= '~' && byte != '%') {
        output_bytes(reinterpret_cast<const char*>(&byte), 1);
        return;
    }
    output_text("%");
    output_hex(byte, 2);
}

void output_escaped_text(const char* text) {
    while (*text != 0) {
        output_escaped(static_cast<uint8_t>(*text++));
    }
}

void output_line_end() {
    output_text("\r\n");
}

bool output_close() {
    flush();
    const bool closed = !dos_close_file(handle).failed;
    return closed && !failed;
}
