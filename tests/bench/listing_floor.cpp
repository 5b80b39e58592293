// The least CPU time a listing of a folder can take on this machine: the
// folder's names read with getdents64 and nothing done with them, once to
// warm the caches and then ROUNDS times; prints the median of the rounds'
// CPU time (user and system, from the process's own clock) in nanoseconds:
//   listing_floor FOLDER [ROUNDS]
// Any run that lists the folder pays at least this much.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

long long cpu_ns() {
    timespec clock;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &clock);
    return static_cast<long long>(clock.tv_sec) * 1000000000LL + clock.tv_nsec;
}

// One listing of the folder; false when it cannot be read.
bool list_once(const char* folder) {
    static char buffer[65536];
    const int directory = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return false;
    }
    long got;
    while ((got = syscall(SYS_getdents64, directory, buffer, sizeof buffer)) > 0) {
    }
    close(directory);
    return got == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fputs("usage: listing_floor FOLDER [ROUNDS]\n", stderr);
        return 1;
    }
    const int rounds = argc == 3 ? atoi(argv[2]) : 31;
    if (rounds < 1 || !list_once(argv[1])) {
        perror("listing_floor");
        return 1;
    }
    std::vector<long long> times;
    for (int i = 0; i < rounds; ++i) {
        const long long start = cpu_ns();
        list_once(argv[1]);
        times.push_back(cpu_ns() - start);
    }
    std::sort(times.begin(), times.end());
    printf("%lld\n", times[times.size() / 2]);
    return 0;
}
