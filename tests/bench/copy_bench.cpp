// Throughput of copy_file on the host platform against cp(1), for the same
// 64 MiB file in the same run. Prints both figures; not a test.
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
constexpr int rounds = 3;

double now_seconds() {
    timespec clock;
    clock_gettime(CLOCK_MONOTONIC, &clock);
    return static_cast<double>(clock.tv_sec) + static_cast<double>(clock.tv_nsec) / 1e9;
}

bool same_bytes(const std::string& a, const std::string& b) {
    const std::string command = "cmp -s '" + a + "' '" + b + "'";
    return system(command.c_str()) == 0;
}

// The plain loop copy_file is measured against: the same buffer size, no
// DOS layer, no stamp. With `sync`, the copy is written to the disk before
// it is closed, as the host DOS writes a created file before it takes its
// name: what that costs, beside the figure.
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
    dos_resize_memory(program_segment(), program_image_paragraphs + 0x60);

    std::vector<char> bytes(file_bytes);
    uint32_t state = 1;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    std::ofstream("SOURCE.BIN", std::ios::binary).write(bytes.data(), bytes.size());

    double best_copy = 1e9;
    double best_cp = 1e9;
    double best_plain = 1e9;
    double best_synced = 1e9;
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
        const double copy_seconds = now_seconds() - start;
        start = now_seconds();
        if (system("cp SOURCE.BIN CP.BIN") != 0) {
            fprintf(stderr, "cp failed\n");
            return 1;
        }
        const double cp_seconds = now_seconds() - start;
        start = now_seconds();
        if (!plain_copy("SOURCE.BIN", "PLAIN.BIN", false)) {
            fprintf(stderr, "plain loop failed\n");
            return 1;
        }
        best_plain = std::min(best_plain, now_seconds() - start);
        start = now_seconds();
        if (!plain_copy("SOURCE.BIN", "SYNCED.BIN", true)) {
            fprintf(stderr, "plain loop with fsync failed\n");
            return 1;
        }
        best_synced = std::min(best_synced, now_seconds() - start);
        best_copy = copy_seconds < best_copy ? copy_seconds : best_copy;
        best_cp = cp_seconds < best_cp ? cp_seconds : best_cp;
    }
    const bool copies_equal = same_bytes("SOURCE.BIN", "COPY.BIN");
    const double mebibytes = static_cast<double>(file_bytes) / (1 << 20);
    printf("64 MiB copy, best of %d rounds (files in %s, page cache warm)\n", rounds, folder);
    printf("copy_file: %8.3f s  %8.1f MiB/s  (65,520-byte buffer)%s\n", best_copy,
           mebibytes / best_copy, copies_equal ? "" : "  BYTES DIFFER");
    printf("plain loop:%8.3f s  %8.1f MiB/s  (read/write, same buffer)\n", best_plain,
           mebibytes / best_plain);
    printf("plain+sync:%8.3f s  %8.1f MiB/s  (the same with fsync before close)\n", best_synced,
           mebibytes / best_synced);
    printf("cp:        %8.3f s  %8.1f MiB/s  (includes starting cp)\n", best_cp,
           mebibytes / best_cp);
    printf(
        "copy_file speed: %.2f x the plain loop (target at least 1), %.2f x it with fsync, "
        "%.2f x cp\n",
        best_plain / best_copy, best_synced / best_copy, best_cp / best_copy);
    return copies_equal ? 0 : 1;
}
