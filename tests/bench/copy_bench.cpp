// What the copy of a large template costs: entry 3 of build/certmenu copying
// a 100 MiB template, against a plain read/write loop with 64 KiB buffers
// that makes the same promise (the copy made as an unnamed file, on the
// disk before it takes its name, the folder synced after), the same loop
// with the 65,520-byte writes of the program's DOS copy, and cp (which
// promises nothing). Each is a process started the same way (fork, exec,
// wait4: its CPU time, user and system, from the rusage wait4 gives), in
// a folder on the build folder's file system, paired rounds in an order
// that turns; a figure is the median of the rounds' ratios, which a round
// slowed by other work on the machine does not move. Prints the figures;
// not a test.
//   copy_bench                                 the figures
//   copy_bench --loop BYTES SOURCE DESTINATION  one run of the plain loop
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr long template_bytes = 100L << 20;
constexpr int rounds = 15;
constexpr size_t loop_buffer = 64 << 10;
constexpr size_t dos_copy_buffer = 65520;
// Entry 3 copies the parked exhibit.2 onto the active template.
constexpr char template_name[] = "exhibit.2";
constexpr char copy_name[] = "EXHIBIT.TPL";
// The most the program's CPU time may be, in the plain loop's.
constexpr double cpu_target = 1.15;

// One run's cost.
struct Cost {
    double wall_ms;
    double cpu_ms;
};

double now_ms() {
    timespec clock;
    clock_gettime(CLOCK_MONOTONIC, &clock);
    return static_cast<double>(clock.tv_sec) * 1e3 + static_cast<double>(clock.tv_nsec) / 1e6;
}

double rusage_ms(const rusage& usage) {
    const auto ms = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The plain loop: read and write through one buffer of `buffer_bytes`,
// into an unnamed file of the current folder that is synced, then linked
// under its name, then the folder synced: the promise the program's copy
// makes. Returns the process's exit status.
int plain_loop(size_t buffer_bytes, const char* source, const char* destination) {
    char* const buffer =
        static_cast<char*>(aligned_alloc(4096, (buffer_bytes + 4095) / 4096 * 4096));
    const int in = open(source, O_RDONLY | O_CLOEXEC);
    const int out = open(".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0644);
    if (buffer == nullptr || in < 0 || out < 0) {
        return 1;
    }
    for (;;) {
        const ssize_t got = read(in, buffer, buffer_bytes);
        if (got < 0) {
            return 1;
        }
        if (got == 0) {
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put <= 0) {
                return 1;
            }
            done += put;
        }
    }
    const std::string unnamed = "/proc/self/fd/" + std::to_string(out);
    if (fsync(out) != 0 ||
        linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, destination, AT_SYMLINK_FOLLOW) != 0) {
        return 1;
    }
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return folder >= 0 && fsync(folder) == 0 && close(folder) == 0 && close(out) == 0 ? 0 : 1;
}

// Runs `arguments` (the program found through PATH when it has no "/") in
// `folder`, standard input from `input`, output to /dev/null; false when it
// did not end with status 0.
bool timed_process(const std::string& folder, const char* input,
                   const std::vector<std::string>& arguments, Cost* cost) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const int in = open(input, O_RDONLY | O_CLOEXEC);
    const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (in < 0 || out < 0) {
        return false;
    }
    fflush(stdout);
    const double start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0 || dup2(in, STDIN_FILENO) < 0 ||
            dup2(out, STDOUT_FILENO) < 0) {
            _exit(126);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    const bool waited = child > 0 && wait4(child, &status, 0, &usage) == child;
    cost->wall_ms = now_ms() - start;
    cost->cpu_ms = rusage_ms(usage);
    close(in);
    close(out);
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A template no file system could store as holes.
void write_template(const std::filesystem::path& path) {
    std::vector<char> bytes(template_bytes);
    uint32_t state = 1;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

bool same_bytes(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

enum Runner { Certmenu, Loop, DosBufferLoop, Cp, runner_count };

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--loop") {
        return plain_loop(std::stoul(argv[2]), argv[3], argv[4]);
    }
    // On the build folder's file system, not a tmpfs: on tmpfs the writes'
    // placement across pages and blocks costs nothing.
    const std::filesystem::path folder =
        std::filesystem::path(CERTMENU_BINARY_DIR) / "copy_bench_folder";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    write_template(folder / template_name);
    std::ofstream(folder / "kepCERT.BAK") << "conditions\r\n";
    std::ofstream(folder / "keys") << "3\r";
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string source = template_name;
    const std::vector<std::string> commands[runner_count] = {
        {CERTMENU_PROGRAM},
        {self, "--loop", std::to_string(loop_buffer), source, copy_name},
        {self, "--loop", std::to_string(dos_copy_buffer), source, copy_name},
        {"cp", source, copy_name},
    };
    const std::string keys = (folder / "keys").string();
    std::vector<Cost> costs[runner_count];
    bool copied = true;
    for (int round = 0; round < rounds && copied; ++round) {
        for (int turn = 0; turn < runner_count && copied; ++turn) {
            const int runner = (round + turn) % runner_count;
            Cost cost{};
            copied = timed_process(folder.string(), keys.c_str(), commands[runner], &cost);
            if (copied && round == 0) {
                copied = same_bytes(folder / template_name, folder / copy_name);
            }
            if (!copied) {
                fprintf(stderr, "copy_bench: %s did not copy the template\n",
                        commands[runner][0].c_str());
            }
            std::filesystem::remove(folder / copy_name);
            costs[runner].push_back(cost);
        }
    }
    std::filesystem::remove_all(folder);
    if (!copied) {
        return 1;
    }
    // Each round's ratio of a runner's CPU time (or wall time) to the loop's.
    const auto ratio = [&](Runner runner, double Cost::*figure) {
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            ratios.push_back(costs[runner][round].*figure / costs[Loop][round].*figure);
        }
        return median(ratios);
    };
    const auto middle = [&](Runner runner, double Cost::*figure) {
        std::vector<double> values;
        for (const Cost& cost : costs[runner]) {
            values.push_back(cost.*figure);
        }
        return median(values);
    };
    const char* const names[runner_count] = {"certmenu, entry 3     ", "loop, 64 KiB buffers  ",
                                             "loop, 65,520-byte ones", "cp (nothing on disk)  "};
    printf("copy: a %ld MiB template, each copy a process, median of %d rounds (in %s)\n",
           template_bytes >> 20, rounds, folder.c_str());
    for (int runner = 0; runner < runner_count; ++runner) {
        const Runner which = static_cast<Runner>(runner);
        printf("copy: %s CPU %6.1f ms, wall %6.1f ms: CPU %.2f x the 64 KiB loop's, wall %.2f x\n",
               names[runner], middle(which, &Cost::cpu_ms), middle(which, &Cost::wall_ms),
               ratio(which, &Cost::cpu_ms), ratio(which, &Cost::wall_ms));
    }
    const double cpu = ratio(Certmenu, &Cost::cpu_ms);
    printf(
        "copy: certmenu's CPU for the %ld MiB template %.2f x a plain loop with 64 KiB buffers "
        "that makes the same promise (target at most %.2f): %s\n",
        template_bytes >> 20, cpu, cpu_target, cpu <= cpu_target ? "met" : "not met");
    return 0;
}
