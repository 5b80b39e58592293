// The controls of the host DOS, its one public header: for host/main.cpp, the
// terminal front end and the tests. The program itself never sees these: it
// only calls the seam in src/dos/dos.h, which host/dos/ implements.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// --- Start-up ---

// In fresh_run.cpp:
// Sets up the platform for one run: the memory arena with the program's
// block and PSP, the DOS environment from the host's (PATH in DOS form,
// COMSPEC defaulting to Z:\COMMAND.COM), the screen model, the drives and
// files (host_reset_files), and the keyboard (standard input). `drive_z` is
// the host folder of the platform's own programs.
void host_initialize(char** host_environment, const std::string& drive_z);

// What the DOS build's start-up code does before program_entry: when the
// program's block is smaller than the least it runs in
// (host_least_block_paragraphs), "*** ERROR ***  Insufficient memory" and
// the line end go through DOS output and the run ends with return code 0.
void host_check_program_block();

// In environment_block.cpp:
// Replaces the DOS environment with these "NAME=value" entries, in order,
// leaving out any that would take it past DOS's 32 KiB. Like
// host_set_arena_paragraphs, it lays the arena out afresh (blocks obtained
// before are gone): call both before the program runs.
void host_set_environment(const std::vector<std::string>& entries);

// In fresh_run.cpp:
// Back to the state of a fresh run: default drive C:, handles 3 and up
// closed, 0 to 2 the console, the default transfer address, no searches in
// progress, no launches recorded, return code of child 0. The launch hook
// stays as it was set.
void host_reset_files();

// In child_process.cpp:
// A write to a closed pipe or past the file size limit fails (EPIPE, EFBIG)
// instead of ending the process (SIGPIPE, SIGXFSZ are ignored from now on);
// children still get those signals as this process was started with them.
void host_ignore_write_signals();

// In built_in_interpreter.cpp:
// Drive Z:'s COMMAND.COM, when its folder holds none, is the host program
// `executable` itself, whose `entry` (its main when it is started with a
// child's arguments, child_interface.h) is the stand-in interpreter. Load and
// execute runs it in a forked child without a new exec: the child gets what
// `executable` started by exec would get (arguments, environment, folder,
// signal dispositions, descriptors, empty stdio buffers) and ends with
// `entry`'s return value, which must return. Only load and execute sees it.
using HostProgramEntry = int (*)(int argc, char** argv);
void host_set_built_in_interpreter(const std::string& executable, HostProgramEntry entry);

// In drive_services.cpp:
// The default drive, 0 = A (as select disk left it).
uint8_t host_current_drive();

// In search_services.cpp:
// Gives a host file DOS's hidden and system bits as `attributes` has them
// (attribute_hidden, attribute_system of src/dos/dos.h); its other bits
// are not marks: read-only is the owner's write bit, directory the file's
// kind. The search honours them as DOS does; the other calls treat such a
// file as any other. The marks stay with the file (an extended attribute:
// through a rename, in every process); a copy is made without them, as DOS
// makes it. False when the file system keeps no extended attributes.
bool host_mark_hidden_system(const std::string& host_path, uint8_t attributes);

// --- Keyboard and screen ---

// In console_services.cpp:
// Keys come from these bytes instead of standard input, as typed on a
// keyboard (the console device); at their end the run ends as Ctrl-C would.
// Standard input itself is a file to DOS (redirected input) unless it is a
// terminal or another character device.
void host_set_keyboard_input(const std::string& bytes);

// In process_services.cpp:
// The exit code of a run ended by Ctrl-C or by the end of the keyboard input:
// 128 + SIGINT, what a shell reports for a command stopped by Ctrl-C, so that
// a caller never takes an interrupted run for a completed one.
constexpr uint8_t host_break_return_code = 130;

// In screen_model.cpp:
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
// One row (0-based) as 80 bytes of the PC character set.
std::string host_screen_row(int row);
// Has the front end show the model now (a no-op without one).
void host_screen_refresh();

// --- Front end ---

// In front_end.cpp:
// What shows the screen model to a person and reads the keys they type: the
// terminal of `make run` (host/terminal/). Without one the screen is a model
// only, and keys come from host_set_keyboard_input or, byte by byte, from
// standard input.
struct HostFrontEnd {
    // The model changed: show it when due (output may come faster than a
    // display should follow).
    void (*screen_changed)();
    // Show the model now: a wait for a key or for a child begins.
    void (*screen_refresh)();
    // The next key typed when standard input is a terminal (false at its
    // end), as a PC keyboard gives it: an extended key as 00h and then its
    // scan code. Null: standard input is read byte by byte.
    bool (*read_key)(int* key);
    // The run ends (terminate): the last screen shown, the terminal put back.
    void (*run_ends)();
    // A child starts: it gets the terminal as it was before the run. It
    // ended: the front end takes the terminal back.
    void (*child_starts)();
    void (*child_ends)();
};

