/*
 * Gives the fuzz targets one host platform per process, a fixture folder on disk and texts whose
 * bounds AddressSanitizer can watch. The platform and the folder are each made on the first call
 * and kept for later inputs; a non-empty `fixture` tells that the folder exists. A broken
 * invariant goes through fuzz_check, which removes the folder and aborts.
 * fuzz_platform_refusing_launches does the platform set-up itself before it adds its hook, so a
 * target needs only one of the two calls.
 */
#include "support/fuzz_support.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sanitizer/asan_interface.h>

#include "common/process.h"
#include "dos/dos.h"
#include "host/dos/controls.h"
#include "support/host_setup.h"
#include "support/temporary_folder.h"

namespace {

std::string fixture;

void put_file(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    const int fd = open((fixture + "/" + path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        fuzz_check(false, "the fixture folder can be written");
    }
    close(fd);
    // The mode is set by chmod after the write, since the umask would mask the mode given to open.
    chmod((fixture + "/" + path).c_str(), mode);
}

void put_folder(const std::string& path) {
    mkdir((fixture + "/" + path).c_str(), 0755);
}

void remove_fixture() {
    remove_temporary_folder(fixture);
}

uint16_t refuse_every_launch(const HostLaunch&, uint16_t*) {
    return 2;  // file not found
}

}  // namespace

void fuzz_platform_once() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // 64 KiB of conventional memory: enough for every call made here, and
    // quick to lay out again when a target sets a new environment.
    set_up_host_dos("/nonexistent-drive-z", default_dos_environment, 0x1000);
    host_set_keyboard_input("");
}

const std::string& fuzz_fixture_folder() {
    if (!fixture.empty()) {
        return fixture;
    }
    fixture = make_temporary_folder("fuzz");
    atexit(remove_fixture);
    put_file("EXHIBIT.1", "template 1\r\n");
    put_file("EXHIBIT.2", "template 2\r\n");
    put_file("KEPCERT.DAT", "conditions\r\n");
    put_file("README", "no extension\r\n");
    put_file("A.B", "a.b\r\n");
    put_file("RO.TXT", "read-only\r\n", 0444);
    put_file("lower.txt", "lower case host name\r\n");
    put_file("long file name.text", "no DOS name\r\n");
    put_folder("SUB");
    put_file("SUB/A.TXT", "sub a\r\n");
    put_file("SUB/B.TXT", "sub b\r\n");
    put_folder("ONLYDIRS");
    put_folder("ONLYDIRS/INNER");
    put_file("ONLYDIRS/INNER/X.TXT", "inner x\r\n");
    put_folder("OUT");
    fuzz_check(chdir(fixture.c_str()) == 0, "the fixture folder is the current directory");
    host_reset_files();
    return fixture;
}

void fuzz_check(bool holds, const char* what) {
    if (!holds) {
        fprintf(stderr, "broken invariant: %s\n", what);
        remove_fixture();  // abort skips the atexit handlers
        abort();
    }
}

std::vector<std::string> split_input(const uint8_t* data, size_t size, size_t parts) {
    std::vector<std::string> pieces(parts);
    size_t piece = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            // The index stays on the last piece, so with two parts the bytes "a", NUL, "b", NUL,
            // "c" give "a" and "bc".
            piece += piece + 1 < parts ? 1 : 0;
        } else {
            pieces[piece] += static_cast<char>(data[i]);
        }
    }
    return pieces;
}

char* TailArea::set(const std::string& text) {
    fuzz_check(text.size() + 1 <= text_capacity, "the tail fits the tail area");
    // The previous call left its unused bytes poisoned, and a longer text would write into them.
    ASAN_UNPOISON_MEMORY_REGION(bytes_, sizeof bytes_);
    bytes_[0] = 0x5A;
    memcpy(bytes_ + 1, text.data(), text.size());
    bytes_[1 + text.size()] = 0;
    // Front byte, text and NUL: "AB" uses 4 bytes.
    used_ = 1 + text.size() + 1;
    ASAN_POISON_MEMORY_REGION(bytes_ + used_, sizeof bytes_ - used_);
    return bytes_ + 1;
}

OwnedText::OwnedText(const std::string& text, size_t front)
    : block_(new char[front + text.size() + 1]), front_(front), size_(front + text.size() + 1) {
    memset(block_.get(), 0x5A, front);
    memcpy(block_.get() + front, text.data(), text.size());
    block_[front + text.size()] = 0;
}

// `given` must hold a CR, as its position becomes the count. "a", two blanks and a CR give counted
// 3, kept 1 and "a" followed by three CRs; a tail of blanks alone ends with kept 0.
PreparedTail prepare_tail(const std::string& given) {
    PreparedTail tail{given.find('\r'), 0, given};
    tail.kept = tail.counted;
    while (tail.kept > 0 && given[tail.kept - 1] == ' ') {
        tail.text[--tail.kept] = '\r';
    }
    return tail;
}

void fuzz_platform_refusing_launches() {
    fuzz_platform_once();
    host_set_launch_hook(refuse_every_launch);
}

std::string bounded_string(const char* buffer, size_t size, const char* what) {
    // The search stops at `size`, so a buffer without a NUL is reported here and not read past its
    // end.
    const void* end = memchr(buffer, 0, size);
    fuzz_check(end != nullptr, what);
    return std::string(buffer, static_cast<const char*>(end) - buffer);
}
