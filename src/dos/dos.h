// The platform seam: every DOS and BIOS service the program uses, in DOS's
// own terms. Two implementations stand behind it: src/dos/real/ (INT 21h and
// INT 10h on a real DOS) and host/dos/ (a small DOS of our own over POSIX).
// Each section below is implemented, in both trees, by the file of its name:
// console_services.cpp, drive_services.cpp, file_services.cpp,
// stamp_services.cpp, search_services.cpp, memory_services.cpp,
// process_services.cpp, break_services.cpp, video_services.cpp and
// far_memory.cpp.
#pragma once

#include "dos/layouts.h"

// Outcome of a DOS call that can fail: the carry flag, and AX (the error code
// when failed, otherwise the call's result: a handle, a count, a segment).
struct DosResult {
    bool failed;
    uint16_t value;
};

// Attribute masks and bits of create file and the directory search.
constexpr uint16_t attribute_normal = 0x00;
constexpr uint8_t attribute_read_only = 0x01;
constexpr uint8_t attribute_hidden = 0x02;
constexpr uint8_t attribute_system = 0x04;
constexpr uint8_t attribute_directory = 0x10;

// --- console_services: character output and keyboard input (INT 21h) ---

// 02h: one character to standard output.
void dos_put_char(char character);

// 0Ah: buffered keyboard input. DOS echoes and edits the line; the count of
// characters typed lands in the buffer, the text ends in CR, no LF is echoed.
void dos_buffered_input(KeyboardBuffer* buffer);

// Standard input, and the bits of a device information word that mark a
// character device (clear: the handle is a file, as redirected input is)
// and, for a device, NUL.
constexpr uint16_t handle_standard_input = 0;
constexpr uint16_t device_information_device = 0x80;
constexpr uint16_t device_information_null = 0x04;

// 4400h: the device information word of a handle; value = DX.
DosResult dos_device_information(uint16_t handle);

// --- drive_services: the default drive (INT 21h) ---

// 0Eh: select the default drive, 0 = A.
void dos_select_disk(uint8_t drive);

// --- file_services: files by handle (INT 21h, 3Ch to 41h and 4201h) ---

// Access codes of open file.
constexpr uint8_t access_read = 0;
constexpr uint8_t access_write = 1;

// Standard handles.
constexpr uint16_t handle_standard_output = 1;

// 3Ch, 3Dh, 3Eh: create (truncate), open and close a file.
DosResult dos_create_file(const char* path, uint16_t attributes);
DosResult dos_open_file(const char* path, uint8_t access);
DosResult dos_close_file(uint16_t handle);

// 3Fh / 40h: read or write `count` bytes between a file and the memory
// block at segment:0 (the copy buffer). value = bytes moved.
DosResult dos_read_file(uint16_t handle, uint16_t segment, uint16_t count);
DosResult dos_write_file(uint16_t handle, uint16_t segment, uint16_t count);

// 41h: delete a file.
DosResult dos_delete_file(const char* path);

// 3Fh into the program's own data: read `count` bytes from a handle into
// `buffer`. value = bytes read (0 at the end of a file).
DosResult dos_read_near(uint16_t handle, char* buffer, uint16_t count);

// 4201h: move a handle's file pointer by `distance` bytes (CX:DX, sign
// extended) from where it stands.
DosResult dos_move_pointer(uint16_t handle, int16_t distance);

// --- stamp_services: date and time of an open file (INT 21h, 5700h / 5701h) ---

DosResult dos_get_file_stamp(uint16_t handle, FileStamp* stamp);
DosResult dos_set_file_stamp(uint16_t handle, FileStamp stamp);

// --- search_services: the directory search (INT 21h) ---

// 1Ah / 2Fh: the disk transfer address that find first / next write into.
void dos_set_transfer_address(FindRecord* record);
FindRecord* dos_get_transfer_address();

// 4Eh / 4Fh: directory search; the record lands at the transfer address.
DosResult dos_find_first(const char* pattern, uint16_t attributes);
DosResult dos_find_next();

// --- memory_services: memory blocks (INT 21h, 48h to 4Ah) ---

// 48h: allocate paragraphs; value = segment. On error 8, `largest` receives
// the size of the largest free block (it is left alone otherwise).
DosResult dos_allocate_memory(uint16_t paragraphs, uint16_t* largest);
// 49h: release a block obtained from 48h.
DosResult dos_release_memory(uint16_t segment);
// 4Ah: resize a block (the program's own, at start-up).
DosResult dos_resize_memory(uint16_t segment, uint16_t paragraphs);

// --- process_services: child programs, the end, the process (INT 21h) ---

// 4B00h: load and execute (DOS's EXEC; the program's one wrapper named for
// its job rather than dos_...). Returns only once the caller's stack and data
// addressing are restored; when it succeeds the child has run to its end.
DosResult launch_program(const char* path, LaunchBlock* block);

// 4Ch: end the process.
[[noreturn]] void dos_terminate(uint8_t return_code);

// Ends the process as DOS ends it at a Ctrl-C on the keyboard: "^C" and
// CR LF on standard output, then the end, with return code 0 under DOS.
[[noreturn]] void dos_ctrl_c_exit();

// 4Dh: the last child's return code (low byte) and termination type (high).
uint16_t dos_child_return_code();

// Segment of the program segment prefix (the program's memory block).
uint16_t program_segment();
// The paragraph at which the program's stack begins.
uint16_t stack_segment();

// --- break_services: Ctrl-C, Ctrl-Break and critical errors (INT 23h, 24h) ---

// Puts in the program's INT 23h handler for the rest of the run (DOS puts
// back its own, kept in the PSP, when the program ends) through no DOS
// call, so that DOS cannot end the run on the way: from then on a Ctrl-C
// or Ctrl-Break is passed over (DOS goes on with the call it interrupted).
void pass_over_breaks();

// Installs the program's INT 24h handler for the rest of the run, as
// pass_over_breaks does its INT 23h one. DOS's critical-error question is
// asked as before: Retry retries, and any other answer (Abort, Ignore) is
// given to DOS as Fail, so the call fails and the program goes on. A
// program the flow starts meets DOS's own handling of both unless it puts
// in handlers of its own (COMMAND.COM does).
void guard_flow();

// --- video_services: BIOS video (INT 10h) ---

// 0Eh: teletype output on the active page. The page is read at the first
// output after a mode set and after each program run through
// launch_program, the two ways it changes under this program.
void bios_teletype(uint8_t character);
// 02h: cursor position on page 0, counted from 0.
void bios_set_cursor(uint8_t row, uint8_t column);
// 0Fh / 00h: current video mode, and set a mode (which clears the screen).
uint8_t bios_get_video_mode();
void bios_set_video_mode(uint8_t mode);

// --- far_memory: memory outside the program's segment ---

// One byte or word of memory outside the program's segment.
uint8_t far_read_byte(uint16_t segment, uint16_t offset);
uint16_t far_read_word(uint16_t segment, uint16_t offset);
// The far address of an object in the program's own data.
FarPointer near_to_far(const void* object);
