// SEAMTEST: exercises every service of the real DOS layer under DOS and
// writes one line per check ("<name> ok", or "<name> FAIL <value>") to the
// file named in its command tail; the file is closed after each line, so a
// hang or crash still shows how far it came. Run with keys "hello\r" and
// "abc\r" on standard input, from a folder it may write in.
// SEAMTEST CHILD: fills its BSS with a pattern and ends with return code 7.
// SEAMTEST FRESH: return code 0 when its BSS is all zero, 1 otherwise.
// SEAMTEST STAMP <file> <log>: writes to <log> the date and time of <file>
// as dos_get_file_stamp reads them, "<date> <time>" in four hex digits
// each; return code 0, or 1 when the file cannot be opened or read.
// The checks launch CHILD and then FRESH, which DOS loads at the same place:
// FRESH finds CHILD's pattern unless the start-up code clears the BSS.
#include "dos/dos.h"
#include "dos/entry.h"
#include "support/output.h"
#include "support/tail.h"

extern "C" {
void* memcpy(void* destination, const void* source, size_t count);
void* memmove(void* destination, const void* source, size_t count);
void* memset(void* destination, int value, size_t count);
int memcmp(const void* a, const void* b, size_t count);
}

namespace {

constexpr uint16_t child_return_code = 7;
constexpr uint8_t leftover = 0xA5;
constexpr uint16_t file_bytes = 300;
constexpr uint16_t video_segment = 0xB800;
constexpr uint16_t bios_data_segment = 0x40;
constexpr uint16_t cursor_page_0 = 0x50;

uint8_t scratch[1024];
alignas(16) char file_data[512];
alignas(16) char read_back[512];
FindRecord record;
KeyboardBuffer keys;
Fcb first_fcb, second_fcb;
char child_tail[] = "\x06 CHILD\r";
char fresh_tail[] = "\x06 FRESH\r";
LaunchBlock block;

bool all_passed = true;
const char* log_path;

void check(const char* name, bool passed, uint32_t value = 0) {
    output_text(name);
    if (passed) {
        output_text(" ok");
    } else {
        all_passed = false;
        output_text(" FAIL ");
        output_hex(value, 8);
    }
    output_line_end();
    output_close();
    output_open(log_path, true);
}

uint16_t paragraph_of(const void* object) {
    const FarPointer address = near_to_far(object);
    return static_cast<uint16_t>(address.segment + address.offset / 16);
}

bool text_is(const char* a, const char* b) {
    while (*a == *b && *a != 0) {
        ++a, ++b;
    }
    return *a == *b;
}

bool bss_is_clear() {
    bool cleared = true;
    for (uint8_t byte : scratch) {
        cleared = cleared && byte == 0;
    }
    return cleared;
}

void check_start_up() {
    volatile uint8_t local = 1;
    const uint16_t local_paragraph = paragraph_of(const_cast<uint8_t*>(&local));
    check(
        "stack_in_place",
        local_paragraph >= stack_segment() && local_paragraph < stack_segment() + stack_paragraphs,
        local_paragraph);
    check("near_to_far_segment",
          near_to_far(const_cast<uint8_t*>(&local)).segment == program_segment());
}

void check_memory_functions() {
    char text[16] = "abcdefghij";
    memmove(text + 2, text, 5);
    bool passed = memcmp(text, "ababcdehij", 10) == 0;
    memmove(text, text + 2, 5);
    passed = passed && memcmp(text, "abcdedehij", 10) == 0;
    memset(text, 'x', 3);
    memcpy(text + 5, "12", 2);
    passed = passed && memcmp(text, "xxxde12hij", 10) == 0 && memcmp("a", "b", 1) < 0;
    check("memory_functions", passed);
}

void check_environment() {
    const uint16_t environment = far_read_word(program_segment(), psp_environment_offset);
    bool found = false;
    for (uint16_t offset = 0; environment != 0 && far_read_byte(environment, offset) != 0;) {
        const char* name = "COMSPEC=";
        uint16_t i = 0;
        while (name[i] != 0 && far_read_byte(environment, offset + i) == name[i]) {
            ++i;
        }
        found = found || name[i] == 0;
        while (far_read_byte(environment, offset) != 0) {
            ++offset;
        }
        ++offset;
    }
    check("environment", found, environment);
}

// Writes a file from the program's segment, reads it back into a block of
// its own and compares through far reads; the date and time survive.
void check_files_and_memory() {
    DosResult result = dos_resize_memory(
        program_segment(),
        static_cast<uint16_t>(stack_segment() - program_segment() + stack_paragraphs));
    check("resize", !result.failed, result.value);
    uint16_t largest = 0;
    result = dos_allocate_memory(0xFFFF, &largest);
    check("allocate_too_much",
          result.failed && result.value == dos_error::insufficient_memory && largest > 0x1000,
          static_cast<uint32_t>(result.value) << 16 | largest);
    const DosResult block_result = dos_allocate_memory(0x40, &largest);
    check("allocate", !block_result.failed, block_result.value);
    const uint16_t block_segment = block_result.value;

    for (uint16_t i = 0; i < file_bytes; ++i) {
        file_data[i] = static_cast<char>(i * 7);
    }
    const FileStamp stamp = {0xBF7D, 0x2B9F};  // 23:59:58 on 31 December 2001
    result = dos_create_file("T1.TMP", attribute_normal);
    const uint16_t handle = result.value;
    check("create", !result.failed, result.value);
    result = dos_write_file(handle, paragraph_of(file_data), file_bytes);
    check("write", !result.failed && result.value == file_bytes, result.value);
    result = dos_set_file_stamp(handle, stamp);
    check("set_stamp", !result.failed, result.value);
    check("close", !dos_close_file(handle).failed);

    result = dos_open_file("T1.TMP", access_read);
    check("open", !result.failed, result.value);
    const uint16_t reader = result.value;
    result = dos_read_file(reader, block_segment, 512);
    check("read", !result.failed && result.value == file_bytes, result.value);
    bool same = true;
    for (uint16_t i = 0; i < file_bytes; ++i) {
        same = same && far_read_byte(block_segment, i) == static_cast<uint8_t>(file_data[i]);
    }
    check("read_into_block", same);
    result = dos_read_file(reader, paragraph_of(read_back), 512);
    check("read_at_end", !result.failed && result.value == 0, result.value);
    // Two bytes back from the end, read into the program's own data: the
    // file's last two, and the new position in AX.
    result = dos_move_pointer(reader, -2);
    check("move_pointer", !result.failed && result.value == file_bytes - 2, result.value);
    char last_two[2] = {0, 0};
    result = dos_read_near(reader, last_two, 2);
    check("read_near",
          !result.failed && result.value == 2 && last_two[0] == file_data[file_bytes - 2] &&
              last_two[1] == file_data[file_bytes - 1],
          result.value);
    // DOSBox 0.74 answers 5701h with success and changes nothing, so the
    // stamp read back is either the one set or the time of the writing: a
    // valid date and time either way, which CX and DX swapped would not be.
    FileStamp read_stamp = {0, 0};
    result = dos_get_file_stamp(reader, &read_stamp);
    const uint16_t month = read_stamp.date >> 5 & 0xF, day = read_stamp.date & 0x1F;
    const uint16_t hour = read_stamp.time >> 11, minute = read_stamp.time >> 5 & 0x3F;
    check("get_stamp",
          !result.failed && month >= 1 && month <= 12 && day >= 1 && hour < 24 && minute < 60 &&
              (read_stamp.date >> 9) >= 20,
          static_cast<uint32_t>(read_stamp.date) << 16 | read_stamp.time);
    output_text(read_stamp.date == stamp.date && read_stamp.time == stamp.time ? "stamp_kept yes"
                                                                               : "stamp_kept no");
    output_line_end();
    dos_close_file(reader);

    check("far_read_word", far_read_word(block_segment, 2) ==
                               static_cast<uint16_t>(static_cast<uint8_t>(file_data[3]) << 8 |
                                                     static_cast<uint8_t>(file_data[2])));
    result = dos_release_memory(block_segment);
    check("release", !result.failed, result.value);
    // A paragraph inside the program is no block: its "MCB" is the PSP.
    result = dos_release_memory(static_cast<uint16_t>(program_segment() + 1));
    check("release_no_block", result.failed && result.value == dos_error::invalid_memory_block,
          result.value);

    result = dos_delete_file("T1.TMP");
    check("delete", !result.failed, result.value);
    result = dos_open_file("T1.TMP", access_read);
    check("open_missing", result.failed && result.value == dos_error::file_not_found, result.value);
}

void check_search() {
    dos_close_file(dos_create_file("A.TMP", attribute_normal).value);
    dos_close_file(dos_create_file("B.TMP", attribute_normal).value);
    dos_set_transfer_address(&record);
    check("transfer_address", dos_get_transfer_address() == &record);
    DosResult result = dos_find_first("*.TMP", attribute_normal);
    bool a = false, b = false;
    int found = 0;
    while (!result.failed && found < 4) {
        ++found;
        a = a || text_is(record.name, "A.TMP");
        b = b || text_is(record.name, "B.TMP");
        result = dos_find_next();
    }
    check("find", found == 2 && a && b, found);
    dos_delete_file("A.TMP");
    dos_delete_file("B.TMP");
    check("find_none", dos_find_first("*.TMP", attribute_normal).failed);
}

// The launch must come back with the stack, DS and ES of the caller: the
// locals, the statics and the string instructions all still work after it.
void check_launch() {
    const uint16_t environment = far_read_word(program_segment(), psp_environment_offset);
    memset(first_fcb.name, ' ', fcb_name_size + fcb_extension_size);
    memset(second_fcb.name, ' ', fcb_name_size + fcb_extension_size);
    block.environment = environment;
    block.command_tail = near_to_far(child_tail);
    block.first_fcb = near_to_far(&first_fcb);
    block.second_fcb = near_to_far(&second_fcb);
    volatile uint32_t sentinel = 0x12345678;
    DosResult result = launch_program("C:\\BIN\\SEAMTEST.COM", &block);
    check("launch", !result.failed, result.value);
    check("launch_keeps_stack", sentinel == 0x12345678 && block.environment == environment);
    // Whether DOS put back the transfer address the program had selected
    // (its own business, not the layer's): written as a note.
    output_text(dos_get_transfer_address() == &record ? "dta_after_launch kept"
                                                      : "dta_after_launch changed");
    output_line_end();
    char copy[4] = {0, 0, 0, 0};
    memcpy(copy, "abc", 3);
    check("launch_keeps_segments",
          memcmp(copy, "abc", 4) == 0 && near_to_far(copy).segment == program_segment());
    const uint16_t code = dos_child_return_code();
    check("child_return_code", code == child_return_code, code);
    block.command_tail = near_to_far(fresh_tail);
    result = launch_program("C:\\BIN\\SEAMTEST.COM", &block);
    const uint16_t fresh_code = dos_child_return_code();
    check("bss_cleared", !result.failed && fresh_code == 0, fresh_code);
    result = launch_program("C:\\NOPE.COM", &block);
    check("launch_missing", result.failed && result.value == dos_error::file_not_found,
          result.value);
}

void check_video() {
    bios_set_video_mode(3);
    check("video_mode", bios_get_video_mode() == 3, bios_get_video_mode());
    bios_teletype('A');
    bios_teletype('B');
    check("teletype",
          far_read_byte(video_segment, 0) == 'A' && far_read_byte(video_segment, 2) == 'B' &&
              far_read_word(bios_data_segment, cursor_page_0) == 0x0002,
          far_read_word(bios_data_segment, cursor_page_0));
    bios_set_cursor(5, 10);
    check("set_cursor", far_read_word(bios_data_segment, cursor_page_0) == 0x050A,
          far_read_word(bios_data_segment, cursor_page_0));
    bios_teletype('C');
    dos_put_char('D');
    check("output_at_cursor", far_read_byte(video_segment, (5 * 80 + 10) * 2) == 'C' &&
                                  far_read_byte(video_segment, (5 * 80 + 11) * 2) == 'D');
}

// The second line fills the buffer: maximum - 1 characters and the CR.
// (A longer line cannot be tried: DOSBox 0.74 never ends such a line when
// the input is redirected.)
void check_keyboard() {
    keys.maximum = 10;
    keys.count = 0;
    dos_buffered_input(&keys);
    check("buffered_input", keys.count == 5 && memcmp(keys.text, "hello\r", 6) == 0, keys.count);
    keys.maximum = 4;
    keys.count = 0;
    dos_buffered_input(&keys);
    check("buffered_input_full", keys.count == 3 && memcmp(keys.text, "abc\r", 4) == 0, keys.count);
}

bool starts_with(const char* text, const char* start) {
    while (*start != 0 && *text == *start) {
        ++text, ++start;
    }
    return *start == 0;
}

// STAMP mode: the words after "STAMP " are the file and the log.
[[noreturn]] void report_stamp(const char* words) {
    static char file[128];
    static char log[128];
    if (!next_word(&words, file, sizeof file) || !next_word(&words, log, sizeof log)) {
        dos_terminate(1);
    }
    const DosResult opened = dos_open_file(file, access_read);
    FileStamp stamp = {0, 0};
    const bool read = !opened.failed && !dos_get_file_stamp(opened.value, &stamp).failed;
    if (!opened.failed) {
        dos_close_file(opened.value);
    }
    if (!read || !output_open(log, false)) {
        dos_terminate(1);
    }
    output_hex(stamp.date, 4);
    output_text(" ");
    output_hex(stamp.time, 4);
    output_line_end();
    dos_terminate(output_close() ? 0 : 1);
}

}  // namespace

void program_entry() {
    log_path = command_tail_text();
    if (starts_with(log_path, "STAMP ")) {
        report_stamp(log_path + 6);
    }
    if (text_is(log_path, "CHILD")) {
        memset(scratch, leftover, sizeof scratch);
        dos_terminate(child_return_code);
    }
    if (text_is(log_path, "FRESH")) {
        dos_terminate(bss_is_clear() ? 0 : 1);
    }
    if (!output_open(log_path, false)) {
        dos_terminate(1);
    }
    check_start_up();
    check_memory_functions();
    check_environment();
    check_files_and_memory();
    check_search();
    check_launch();
    check_video();
    check_keyboard();
    dos_select_disk(2);
    check("all", all_passed);
    dos_terminate(output_close() ? 0 : 1);
}
