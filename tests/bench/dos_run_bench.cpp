// Prints what a whole run of CERTMENU.COM costs on FreeDOS and on MS-DOS
// 4.00 against the command interpreter's COPY doing the same copy, in BIOS
// timer ticks read by TICKS.COM between the steps of one batch: each step
// runs its lines a number of times (rounds), and the passes repeat every
// step so that the median pass can be taken. The steps, in a folder where
// the condition file is parked (so entry 2 copies and launches nothing):
//   CERTMENU < keys "2"            the whole run of entry 2
//   COPY EXHIBIT.1 EXHIBIT.TPL     the interpreter's internal command
//   EMPTY                          a program that does nothing
//   REM                            a batch line that does nothing
//   CERTMENU < keys "0"            entry 0: the menu and the closing line
// with a 300 KiB and a 1 MiB template (the first two steps only), and a
// template of a few bytes for the fixed cost of a run. COPY runs inside the
// command interpreter; CERTMENU is a program that DOS loads first, as it
// loads EMPTY: what EMPTY costs beyond REM is that loading, which is DOS's,
// not CERTMENU's. Of the fixed cost, what entry 0 costs beyond EMPTY is the
// screens every run draws through the BIOS; the rest is entry 2's own work,
// set against COPY's. In a folder where the condition file is active, entry
// 2 parks it with RENAME through COMSPEC first:
//   CERTMENU < keys "2", REN KEPCERT.BAK KEPCERT.DAT   entry 2, and back
//   REN KEPCERT.DAT KEPCERT.BAK, REN back              two batch renames
//   %COMSPEC% /C REN KEPCERT.DAT KEPCERT.BAK, REN back the interpreter
//                                  started for the same rename, by the batch
// so that the rename's cost in entry 2 stands beside the interpreter's own.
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
constexpr int tiny_rounds = 120;
constexpr int active_rounds = 16;
constexpr int rounds = 8;
constexpr int passes = 3;
// The guest's clock counts instructions, 64 ns each (a PC of about 16
// million instructions a second, a fast 486), whatever else the host does.
constexpr int instruction_clock_shift = 6;
constexpr double tick_ms = 1000.0 / (1193182.0 / 65536.0);  // 54.9 ms
constexpr long tiny_template = 64;
constexpr long small_template = 300L << 10;
constexpr long large_template = 1L << 20;
// The screens of entry 0 on FreeDOS when teletype output read the active
// page before each character (this bench, 300 rounds: 21.8 ms with it read
// once per clear), and the share of that they may take now.
constexpr double screens_before_ms = 25.8;
constexpr double screens_target_share = 0.9;

enum Step { Certmenu, Copy, Empty, Rem, Menu, Active, Renames, Interpreter, step_count };
const char* const step_lines[step_count][2] = {
    {"C:\\BIN\\CERTMENU < $KEYS", nullptr},
    {"COPY EXHIBIT.1 EXHIBIT.TPL", nullptr},
    {"$BIN\\EMPTY", nullptr},
    {"REM", nullptr},
    {"C:\\BIN\\CERTMENU < $HERE\\ZERO.TXT", nullptr},
    {"C:\\BIN\\CERTMENU < $KEYS", "REN KEPCERT.BAK KEPCERT.DAT"},
    {"REN KEPCERT.DAT KEPCERT.BAK", "REN KEPCERT.BAK KEPCERT.DAT"},
    {"%COMSPEC% /C REN KEPCERT.DAT KEPCERT.BAK", "REN KEPCERT.BAK KEPCERT.DAT"},
};

// One case of the run: its folder's template and condition file, and the
// steps it times.
struct Setting {
    long template_bytes;
    bool condition_active;
    int count;  // rounds a step
    std::vector<Step> steps;
};
const Setting settings[] = {
    {tiny_template, false, tiny_rounds, {Certmenu, Copy, Empty, Rem, Menu}},
    {tiny_template, true, active_rounds, {Active, Renames, Interpreter}},
    {small_template, false, rounds, {Certmenu, Copy}},
    {large_template, false, rounds, {Certmenu, Copy}},
};
enum { TinyParked, TinyActive, Small, Large, setting_count };

