// One file copied with its date and time through a buffer taken from DOS,
// the destination made, replaced or left as the mode says.
#include "files/copy.h"

#include "common/text.h"
#include "dos/dos.h"
#include "files/dos_error.h"

namespace {

// 0FFFh paragraphs: 65,520 bytes, the most a 16-bit count can move at once.
constexpr uint16_t buffer_paragraphs = 0x0FFF;
constexpr uint16_t paragraph_bytes = 16;
constexpr char console_name[] = "CON";

struct CopyBuffer {
    uint16_t segment;
    uint16_t bytes;
};

// Takes the copy buffer: 0FFFh paragraphs, else the largest free block.
// A refusal, or a largest block of nothing, is reported and gives no buffer.
bool obtain_buffer(CopyBuffer* buffer) {
    uint16_t paragraphs = buffer_paragraphs;
    uint16_t largest = 0;
    DosResult block = dos_allocate_memory(paragraphs, &largest);
    if (block.failed && block.value == dos_error::insufficient_memory) {
        // A block of 0 paragraphs could copy nothing: give up before any
        // destination is cut.
        if (largest == 0) {
            report_dos_error(dos_error::insufficient_memory);
            return false;
        }
        // Never more than 0FFFh: a byte count of 1000h paragraphs or more
        // would wrap in 16 bits, down to nothing for 1000h.
        paragraphs = largest < buffer_paragraphs ? largest : buffer_paragraphs;
        block = dos_allocate_memory(paragraphs, &largest);
    }
    if (block.failed) {
        report_dos_error(block.value);
        return false;
    }
    buffer->segment = block.value;
    buffer->bytes = static_cast<uint16_t>(paragraphs * paragraph_bytes);
    return true;
}

bool is_console(const char* destination) {
    const char* expected = console_name;
    while (*destination == *expected && *expected != character_nul) {
        ++destination;
        ++expected;
    }
    return *destination == *expected;
}

bool is_newer(FileStamp source, FileStamp destination) {
    return source.date > destination.date ||
           (source.date == destination.date && source.time > destination.time);
}

// Opens the destination for the copy, truncated to length 0: it is opened,
// or created when it cannot be, then closed and created anew. False when it
// can be neither opened nor created, or when IfNewer finds it up to date. A
// file this call created and then could not create anew is removed again.
bool open_destination(const char* destination, uint16_t source, CopyMode mode, uint16_t* handle) {
    DosResult opened = dos_open_file(destination, access_write);
    const bool existed = !opened.failed;
    if (!existed) {
        opened = dos_create_file(destination, attribute_normal);
        if (opened.failed) {
            return false;
        }
    } else if (mode == CopyMode::IfNewer) {
        FileStamp source_stamp;
        FileStamp destination_stamp;
        const bool newer = !dos_get_file_stamp(source, &source_stamp).failed &&
                           !dos_get_file_stamp(opened.value, &destination_stamp).failed &&
                           is_newer(source_stamp, destination_stamp);
        if (!newer) {
            dos_close_file(opened.value);
            return false;
        }
    }
    dos_close_file(opened.value);
    opened = dos_create_file(destination, attribute_normal);
    if (opened.failed && !existed) {
        dos_delete_file(destination);
    }
    *handle = opened.value;
    return !opened.failed;
}

// Reads and writes until the source ends; false when a read or a write
// fails or a write stores fewer bytes than it was given.
bool copy_bytes(uint16_t source, uint16_t destination, CopyBuffer buffer) {
    for (;;) {
        const DosResult read = dos_read_file(source, buffer.segment, buffer.bytes);
        if (read.failed) {
            return false;
        }
        if (read.value == 0) {
            return true;
        }
        const DosResult written = dos_write_file(destination, buffer.segment, read.value);
        if (written.failed || written.value != read.value) {
            return false;
        }
    }
}

}  // namespace

bool copy_file(const char* source, const char* destination, CopyMode mode) {
    CopyBuffer buffer;
    if (!obtain_buffer(&buffer)) {
        return false;
    }
    bool completed = false;
    const DosResult source_file = dos_open_file(source, access_read);
    if (!source_file.failed) {
        const uint16_t source_handle = source_file.value;
        const bool to_console = is_console(destination);
        uint16_t destination_handle = handle_standard_output;
        if (to_console || open_destination(destination, source_handle, mode, &destination_handle)) {
            completed = copy_bytes(source_handle, destination_handle, buffer);
            if (!to_console) {
                FileStamp stamp;
                if (completed && !dos_get_file_stamp(source_handle, &stamp).failed) {
                    dos_set_file_stamp(destination_handle, stamp);
                }
                // Only a close that succeeded has put the copy in place (on
                // DOS it writes the directory entry).
                const bool closed = !dos_close_file(destination_handle).failed;
                completed = completed && closed;
                // An incomplete copy would pass for a faithful one: remove it.
                if (!completed) {
                    dos_delete_file(destination);
                }
            }
        }
        dos_close_file(source_handle);
    }
    const DosResult released = dos_release_memory(buffer.segment);
    if (released.failed) {
        report_dos_error(released.value);
    }
    return completed;
}
