// qemu's human monitor protocol (see qemu_monitor.h).
#include "support/qemu_monitor.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

// The values of an `xp` answer ("<address>: 0x.. 0x.. ..." lines), in order.
std::vector<unsigned> memory_values(const std::string& answer) {
    std::vector<unsigned> values;
    std::istringstream lines(answer);
    for (std::string line; std::getline(lines, line);) {
        // Only lines with ": 0x" carry values. The colon matters: it keeps command text such as
        // "xp /2xb 0x450" from being read as a value.
        const size_t colon = line.find(": 0x");
        if (colon == std::string::npos) {
            continue;
        }
        // Reading starts after the colon, so the address is left out: "000b8000: 0x0741 0x0742"
        // gives 0x0741 and 0x0742.
        std::istringstream words(line.substr(colon + 1));
        for (std::string word; words >> word && word.rfind("0x", 0) == 0;) {
            values.push_back(static_cast<unsigned>(std::stoul(word, nullptr, 16)));
        }
    }
    return values;
}

}  // namespace

QemuMonitor::QemuMonitor(const std::filesystem::path& socket_path) {
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string path = socket_path.string();
    // The path must leave room for its closing NUL, which the zeroed address supplies. After this
    // return the socket may be open but not connected; `ask` then fails in send and returns "".
    if (socket_ < 0 || path.size() >= sizeof(address.sun_path)) {
        return;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    const struct timeval limit = {2, 0};
    // The limit holds for each recv, not for a whole answer. Without it a qemu that hangs would
    // block the runner's own time limits.
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(socket_);
        socket_ = -1;
        return;
    }
    // Left unread, the greeting and its prompt would be taken as the answer to the first command,
    // and each later answer would come one command late.
    answer_to_prompt();  // the greeting
}

QemuMonitor::~QemuMonitor() {
    if (socket_ >= 0) {
        close(socket_);
    }
}

std::string QemuMonitor::ask(const std::string& command) {
    if (socket_ < 0) {
        return "";
    }
    const std::string line = command + "\n";
    // MSG_NOSIGNAL turns a write to a qemu that has gone into an error; SIGPIPE would end the
    // whole test process.
    if (send(socket_, line.data(), line.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(line.size())) {
        return "";
    }
    return answer_to_prompt();
}

std::string QemuMonitor::answer_to_prompt() {
    std::string answer;
    char buffer[4096];
    // The prompt can arrive split over two reads, so the search covers all the text so far. On a
    // time-out or a closed connection the partial text is returned, which is why callers count the
    // values they get.
    while (answer.find("(qemu) ") == std::string::npos) {
        const ssize_t count = recv(socket_, buffer, sizeof buffer, 0);
        if (count <= 0) {
            break;
        }
        answer.append(buffer, static_cast<size_t>(count));
    }
    return answer;
}

void read_screen_from_monitor(const std::filesystem::path& socket_path, DosCaseResult* result) {
    constexpr size_t cell_count = dos_screen_rows * dos_screen_columns;
    QemuMonitor monitor(socket_path);
    const std::vector<unsigned> cells =
        memory_values(monitor.ask("xp /" + std::to_string(cell_count) + "xh 0xb8000"));
    // 0450h: page 0's column, then its row.
    const std::vector<unsigned> cursor = memory_values(monitor.ask("xp /2xb 0x450"));
    // Each cell is 16 bits, character low and attribute high: 0x0741 becomes "A". A short answer
    // changes nothing, so a half-read screen never gets into the result.
    if (cells.size() == cell_count) {
        for (int row = 0; row < dos_screen_rows; ++row) {
            result->screen[row].clear();
            for (int column = 0; column < dos_screen_columns; ++column) {
                result->screen[row] +=
                    static_cast<char>(cells[row * dos_screen_columns + column] & 0xFF);
            }
        }
    }
    if (cursor.size() == 2) {
        result->cursor_column = static_cast<int>(cursor[0]);
        result->cursor_row = static_cast<int>(cursor[1]);
    }
}

void send_key(const std::filesystem::path& socket_path, const std::string& key) {
    QemuMonitor(socket_path).ask("sendkey " + key);
}

void make_second_floppy_writable(const std::filesystem::path& socket_path,
                                 const std::filesystem::path& floppy) {
    // Naming the format keeps qemu from guessing it from the image's bytes, and read-write
    // replaces the readonly=on the drive may have been started with.
    QemuMonitor(socket_path).ask("change floppy1 " + floppy.string() + " raw read-write");
}