// The front end from now on (nullptr: none). The host DOS keeps the pointer.
void host_set_front_end(const HostFrontEnd* front_end);

// --- Memory ---

// In arena.cpp:
// Segment of the first memory control block.
constexpr uint16_t arena_first_segment = 0x0800;

// In generated/program_image.cpp of the build (cmake/write_image_figure.cmake):
// Paragraphs from the PSP to the stack: the program image (PSP, code, data
// and BSS) as the DOS build links it.
extern const uint16_t program_image_paragraphs;
// The least block the program runs in: its image and its stack.
extern const uint16_t host_least_block_paragraphs;

// In arena.cpp:
// Size of conventional memory in paragraphs (from the arena's start).
void host_set_arena_paragraphs(uint32_t paragraphs);
// The size the program's own block has now, in paragraphs.
uint16_t host_program_block_paragraphs();
// The largest free block now, in paragraphs.
uint16_t host_largest_free_block();

// Host address of `length` bytes at segment:offset, or nullptr when any of
// them lies outside the arena.
uint8_t* host_far_address(uint16_t segment, uint16_t offset, uint32_t length);

// Lays the arena out afresh: the environment block `environment` (its bytes
// as DOS keeps them, whatever they hold), then the program's block with its
// PSP, holding all the rest of conventional memory as DOS gives it to a .COM
// program. Blocks obtained before are gone.
void host_layout_arena(const std::string& environment);

// --- Planned faults, for tests ---

// In faults.cpp (host_call_name is defined here, in the header):
// The seam's calls that a test can make fail, one kind each. This list is
// the only place a kind is written: the enum, its count and the names all
// come from it, so a kind cannot lack a name.
#define HOST_CALL_KINDS(KIND) \
    KIND(Create)              \
    KIND(Open)                \
    KIND(Close)               \
    KIND(Read)                \
    KIND(ReadNear)            \
    KIND(Write)               \
    KIND(Delete)              \
    KIND(Allocate)            \
    KIND(Release)             \
    KIND(Resize)              \
    KIND(GetStamp)            \
    KIND(SetStamp)            \
    KIND(FindFirst)           \
    KIND(FindNext)            \
    KIND(Launch)

#define HOST_CALL_ENUMERATOR(name) name,
enum class HostCall { HOST_CALL_KINDS(HOST_CALL_ENUMERATOR) };
#undef HOST_CALL_ENUMERATOR

#define HOST_CALL_ONE(name) +1
constexpr int host_call_kinds = 0 HOST_CALL_KINDS(HOST_CALL_ONE);
#undef HOST_CALL_ONE

// The kind's name as the enumerator spells it ("GetStamp"); nullptr for a
// value that is no kind.
constexpr const char* host_call_name(HostCall call) {
#define HOST_CALL_NAME(name) #name,
    constexpr const char* names[] = {HOST_CALL_KINDS(HOST_CALL_NAME)};
#undef HOST_CALL_NAME
    const int kind = static_cast<int>(call);
    return kind >= 0 && kind < host_call_kinds ? names[kind] : nullptr;
}

// A planned fault: the `occurrence`-th call of `call` (from 1) fails with DOS
// error `code`. For Write, code 0 instead stores fewer bytes than asked (half
// of them) without failing, as a full disk does: that call's own result,
// whatever the service does with the bytes afterwards.
struct PlannedFault {
    HostCall call;
    int occurrence;
    uint16_t code;
};

// Plans a fault, its occurrence counted from now.
void host_fail_call(HostCall call, int occurrence, uint16_t code);
// Calls of `call` made since the last host_clear_faults.
int host_call_count(HostCall call);
void host_clear_faults();

// --- Programs ---

// In process_services.cpp:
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

// Every call of load and execute since the last reset, in order, whether
// it started a program or not.
const std::vector<HostLaunch>& host_launches();

// --- Ending ---

// In file_services.cpp:
// For a signal that ends the run (async-signal-safe): the files that create
// made and that have not taken their names go, hidden names and all, so
// that the run leaves no file of its own.
void host_remove_unfinished_files();

// In process_services.cpp:
// Terminate has the front end show the last screen and put the terminal
// back, then calls this hook when one is set, or else exits the process with
// the return code. Tests set a hook that records the code and leaves by other
// means (it must not return).
using HostTerminateHook = void (*)(uint8_t return_code);
void host_set_terminate_hook(HostTerminateHook hook);
