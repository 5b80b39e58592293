// certmenu's command line on Linux (arguments.h).
#include "host/arguments.h"

#include <string.h>
#include <unistd.h>

#include <string>

#include "host/file_safety/write_all.h"

namespace {

// Decides from argc and argv whether the menu may start: -1 lets it start, any other value is the
// exit status of an answer already given. Help and version go out through answer, which turns an
// incomplete write into a failure status. A refusal is put together at run time, because it may
// quote the argument, and keeps its own status.
constexpr char version_text[] = "certmenu " CERTMENU_VERSION "\n";

constexpr char usage_text[] = "Usage: certmenu [--help | --version]\n";

constexpr char help_text[] =
    "Usage: certmenu [--help | --version]\n"
    "\n"
    "CERTMENU chooses the certification form that the report program kep\n"
    "prints. Run it without arguments in kep's master directory: a menu of four\n"
    "entries arranges the files there, all in the current directory:\n"
    "  kepCERT.DAT   the condition file (the expanded form's limiting conditions)\n"
    "  kepCERT.BAK   the same file while it is parked\n"
    "  exhibit.1     the alternate certification with FIRREA statements\n"
    "  exhibit.2     the alternate certification with the environmental disclaimer\n"
    "  exhibit.tpl   the active template, a copy of exhibit.1 or exhibit.2\n"
    "Entry 1 removes exhibit.tpl and makes the condition file active; entries 2\n"
    "and 3 park it and copy exhibit.1 or exhibit.2 over exhibit.tpl; entry 0\n"
    "exits, touching nothing.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the run ends through the menu (or after --help or\n"
    "--version); 1 when the run is refused before the menu, changing nothing;\n"
    "2 for any other argument; 130 after Ctrl-C at the prompt, or when\n"
    "redirected input ends before the prompt is answered.\n"
    "\n"
    "More in certmenu(1) (man certmenu) and the README, installed with the\n"
    "samples in /usr/share/doc/certmenu by the Debian package.\n";

// Writes the text whole; `status` when it was, write_failed_status if not.
int answer(int descriptor, const char* text, size_t length, int status) {
    // A partial write counts as failure too: --help sent to a full disk ends with 1, not 0.
    return write_all(descriptor, text, length) == length ? status : write_failed_status;
}

}  // namespace

int answer_command_line(int argc, char** argv) {
    // Also covers argc 0, where there is no argv[1] to read.
    if (argc <= 1) {
        return -1;
    }
    // Matches the whole word and only when it stands alone: "--help --version" has argc 3 and is
    // refused below as too many arguments.
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        // sizeof counts the closing NUL, which must not reach the output.
        return answer(STDOUT_FILENO, help_text, sizeof help_text - 1, answered_status);
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        return answer(STDOUT_FILENO, version_text, sizeof version_text - 1, answered_status);
    }
    const std::string message =
        (argc == 2 ? std::string("certmenu: unknown argument '") + argv[1] + "'\n"
                   : std::string("certmenu: too many arguments\n")) +
        usage_text;
    // The result is dropped on purpose: status 2 stands even if standard error cannot be written.
    write_all(STDERR_FILENO, message.data(), message.size());
    return wrong_argument_status;
}
