/*
 * Joins the cases into one batch that a single DOSBox process runs, then turns what the batch left
 * on drive C: into results. run_dosbox fixes the order: stage the host tree, write RUN.BAT into
 * it, copy the tree onto an image if asked, start DOSBox, read the results. A mounted folder is
 * read in place afterwards, while an image must first have its files copied out. Commands started
 * through run share one log, which ends up in the result.
 */
#include "support/dosbox.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "dos/dos.h"
#include "support/runner_tools.h"
#include "support/temporary_folder.h"
#include "support/test_text.h"

namespace fs = std::filesystem;

namespace {

constexpr int last_return_code = 255;

// Runs a shell command; its output is appended to `log`. Returns the exit
// status (128 + signal for a killed child, as the shell reports it).
int run(const std::string& command, const fs::path& log) {
    // The redirection lands at the end of the line, so in a line joined with && only the last
    // command's output is logged.
    const int status = system((command + " >>" + log.string() + " 2>&1").c_str());
    // When a command below the shell is killed, the shell exits normally with 128 + signal. The
    // second branch gives the same number when the shell's own process died, so callers need to
    // test one value only.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// `number` counts from 1, as the folder names do, while dos_case_folder takes an index from 0. The
// order of the lines matters: the return code must be taken before another program runs and
// replaces it.
std::string batch_for(const DosboxCase& test_case, size_t number) {
    const std::string case_folder = dos_case_folder(number - 1);
    const std::string out = "C:\\OUT\\" + two_digits(number);
    // C: is made current first, so CD gets the path without its two-character drive prefix:
    // C:\CASE03 becomes \CASE03.
    std::vector<std::string> lines = {"CLS", "C:", "CD " + case_folder.substr(2)};
    std::vector<std::string> restore;
    const std::vector<std::string> settings =
        environment_lines(test_case, number, "Z:\\", "Z:\\COMMAND.COM", &restore);
    const std::vector<std::string> commands = command_lines(test_case, number);
    lines.insert(lines.end(), settings.begin(), settings.end());
    lines.insert(lines.end(), commands.begin(), commands.end());
    // Redirection on an IF line opens its file even when the condition is
    // false, so each line appends: RC.TXT ends up holding 0 to the code.
    for (int code = 0; code <= last_return_code; ++code) {
        lines.push_back("IF ERRORLEVEL " + std::to_string(code) + " ECHO " + std::to_string(code) +
                        " >>" + out + "\\RC.TXT");
    }
    // SCRDUMP is itself a program with a return code, hence its place after the ERRORLEVEL lines.
    // Those write to a file, so the screen still shows what the case left.
    lines.push_back("C:\\BIN\\SCRDUMP " + out + "\\SCREEN.DMP");
    lines.push_back("IF EXIST C:\\OUT\\RECORD.LOG COPY C:\\OUT\\RECORD.LOG " + out + " >NUL");
    // The recording program appends to one path that the cases share; without the DEL the next
    // case would inherit this one's records.
    lines.push_back("IF EXIST C:\\OUT\\RECORD.LOG DEL C:\\OUT\\RECORD.LOG");
    // The cases run in one shell, so the settings are undone last, once this case's commands no
    // longer need them.
    lines.insert(lines.end(), restore.begin(), restore.end());
    std::string batch;
    for (const std::string& line : lines) {
        batch += line + "\r\n";
    }
    return batch;
}

// C: exists only after mount_line has run, so that line must open [autoexec], ahead of the switch
// to C: and the CALL.
std::string configuration(const std::string& mount_line) {
    return "[sdl]\nfullscreen=false\noutput=surface\n"
           "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
           "[cpu]\ncore=normal\ncycles=max\n"
           "[mixer]\nnosound=true\n"
           "[sblaster]\nsbtype=none\n"
           "[gus]\ngus=false\n"
           "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
           "[midi]\nmpu401=none\n"
           "[dos]\nxms=true\nems=true\numb=true\nkeyboardlayout=none\n"
           "[autoexec]\n" +
           mount_line + "\nC:\nCALL C:\\RUN.BAT\nEXIT\n";
}

// A hard disk image with a partition table and one FAT16 partition; the
// staged tree is copied onto it. Returns the imgmount line.
std::string make_image(const fs::path& image, const fs::path& stage,
                       const std::vector<DosboxCase>& cases, const fs::path& log,
                       const std::string& mtools_image) {
    // The same cylinder count sizes the file system and goes into the IMGMOUNT geometry; the two
    // must describe one disk.
    int cylinders = 0;
    write_file(image, partitioned_disk(stage, &cylinders));

    const std::string prefix = "MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1 ";
    // mkfs.fat takes the partition start in sectors, both as hidden sectors (-h) and as --offset,
    // whereas mtools takes a byte offset after "@@". The || runs mcopy only once formatting has
    // succeeded.
    if (run(find_tool("mkfs.fat") + " -F 16 -s 1 -h " + std::to_string(dos_partition_start) +
                " --offset " + std::to_string(dos_partition_start) + " " + image.string() + " " +
                partition_kib(cylinders),
            log) != 0 ||
        run(prefix + "mcopy -i " + mtools_image + " -s -Q " + stage.string() + "/* ::/", log) !=
            0) {
        throw std::runtime_error("cannot make the disk image: " + read_file(log));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const auto& [path, attributes] : cases[i].attributes) {
            std::string flags;
            for (const std::string& flag : mattrib_flags(attributes)) {
                flags += flag + " ";
            }
            // The attributes can be set only after mcopy has put the files there. For the first
            // case, "sub/a.txt" becomes ::/CASE01/SUB/A.TXT.
            const std::string target = "::/CASE" + two_digits(i + 1) + "/" + upper_case(path);
            if (run(prefix + "mattrib -i " + mtools_image + " " + flags + target, log) != 0) {
                throw std::runtime_error("cannot set the attributes of " + target);
            }
        }
    }
    return "IMGMOUNT C " + image.string() + " -t hdd -fs fat -size " +
           std::to_string(dos_sector_bytes) + "," + std::to_string(dos_disk_sectors_per_track) +
           "," + std::to_string(dos_disk_heads) + "," + std::to_string(cylinders);
}

// `root` is either the staged folder or the copy taken from the image, as both have the same
// layout. result->cases must already hold `count` elements.
void read_results(const fs::path& root, size_t count, DosboxRun* result) {
    for (size_t i = 0; i < count; ++i) {
        DosboxCaseResult& out = result->cases[i];
        const fs::path out_folder = root / "OUT" / two_digits(i + 1);
        std::istringstream codes(read_file(out_folder / "RC.TXT"));
        for (std::string line; std::getline(codes, line);) {
            if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
                // Each numeric line overwrites the one before, so the highest code wins. With no
                // such line, return_code keeps the value it had.
                out.return_code = std::stoi(line);
            }
        }
        read_screen_dump(read_file(out_folder / "SCREEN.DMP"), &out);
        collect_files(root / ("CASE" + two_digits(i + 1)), &out.files);
        collect_files(out_folder, &out.outputs);
        // These files belong to the runner; what stays in `outputs` is what the case produced,
        // such as RECORD.LOG.
        for (const char* own : {"KEYS.TXT", "RC.TXT", "SCREEN.DMP"}) {
            out.outputs.erase(own);
        }
    }
}

}  // namespace

