// Prints what a whole run of CERTMENU.COM costs on FreeDOS against
// FreeCOM's COPY doing the same copy, in BIOS timer ticks read by TICKS.COM
// between the steps of one batch: each step runs one command a number of
// times (rounds), and the passes repeat every step so that the median pass can be
// taken. The steps, in a folder where the condition file is parked (so
// entry 2 copies and launches nothing):
//   CERTMENU < keys "2"            the whole run of entry 2
//   COPY EXHIBIT.1 EXHIBIT.TPL     FreeCOM's internal command
//   EMPTY                          a program that does nothing
//   REM                            a batch line that does nothing
//   CERTMENU < keys "0"            entry 0: the menu and the closing line
// with a 300 KiB and a 1 MiB template, and a template of a few bytes for
// the fixed cost of a run. COPY runs inside the command interpreter;
// CERTMENU is a program that DOS loads first, as it loads EMPTY: what EMPTY
// costs beyond REM is that loading, which is DOS's, not CERTMENU's. Of the
// fixed cost, what entry 0 costs beyond EMPTY is the screens every run
// draws through the BIOS; the rest is entry 2's own work, set against
// COPY's.
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/qemu_dos.h"

namespace {

// Rounds a step: many for the small template, whose runs are short beside
// a tick, fewer for the large ones.
constexpr int tiny_rounds = 60;
constexpr int rounds = 8;
constexpr int passes = 3;
// The guest's clock counts instructions, 64 ns each (a PC of about 16
// million instructions a second, a fast 486), whatever else the host does.
constexpr int instruction_clock_shift = 6;
constexpr double tick_ms = 1000.0 / (1193182.0 / 65536.0);  // 54.9 ms
constexpr long tiny_template = 64;
constexpr long small_template = 300L << 10;
constexpr long large_template = 1L << 20;

enum Step { Certmenu, Copy, Empty, Rem, Menu, step_count };
const char* const step_lines[step_count] = {"C:\\BIN\\CERTMENU < $KEYS",
                                            "COPY EXHIBIT.1 EXHIBIT.TPL", "$BIN\\EMPTY", "REM",
                                            "C:\\BIN\\CERTMENU < $HERE\\ZERO.TXT"};

// The batch, each step run `count` times: a tick reading before the first
// step and after each.
std::vector<std::string> batch(int count) {
    std::vector<std::string> lines;
    const std::string tick = "$BIN\\TICKS $OUT\\TICKS.TXT";
    lines.push_back(tick);
    for (int pass = 0; pass < passes; ++pass) {
        for (const char* line : step_lines) {
            lines.insert(lines.end(), count, line);
            lines.push_back(tick);
        }
    }
    return lines;
}

// A template of `bytes` bytes that no file system could store as holes.
void write_template(const std::filesystem::path& path, long bytes) {
    std::string data(static_cast<size_t>(bytes), '\0');
    uint32_t state = 12345;
    for (char& byte : data) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    std::ofstream(path, std::ios::binary) << data;
}

// Milliseconds a run of each step takes (`count` runs a step), the median
// of the passes; false when the batch did not bring back every tick reading.
bool step_times(const DosCaseResult& result, int count, double times[step_count]) {
    const auto log = result.outputs.find("TICKS.TXT");
    if (log == result.outputs.end()) {
        return false;
    }
    std::istringstream lines(log->second);
    std::vector<long> ticks;
    for (long value; lines >> value;) {
        ticks.push_back(value);
    }
    if (ticks.size() != 1 + static_cast<size_t>(passes) * step_count) {
        return false;
    }
    for (int step = 0; step < step_count; ++step) {
        std::vector<double> per_pass;
        for (int pass = 0; pass < passes; ++pass) {
            const size_t end = 1 + static_cast<size_t>(pass) * step_count + step;
            per_pass.push_back((ticks[end] - ticks[end - 1]) * tick_ms / count);
        }
        std::sort(per_pass.begin(), per_pass.end());
        times[step] = per_pass[passes / 2];
    }
    return true;
}

}  // namespace

