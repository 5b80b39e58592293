// Controls of the host platform, for host/main.cpp and for the tests. The
// program itself never sees these: it only calls the seam in src/dos/dos.h.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// --- Start-up ---

// Sets up the platform for one run: the memory arena with the program's
// block and PSP, the DOS environment from the host's (PATH in DOS form,
// COMSPEC defaulting to Z:\COMMAND.COM), the screen model, and the keyboard
// (the terminal, or standard input when it is not one). `drive_z` is the
// host folder of the platform's own programs.
void host_initialize(char** host_environment, const std::string& drive_z);

// Replaces the DOS environment with these "NAME=value" entries, in order,
// leaving out any that would take it past DOS's 32 KiB. Like
// host_set_arena_paragraphs, it lays the arena out afresh (blocks obtained
// before are gone): call both before the program runs.
void host_set_environment(const std::vector<std::string>& entries);

// --- Keyboard and screen ---

// Keys come from these bytes instead of the terminal or standard input; at
// their end the run ends as Ctrl-C would.
void host_set_keyboard_input(const std::string& bytes);

// The exit code of a run ended by Ctrl-C or by the end of the keyboard input:
// 128 + SIGINT, what a shell reports for a command stopped by Ctrl-C, so that
// a caller never takes an interrupted run for a completed one.
constexpr uint8_t host_break_return_code = 130;

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

struct ScreenModel {
    uint8_t cells[screen_rows][screen_columns];  // PC character set
    uint8_t cursor_row;                          // from 0
    uint8_t cursor_column;                       // from 0
    uint8_t mode;                                // BIOS video mode
    uint8_t active_page;
    int bells;  // bell characters received
};

// The screen model, as the BIOS services and DOS output left it.
const ScreenModel& host_screen();
// A blank 80 x 25 screen, cursor at the top left, mode 3.
void host_reset_screen();
// Shows the model in the terminal and keeps it up to date (off in tests).
void host_set_terminal_display(bool on);
// One row (0-based) as 80 bytes of the PC character set.
std::string host_screen_row(int row);

// --- Memory ---

// Size of conventional memory in paragraphs (from the arena's start).
void host_set_arena_paragraphs(uint32_t paragraphs);
// The size the program's own block has now, in paragraphs.
uint16_t host_program_block_paragraphs();
// The largest free block now, in paragraphs.
uint16_t host_largest_free_block();

// --- Faults, for tests ---

enum class HostCall {
    Create,
    Open,
    Close,
    Read,
    Write,
    Delete,
    Allocate,
    Release,
    Resize,
    GetStamp,
    SetStamp,
    FindFirst,
    FindNext,
    Launch,
};

// The `occurrence`-th call (from 1, counted from now) of `call` fails with
// DOS error `code`. For Write, code 0 instead stores fewer bytes than asked
// (half of them) without failing, as a full disk does.
void host_fail_call(HostCall call, int occurrence, uint16_t code);
// Calls of `call` made since the last host_clear_faults.
int host_call_count(HostCall call);
void host_clear_faults();

// --- Programs ---

// A launch seen by the platform: the DOS path asked for, the tail text (after
// the length byte, up to the CR), and the two FCBs as 37 bytes each.
struct HostLaunch {
    std::string path;
    uint8_t tail_length;
    std::string tail;
    std::string first_fcb;
    std::string second_fcb;
};

// When set, load and execute is answered by this hook instead of starting a
// child: it returns the DOS error code to fail with, or 0 for "started and
// ended" (with `return_code` as the child's return code word).
using HostLaunchHook = uint16_t (*)(const HostLaunch& launch, uint16_t* return_code);
void host_set_launch_hook(HostLaunchHook hook);

// --- Ending ---

// Called by terminate; by default it restores the terminal and exits the
// process with the return code. Tests may set a hook that records the code
// and leaves by other means (it must not return).
using HostTerminateHook = void (*)(uint8_t return_code);
void host_set_terminate_hook(HostTerminateHook hook);