std::string dosbox_version() {
    // Its first line: "DOSBox version 0.74-3, copyright 2002-2019 DOSBox Team."
    static const std::string version = [] {
        std::string text;
        // The time limit keeps a hanging DOSBox from blocking the tests. If popen fails, the text
        // stays empty and so does the version.
        if (FILE* out = popen("timeout 10 dosbox -version 2>&1", "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, out) != nullptr) {
                text += buffer;
            }
            pclose(out);
        }
        const std::string marker = "DOSBox version ";
        const size_t at = text.find(marker);
        if (at == std::string::npos) {
            const size_t first = text.find_first_not_of(" \n");
            // When no newline follows, find gives npos and the count is so large that substr
            // simply runs to the end of the text.
            return first == std::string::npos ? text
                                              : text.substr(first, text.find('\n', first) - first);
        }
        const size_t from = at + marker.size();
        return text.substr(from, text.find_first_of(", \n", from) - from);
    }();
    return version;
}

// Keeps the first reason found. The version is asked for only after the tools check, because
// dosbox_version itself starts `timeout` and `dosbox`.
std::string dosbox_missing(bool image) {
    std::string missing = dos_programs_missing();
    if (missing.empty()) {
        missing = tools_missing({"dosbox", "timeout"}, "dosbox");
    }
    if (missing.empty() && dosbox_version() != dosbox_known_version) {
        missing = "dosbox -version gives \"" + dosbox_version() + "\", not " +
                  dosbox_known_version +
                  ", whose departures from DOS the tests know (support/dosbox.h)";
    }
    if (missing.empty() && image) {
        missing = tools_missing({"mkfs.fat", "mcopy", "mattrib"}, "mtools and dosfstools");
    }
    return missing;
}