// The batch: a tick reading before the first step and after each.
std::vector<std::string> batch(const Setting& setting) {
    std::vector<std::string> lines;
    const std::string tick = "$BIN\\TICKS $OUT\\TICKS.TXT";
    lines.push_back(tick);
    for (int pass = 0; pass < passes; ++pass) {
        for (const Step step : setting.steps) {
            for (int round = 0; round < setting.count; ++round) {
                for (const char* line : step_lines[step]) {
                    if (line != nullptr) {
                        lines.push_back(line);
                    }
                }
            }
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

// Milliseconds a round of each of the setting's steps takes, the median of
// the passes; false when the batch did not bring back every tick reading.
bool step_times(const DosCaseResult& result, const Setting& setting, double times[step_count]) {
    const auto log = result.outputs.find("TICKS.TXT");
    if (log == result.outputs.end()) {
        return false;
    }
    std::istringstream lines(log->second);
    std::vector<long> ticks;
    for (long value; lines >> value;) {
        ticks.push_back(value);
    }
    const size_t steps = setting.steps.size();
    if (ticks.size() != 1 + passes * steps) {
        return false;
    }
    for (size_t step = 0; step < steps; ++step) {
        std::vector<double> per_pass;
        for (int pass = 0; pass < passes; ++pass) {
            const size_t end = 1 + pass * steps + step;
            per_pass.push_back((ticks[end] - ticks[end - 1]) * tick_ms / setting.count);
        }
        std::sort(per_pass.begin(), per_pass.end());
        times[setting.steps[step]] = per_pass[passes / 2];
    }
    return true;
}

// "(target at most T): met" or "not met"; without a target, why.
std::string against(double figure, double target, bool targeted = true) {
    if (!targeted) {
        return "(no target on this DOS: the targets against COPY are FreeDOS's)";
    }
    char text[64];
    snprintf(text, sizeof text, "(target at most %.4g): %s", target,
             figure <= target ? "met" : "not met");
    return text;
}

// Runs the settings on one DOS and prints its figures; false when the run
// brought none back.
bool measure(const QemuDos& dos, const std::filesystem::path& root) {
    const char* const name = dos.name;
    const bool targeted = &dos == &qemu_freedos;
    std::vector<DosCase> cases;
    for (int index = 0; index < setting_count; ++index) {
        const Setting& setting = settings[index];
        const std::filesystem::path folder = root / std::to_string(index);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (setting.condition_active ? "KEPCERT.DAT" : "KEPCERT.BAK"))
            << "conditions\r\n";
        std::ofstream(folder / "EXHIBIT.2") << "environmental\r\n";
        std::ofstream(folder / "ZERO.TXT") << "0\r";
        write_template(folder / "EXHIBIT.1", setting.template_bytes);
        DosCase run;
        run.folder = folder.string();
        run.keys = "2\r";
        run.commands = batch(setting);
        cases.push_back(run);
    }
    QemuOptions options;
    options.case_timeout_seconds = 600;
    options.instruction_clock_shift = instruction_clock_shift;
    // The guest's clock is its own: the settings can run side by side.
    options.parallel_starts = setting_count;
    const QemuRun run = run_qemu_dos(dos, cases, options);
    double times[setting_count][step_count] = {};
    bool complete = !run.timed_out && run.cases.size() == setting_count;
    for (int index = 0; complete && index < setting_count; ++index) {
        complete = step_times(run.cases[index], settings[index], times[index]);
    }
    if (!complete) {
        printf("dos run: the %s run brought back no figures\n%s\n", name, run.log.c_str());
        return false;
    }
    const double* const tiny = times[TinyParked];
    const double* const active = times[TinyActive];
    const double loading = tiny[Empty] - tiny[Rem];
    printf("dos run (%s): an empty program %.0f ms, REM %.0f ms: DOS loads a program in %.0f ms\n",
           name, tiny[Empty], tiny[Rem], loading);
    for (const int index : {Small, Large}) {
        const double* const sized = times[index];
        const double ratio = (sized[Certmenu] - loading) / sized[Copy];
        printf(
            "dos run (%s), %s template: CERTMENU entry 2 %.0f ms, COPY %.0f ms: %.2f times "
            "COPY's time; %.2f without DOS's loading of the program %s\n",
            name, index == Small ? "300 KiB" : "1 MiB", sized[Certmenu], sized[Copy],
            sized[Certmenu] / sized[Copy], ratio, against(ratio, 1, targeted).c_str());
    }
    const double extra_mib = static_cast<double>(large_template - small_template) / (1 << 20);
    const double certmenu_per_mib = (times[Large][Certmenu] - times[Small][Certmenu]) / extra_mib;
    const double copy_per_mib = (times[Large][Copy] - times[Small][Copy]) / extra_mib;
    printf("dos run (%s): the copy itself %.0f ms a MiB, COPY's %.0f: %.2f times COPY's time %s\n",
           name, certmenu_per_mib, copy_per_mib, certmenu_per_mib / copy_per_mib,
           against(certmenu_per_mib / copy_per_mib, 1, targeted).c_str());
    const double certmenu_fixed = tiny[Certmenu] - tiny[Empty];
    const double screens = tiny[Menu] - tiny[Empty];
    const double copy_fixed = tiny[Copy] - tiny[Rem];
    const double own_work = (certmenu_fixed - screens) / copy_fixed;
    printf(
        "dos run (%s), %ld-byte template: CERTMENU entry 2 %.0f ms more than an empty program, "
        "COPY %.0f ms more than REM: %.2f times COPY's fixed cost (no target: of it, the screens "
        "and its own work below)\n",
        name, tiny_template, certmenu_fixed, copy_fixed, certmenu_fixed / copy_fixed);
    printf("dos run (%s), %ld-byte template: CERTMENU's own work %.0f ms: %.2f times COPY's %s\n",
           name, tiny_template, certmenu_fixed - screens, own_work,
           against(own_work, 1, targeted).c_str());
    if (targeted) {
        printf(
            "dos run (%s): the screens (entry 0 over an empty program) %.1f ms, %.2f times the "
            "%.1f ms of reading the active page before each character %s\n",
            name, screens, screens / screens_before_ms, screens_before_ms,
            against(screens / screens_before_ms, screens_target_share).c_str());
    } else {
        printf("dos run (%s): the screens (entry 0 over an empty program) %.1f ms %s\n", name,
               screens, against(0, 0, false).c_str());
    }
    // Each round of these steps has one batch REN besides: half of a round
    // of the two renames.
    const double batch_rename = active[Renames] / 2;
    const double active_run = active[Active] - batch_rename;
    const double rename = active_run - tiny[Certmenu];
    const double interpreter = active[Interpreter] - batch_rename;
    printf(
        "dos run (%s), condition file active: CERTMENU entry 2 %.0f ms, %.0f ms more than with it "
        "parked: its RENAME through COMSPEC\n",
        name, active_run, rename);
    printf(
        "dos run (%s), condition file active: the RENAME %.0f ms, the interpreter started by the "
        "batch for the same rename (%%COMSPEC%% /C REN) %.0f ms: %.2f times %s\n",
        name, rename, interpreter, rename / interpreter, against(rename / interpreter, 1).c_str());
    printf(
        "dos run (%s): %d rounds a step (%d with the %ld-byte template, %d with the condition file "
        "active), median of %d passes, BIOS ticks of %.1f ms of a clock that counts instructions "
        "(%d ns each)\n",
        name, rounds, tiny_rounds, tiny_template, active_rounds, passes, tick_ms,
        1 << instruction_clock_shift);
    return true;
}

}  // namespace

int main() {
    bool measured = true;
    for (const QemuDos* dos : {&qemu_freedos, &qemu_msdos}) {
        const std::string missing = qemu_dos_missing(*dos);
        if (!missing.empty()) {
            printf("dos run: not measured on %s: %s\n", dos->name, missing.c_str());
            continue;
        }
        const std::filesystem::path root =
            std::filesystem::temp_directory_path() / "certmenu_dos_run_bench";
        std::filesystem::remove_all(root);
        measured = measure(*dos, root) && measured;
        std::filesystem::remove_all(root);
    }
    return measured ? 0 : 1;
}