int main() {
    const std::string missing = qemu_dos_missing(qemu_freedos);
    if (!missing.empty()) {
        printf("dos run: not measured on FreeDOS: %s\n", missing.c_str());
        return 0;
    }
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / "certmenu_dos_run_bench";
    std::filesystem::remove_all(root);
    const long sizes[] = {tiny_template, small_template, large_template};
    std::vector<DosCase> cases;
    for (const long bytes : sizes) {
        const std::filesystem::path folder = root / std::to_string(bytes);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "KEPCERT.BAK") << "conditions\r\n";
        std::ofstream(folder / "EXHIBIT.2") << "environmental\r\n";
        std::ofstream(folder / "ZERO.TXT") << "0\r";
        write_template(folder / "EXHIBIT.1", bytes);
        DosCase run;
        run.folder = folder.string();
        run.keys = "2\r";
        run.commands = batch(bytes == tiny_template ? tiny_rounds : rounds);
        cases.push_back(run);
    }
    QemuOptions options;
    options.case_timeout_seconds = 600;
    options.instruction_clock_shift = instruction_clock_shift;
    const QemuRun run = run_qemu_dos(qemu_freedos, cases, options);
    std::filesystem::remove_all(root);
    double tiny[step_count], small[step_count], large[step_count];
    if (run.timed_out || run.cases.size() != 3 || !step_times(run.cases[0], tiny_rounds, tiny) ||
        !step_times(run.cases[1], rounds, small) || !step_times(run.cases[2], rounds, large)) {
        printf("dos run: the FreeDOS run brought back no figures\n%s\n", run.log.c_str());
        return 1;
    }
    const double loading = tiny[Empty] - tiny[Rem];
    printf(
        "dos run (FreeDOS): an empty program %.0f ms, REM %.0f ms: DOS loads a program in "
        "%.0f ms\n",
        tiny[Empty], tiny[Rem], loading);
    for (const auto& [name, times] : {std::pair{"300 KiB", small}, std::pair{"1 MiB", large}}) {
        printf(
            "dos run (FreeDOS), %s template: CERTMENU entry 2 %.0f ms, COPY %.0f ms: %.2f times "
            "COPY's time; %.2f without DOS's loading of the program (target at most 1)\n",
            name, times[Certmenu], times[Copy], times[Certmenu] / times[Copy],
            (times[Certmenu] - loading) / times[Copy]);
    }
    const double extra_mib = static_cast<double>(large_template - small_template) / (1 << 20);
    const double certmenu_per_mib = (large[Certmenu] - small[Certmenu]) / extra_mib;
    const double copy_per_mib = (large[Copy] - small[Copy]) / extra_mib;
    printf(
        "dos run (FreeDOS): the copy itself %.0f ms a MiB, COPY's %.0f: %.2f times COPY's time "
        "(target at most 1)\n",
        certmenu_per_mib, copy_per_mib, certmenu_per_mib / copy_per_mib);
    const double certmenu_fixed = tiny[Certmenu] - tiny[Empty];
    const double screens = tiny[Menu] - tiny[Empty];
    const double copy_fixed = tiny[Copy] - tiny[Rem];
    printf(
        "dos run (FreeDOS), %ld-byte template: CERTMENU entry 2 %.0f ms more than an empty "
        "program, COPY %.0f ms more than REM: %.2f times COPY's fixed cost\n",
        tiny_template, certmenu_fixed, copy_fixed, certmenu_fixed / copy_fixed);
    printf(
        "dos run (FreeDOS), %ld-byte template: of CERTMENU's, the screens %.0f ms (entry 0 "
        "over an empty program), its own work %.0f ms: %.2f times COPY's (target at most 1)\n",
        tiny_template, screens, certmenu_fixed - screens, (certmenu_fixed - screens) / copy_fixed);
    printf(
        "dos run (FreeDOS): %d rounds a step (%d with the %ld-byte template), median of %d passes, "
        "BIOS ticks of %.1f ms of "
        "a clock that counts instructions (%d ns each)\n",
        rounds, tiny_rounds, tiny_template, passes, tick_ms, 1 << instruction_clock_shift);
    return 0;
}