DosboxRun run_dosbox(const std::vector<DosboxCase>& cases, const DosboxOptions& options) {
    // Case and output folders carry a two-digit number from 01, which leaves room for 99.
    if (cases.empty() || cases.size() > 99) {
        throw std::runtime_error("run_dosbox takes 1 to 99 cases");
    }
    const fs::path root = make_temporary_folder("dosbox");
    const fs::path stage = root / "c";
    const fs::path log = root / "dosbox.log";
    fs::create_directories(root / "home");
    std::vector<size_t> numbers;
    std::string batch = "@ECHO OFF\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        numbers.push_back(i + 1);
        batch += batch_for(cases[i], i + 1);
    }
    stage_drive(stage, cases, numbers);
    // RUN.BAT has to be in the staged tree before make_image copies that tree.
    write_file(stage / "RUN.BAT", batch + "EXIT\r\n");

    DosboxRun result;
    result.cases.resize(cases.size());
    const fs::path image = root / "c.img";
    const std::string mtools_image = image.string() + "@@" + std::to_string(dos_partition_offset);
    const std::string mount_line = options.image
                                       ? make_image(image, stage, cases, log, mtools_image)
                                       : "MOUNT C " + stage.string();
    write_file(root / "dosbox.conf", configuration(mount_line));

    // HOME points into the temporary folder so that a user's own DOSBox settings do not affect the
    // run.
    const int status = run("cd " + root.string() + " && HOME=" + (root / "home").string() +
                               " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL " +
                               std::to_string(options.timeout_seconds) + " dosbox -conf " +
                               (root / "dosbox.conf").string() + " -exit",
                           log);
    // After sending KILL, timeout ends with 137 (128 + 9) instead of its usual 124.
    result.timed_out = status == 128 + SIGKILL;

    fs::path results_root = stage;
    if (options.image) {
        results_root = root / "back";
        fs::create_directories(results_root);
        // Two cases give "::/OUT ::/CASE01 ::/CASE02", which rebuilds under "back" the layout
        // read_results expects.
        std::string sources = "::/OUT";
        for (size_t i = 0; i < cases.size(); ++i) {
            sources += " ::/CASE" + two_digits(i + 1);
        }
        run("MTOOLS_SKIP_CHECK=1 mcopy -i " + mtools_image + " -s -n -Q " + sources + " " +
                results_root.string() + "/",
            log);
    }
    read_results(results_root, cases.size(), &result);
    // The log lies inside the folder removed below, so it must be read first. Setting
    // CERTMENU_KEEP_DOSBOX to anything, even an empty value, keeps the folder.
    result.log = read_file(log);
    if (getenv("CERTMENU_KEEP_DOSBOX") == nullptr) {
        remove_temporary_folder(root);
    }
    return result;
}
