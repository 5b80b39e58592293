/*
 * Spreads numbered checks over forked processes and gathers their failures in the parent. Each
 * worker takes every index that falls to it by a fixed stride and sends its non-empty messages
 * through a pipe of its own, closing with a finished record. The parent polls all the pipes, cuts
 * the incoming bytes into records, and reaps the workers once the pipes are closed. Failures come
 * back in order of arrival, not of index, and index -1 marks a failure of the pool itself.
 */
#include "model/worker_pool.h"

#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A worker's records: index, length, message; index -1 says it finished.
constexpr int32_t finished = -1;

// A write to a pipe may take only part of the data or be interrupted by a signal, so it goes on
// until everything is sent. On a real error the worker exits without its finished record, which
// the parent reports.
void write_all(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            _exit(1);
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

// The numbers go out as raw memory, which works because both ends are forks of one process and
// share byte order and sizes.
void send(int fd, int32_t index, const std::string& message) {
    const uint32_t length = static_cast<uint32_t>(message.size());
    write_all(fd, &index, sizeof index);
    write_all(fd, &length, sizeof length);
    write_all(fd, message.data(), message.size());
}

// With 8 workers, the one starting at 1 checks 1, 9, 17 and so on, so no index is checked twice
// and neighbouring ones are shared out.
[[noreturn]] void work(int fd, int first, int step, int count,
                       const std::function<std::string(int)>& check) {
    for (int index = first; index < count; index += step) {
        const std::string message = check(index);
        if (!message.empty()) {
            send(fd, index, message);
        }
    }
    send(fd, finished, "");
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which must run
    // and be flushed only there.
    _exit(0);
}

// Takes the complete records from the front of `received`.
void take_records(std::string* received, bool* done, std::vector<CheckFailure>* failures) {
    for (;;) {
        int32_t index;
        uint32_t length;
        // A read can end anywhere in a record, even within its header, so an incomplete one stays
        // in the buffer until more bytes arrive. A 10-byte message needs 8 + 10 = 18 bytes.
        if (received->size() < sizeof index + sizeof length) {
            return;
        }
        memcpy(&index, received->data(), sizeof index);
        memcpy(&length, received->data() + sizeof index, sizeof length);
        const size_t record = sizeof index + sizeof length + length;
        if (received->size() < record) {
            return;
        }
        if (index == finished) {
            *done = true;
        } else {
            failures->push_back({index, received->substr(sizeof index + sizeof length, length)});
        }
        received->erase(0, record);
    }
}

}  // namespace

std::vector<CheckFailure> run_checks(int count, int workers,
                                     const std::function<std::string(int)>& check) {
    struct Worker {
        pid_t pid;
        int fd;
        std::string received;
        bool done;
    };
    std::vector<Worker> pool;
    // Text still buffered at the fork would be copied into each child and could be printed more
    // than once.
    fflush(stdout);
    fflush(stderr);
    for (int w = 0; w < workers; ++w) {
        int fds[2];
        if (pipe(fds) != 0) {
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            for (const Worker& other : pool) {
                close(other.fd);
            }
            work(fds[1], w, workers, count, check);
        }
        // The parent must give up its write end: while any copy is open, read never reports the
        // end of the pipe, and later workers would inherit it too.
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            break;
        }
        pool.push_back({pid, fds[0], "", false});
    }

    std::vector<CheckFailure> failures;
    // The stride stays at `workers`, so the indices of a worker that did not start go unchecked;
    // this entry keeps that from passing as success.
    if (pool.size() != static_cast<size_t>(workers)) {
        failures.push_back({-1, "could not start every worker"});
    }
    size_t open_pipes = pool.size();
    while (open_pipes > 0) {
        std::vector<pollfd> watched;
        // Pointers into the pool stay valid because it no longer grows once the workers are
        // started.
        std::vector<Worker*> owners;
        for (Worker& worker : pool) {
            if (worker.fd >= 0) {
                watched.push_back({worker.fd, POLLIN, 0});
                owners.push_back(&worker);
            }
        }
        if (poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (size_t i = 0; i < watched.size(); ++i) {
            // A hang-up counts as an event too; the read then returns the remaining bytes or 0 at
            // the end.
            if (watched[i].revents == 0) {
                continue;
            }
            Worker& worker = *owners[i];
            char buffer[4096];
            const ssize_t got = read(worker.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                close(worker.fd);
                worker.fd = -1;
                --open_pipes;
                continue;
            }
            worker.received.append(buffer, static_cast<size_t>(got));
            take_records(&worker.received, &worker.done, &failures);
        }
    }
    for (Worker& worker : pool) {
        int status = 0;
        while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
        // The finished record decides, not the exit status, so a crash inside a check is noticed
        // even after other messages have arrived.
        if (!worker.done) {
            failures.push_back({-1, "a worker ended before it finished its checks"});
        }
    }
    return failures;
}

int default_workers() {
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    return processors < 1 ? 1 : processors > 8 ? 8 : static_cast<int>(processors);
}
