// Throughput of copy_file on the host platform against a plain read/write
// loop and cp(1), for the same 64 MiB file in the same run, as medians of
// the rounds. The host DOS puts a created file on the disk before it takes
// its name, so the figure compares copy_file with a plain loop that makes the
// same promise (fsync before close); the loop without it and cp stand beside
// it. Prints the figures; not a test.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "files/copy.h"
#include "host/dos/controls.h"
#include "support/host_setup.h"
#include "support/temporary_folder.h"

namespace {

constexpr size_t file_bytes = 64u << 20;
constexpr int rounds = 7;

double now_seconds() {
    timespec clock;
    clock_gettime(CLOCK_MONOTONIC, &clock);
    return static_cast<double>(clock.tv_sec) + static_cast<double>(clock.tv_nsec) / 1e9;
}

// The middle time of the rounds: a round slowed by other work on the
// machine does not move it.
double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool same_bytes(const std::string& a, const std::string& b) {
    const std::string command = "cmp -s '" + a + "' '" + b + "'";
    return system(command.c_str()) == 0;
}

// The plain loop copy_file is measured against: the same buffer size, no
// DOS layer, no stamp. With `sync`, the copy is written to the disk before
// it is closed, the promise the host DOS makes for a created file before it
// takes its name: the like-for-like comparison.
bool plain_copy(const char* source, const char* destination, bool sync) {
    static char buffer[65520];
    const int in = open(source, O_RDONLY);
    const int out = open(destination, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = in >= 0 && out >= 0;
    while (ok) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = write(out, buffer, static_cast<size_t>(got)) == got;
    }
    ok = ok && (!sync || fsync(out) == 0);
    close(in);
    close(out);
    return ok;
}

}  // namespace

int main() {
    const TemporaryFolder bench("bench");
    const char* folder = bench.path().c_str();
    if (chdir(folder) != 0) {
        perror("bench folder");
        return 1;
    }
    set_up_host_dos(folder);
    // Free memory as the program has it after its shrink at start-up.
    dos_resize_memory(program_segment(), program_image_paragraphs + paragraphs_past_stack);

    std::vector<char> bytes(file_bytes);
    uint32_t state = 1;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    std::ofstream("SOURCE.BIN", std::ios::binary).write(bytes.data(), bytes.size());

    std::vector<double> copy_times, cp_times, plain_times, synced_times;
    for (int round = 0; round < rounds; ++round) {
        unlink("COPY.BIN");
        unlink("CP.BIN");
        unlink("PLAIN.BIN");
        unlink("SYNCED.BIN");
        double start = now_seconds();
        if (!copy_file("SOURCE.BIN", "COPY.BIN", CopyMode::Always)) {
            fprintf(stderr, "copy_file failed\n");
            return 1;
        }
        copy_times.push_back(now_seconds() - start);
        start = now_seconds();
        if (system("cp SOURCE.BIN CP.BIN") != 0) {
            fprintf(stderr, "cp failed\n");
            return 1;
        }
        cp_times.push_back(now_seconds() - start);
        start = now_seconds();
        if (!plain_copy("SOURCE.BIN", "PLAIN.BIN", false)) {
            fprintf(stderr, "plain loop failed\n");
            return 1;
        }
        plain_times.push_back(now_seconds() - start);
        start = now_seconds();
        if (!plain_copy("SOURCE.BIN", "SYNCED.BIN", true)) {
            fprintf(stderr, "plain loop with fsync failed\n");
            return 1;
        }
        synced_times.push_back(now_seconds() - start);
    }
    const double copy_seconds = median(copy_times);
    const double cp_seconds = median(cp_times);
    const double plain_seconds = median(plain_times);
    const double synced_seconds = median(synced_times);
    const bool copies_equal = same_bytes("SOURCE.BIN", "COPY.BIN");
    const double mebibytes = static_cast<double>(file_bytes) / (1 << 20);
    printf("64 MiB copy, median of %d rounds (files in %s, page cache warm)\n", rounds, folder);
    printf(
        "copy_file: %8.3f s  %8.1f MiB/s  (65,520-byte buffer; on disk before it takes its "
        "name)%s\n",
        copy_seconds, mebibytes / copy_seconds, copies_equal ? "" : "  BYTES DIFFER");
    printf("plain+sync:%8.3f s  %8.1f MiB/s  (read/write, same buffer, fsync before close)\n",
           synced_seconds, mebibytes / synced_seconds);
    printf("plain loop:%8.3f s  %8.1f MiB/s  (the same without the fsync: not on disk)\n",
           plain_seconds, mebibytes / plain_seconds);
    printf("cp:        %8.3f s  %8.1f MiB/s  (includes starting cp; not on disk)\n", cp_seconds,
           mebibytes / cp_seconds);
    printf(
        "copy_file speed: %.2f x a plain loop that makes the same promise (fsync before close; "
        "target at least 1), %.2f x the plain loop without it, %.2f x cp\n",
        synced_seconds / copy_seconds, plain_seconds / copy_seconds, cp_seconds / copy_seconds);
    return copies_equal ? 0 : 1;
}
