// Runs one program and prints how long it took, from the fork that starts it
// to the wait that sees it end, and the CPU time it used (user and system,
// its own and that of the children it waited for, from the rusage wait4
// gives), both in nanoseconds, on one line:
//   timed_run FOLDER INPUT PROGRAM [ARGUMENT...]
// The folder, standard input (the file INPUT) and output (/dev/null) are set
// up before the clock starts, so every program timed through it pays the
// same launcher: one fork and one exec (PROGRAM is a path; PATH is not
// searched). Exits 1, printing nothing on standard output, when the program
// could not be run or did not end with status 0.
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

long long nanoseconds(const timeval& time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_usec * 1000LL;
}

long long now_ns() {
    timespec clock;
    clock_gettime(CLOCK_MONOTONIC, &clock);
    return static_cast<long long>(clock.tv_sec) * 1000000000LL + clock.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fputs("usage: timed_run FOLDER INPUT PROGRAM [ARGUMENT...]\n", stderr);
        return 1;
    }
    const int input = open(argv[2], O_RDONLY | O_CLOEXEC);
    const int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (input < 0 || output < 0 || chdir(argv[1]) != 0) {
        perror("timed_run");
        return 1;
    }
    fflush(stdout);
    const long long start = now_ns();
    const pid_t child = fork();
    if (child == 0) {
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        execv(argv[3], argv + 3);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        perror("timed_run");
        return 1;
    }
    const long long elapsed = now_ns() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "timed_run: %s did not end with status 0\n", argv[3]);
        return 1;
    }
    printf("%lld %lld\n", elapsed, nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime));
    return 0;
}
