/*
 * Runs a batch of test cases under a real DOS in qemu and collects files, output, screen and
 * return code for each case. The cases are split among parallel threads, and each thread starts
 * qemu as often as its stopped cases require. A start stages the cases on a FAT16 disk, writes one
 * AUTOEXEC.BAT for all of them to a boot floppy, and follows progress through CASE and DONE lines
 * on the serial port. The monitor socket supplies screens and types keys while qemu runs; the disk
 * image is read back after qemu has ended.
 */
#include "support/qemu_dos.h"

#include <ctype.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "dos/dos.h"
#include "support/runner_tools.h"
#include "support/temporary_folder.h"
#include "support/test_text.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int screen_bytes = 80 * 25;
// Case numbers take exactly two digits in folder names and on the serial line, which read_progress
// relies on.
constexpr int maximum_cases = 99;

// HALT.COM: writes DOS's buffers to the disks, then ends qemu through its
// isa-debug-exit device; ends as a program would if the device is missing.
constexpr unsigned char halt_program[] = {
    0xB4, 0x0D,        // mov ah, 0Dh      ; disk reset: write every dirty buffer
    0xCD, 0x21,        // int 21h
    0xBA, 0xF4, 0x00,  // mov dx, 00F4h    ; isa-debug-exit,iobase=0xf4
    0xB0, 0x00,        // mov al, 0        ; qemu's exit status becomes 0 * 2 + 1
    0xEE,              // out dx, al
    0xB8, 0x00, 0x4C,  // mov ax, 4C00h    ; terminate with return code 0
    0xCD, 0x21,        // int 21h
};

// FLUSH.COM: writes DOS's buffers to the disks, so that a case's files are
// on the image even when a later case hangs and qemu is killed.
constexpr unsigned char flush_program[] = {
    0xB4, 0x0D,        // mov ah, 0Dh
    0xCD, 0x21,        // int 21h
    0xB8, 0x00, 0x4C,  // mov ax, 4C00h
    0xCD, 0x21,        // int 21h
};

// An OEM name in C:'s boot sector that MS-DOS 4.00 takes the layout under.
constexpr char disk_oem_name[] = "MSDOS5.0";
// The name follows the three-byte jump at the start of a FAT boot sector.
constexpr size_t oem_name_offset = 3;

// Prefers the i386 emulator and falls back to the x86_64 one, which runs DOS as well; empty when
// neither is found.
std::string qemu_tool() {
    const std::string i386 = find_tool("qemu-system-i386");
    return i386.empty() ? find_tool("qemu-system-x86_64") : i386;
}

fs::path boot_image(const QemuDos& dos) {
    return fixture_floppy(dos.image_variable, dos.label);
}

// A child process in a process group of its own, its output appended to
// `log`.
class Child {
  public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& settings,
          const fs::path& log) {
        std::vector<std::string> environment = settings;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            // The name keeps its "=", so a setting for TZ= replaces an inherited TZ= but leaves
            // TZDIR= alone.
            const std::string name = text.substr(0, text.find('=') + 1);
            if (std::none_of(settings.begin(), settings.end(),
                             [&name](const std::string& s) { return s.rfind(name, 0) == 0; })) {
                environment.push_back(text);
            }
        }
        // These vectors hold pointers into the strings of arguments and environment, so neither
        // may change before the spawn call is done.
        std::vector<char*> argv, envp;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        for (const std::string& entry : environment) {
            envp.push_back(const_cast<char*>(entry.c_str()));
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Opened for appending, so successive tools can share one log, and standard error below
        // goes to the same place.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group whose id is the child's own pid; kill_group depends on that
        // when it signals -pid_.
        posix_spawnattr_setpgroup(&attributes, 0);
        // posix_spawnp returns the error number itself, so the result is checked and not errno.
        const int error =
            posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (error != 0) {
            throw std::runtime_error("cannot start " + arguments[0]);
        }
    }
    // Covers exceptions too: a qemu still running when its Child goes out of scope is killed and
    // reaped.
    ~Child() {
        if (!ended_) {
            kill_group();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Whether the child has ended; its exit status then in status().
    bool ended() {
        // Once waitpid has reaped the child, its pid may belong to another process. The ended_
        // flag keeps later calls from waiting on it again.
        if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
            ended_ = true;
        }
        return ended_;
    }
    int wait() {
        if (!ended_ && waitpid(pid_, &status_, 0) == pid_) {
            ended_ = true;
        }
        return status();
    }
    // Ends the child and whatever it started (qemu under timeout).
    void kill_group() {
        // The negative pid addresses the whole group. The wait afterwards reaps the child, so its
        // status is valid and no zombie is left.
        kill(-pid_, SIGKILL);
        wait();
    }
    // Meaningful once ended_ is set. Death by a signal is reported the way a shell does: SIGKILL,
    // signal 9, gives 137.
    int status() const {
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }

  private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// Waits for the tool to finish and returns its exit status, so callers can use the files it wrote
// at once.
int run_tool(const std::vector<std::string>& arguments, const fs::path& log) {
    // mtools reads and writes DOS times as local time: UTC makes them the
    // host's times in UTC.
    Child child(arguments, {"TZ=UTC0", "MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=1"}, log);
    return child.wait();
}

void set_modification_time(const fs::path& path, time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        throw std::runtime_error("cannot set the time of " + path.string());
    }
}

// struct tm counts years from 1900 and months from 0, so April 1991 becomes 91 and 3. timegm reads
// the fields as UTC, which matches the TZ=UTC0 that mcopy runs under; a local-time conversion
// would shift the stamps on the disk.
time_t utc_seconds(const DosStamp& stamp) {
    struct tm fields = {};
    fields.tm_year = stamp.year - 1900;
    fields.tm_mon = stamp.month - 1;
    fields.tm_mday = stamp.day;
    fields.tm_hour = stamp.hour;
    fields.tm_min = stamp.minute;
    fields.tm_sec = stamp.second;
    return timegm(&fields);
}

// --- Reading the FAT16 partition back ---------------------------------

struct DiskFile {
    std::string bytes;
    DosEntry entry;
};

// Reads a FAT16 partition held in memory, with offset 0 at its boot sector. The constructor works
// out where the tables lie; files() then walks the directories from the root and follows each
// file's cluster chain.
class FatReader {
  public:
    explicit FatReader(std::string partition) : disk_(std::move(partition)) {
        if (disk_.size() < dos_sector_bytes) {
            throw std::runtime_error("the disk image has no partition");
        }
        bytes_per_sector_ = word(11);
        sectors_per_cluster_ = byte(13);
        const uint32_t reserved = word(14);
        const uint32_t fats = byte(16);
        root_entries_ = word(17);
        const uint32_t fat_sectors = word(22);
        // Both values are factors of the cluster size, which chain() divides by, so a zero has to
        // be refused here.
        if (bytes_per_sector_ == 0 || sectors_per_cluster_ == 0) {
            throw std::runtime_error("the disk image has no FAT boot sector");
        }
        // The FATs follow the reserved sectors, then come the root directory and the data area.
        // With 512-byte sectors, 1 reserved sector, 2 FATs of 200 sectors and 512 root entries,
        // these start at bytes 512, 205312 and 221696.
        fat_ = reserved * bytes_per_sector_;
        root_ = (reserved + fats * fat_sectors) * bytes_per_sector_;
        data_ = root_ + root_entries_ * 32;
        cluster_bytes_ = bytes_per_sector_ * sectors_per_cluster_;
    }

    // Every file under the root, by path ("/" between folders).
    std::map<std::string, DiskFile> files() {
        std::map<std::string, DiskFile> found;
        // The FAT16 root directory is a fixed area outside the clusters, so it is sliced directly;
        // folders below it are read as chains.
        read_directory(slice(root_, root_entries_ * 32), "", 0, &found);
        return found;
    }

  private:
    // Offsets past the end read as 0, so a truncated image yields empty or ended structures and no
    // access outside the string.
    uint32_t byte(uint64_t at) const {
        return at < disk_.size() ? static_cast<unsigned char>(disk_[at]) : 0;
    }
    uint32_t word(uint64_t at) const { return byte(at) | byte(at + 1) << 8; }
    uint32_t dword(uint64_t at) const { return word(at) | word(at + 2) << 16; }

    std::string slice(uint64_t at, uint64_t count) const {
        return at < disk_.size() ? disk_.substr(at, count) : "";
    }

    // The bytes of a cluster chain, at most `limit` of them. A damaged
    // chain (a loop, a cluster off the disk) ends the bytes there.
    std::string chain(uint32_t cluster, uint64_t limit) const {
        std::string bytes;
        // Values below 2 and from FFF0h up are not data clusters and end the chain. A chain can't
        // have more links than the disk has clusters, so the step limit stops a loop.
        for (size_t steps = 0; cluster >= 2 && cluster < 0xFFF0 && bytes.size() < limit &&
                               steps < disk_.size() / cluster_bytes_;
             ++steps) {
            // The data area begins with cluster 2: with 512-byte clusters, cluster 5 starts 1536
            // bytes into it.
            bytes += slice(data_ + uint64_t{cluster - 2} * cluster_bytes_, cluster_bytes_);
            cluster = word(fat_ + uint64_t{cluster} * 2);
        }
        // The last cluster is usually only partly used: a 700-byte file arrives here as 1024 bytes
        // and is cut to 700.
        return bytes.substr(0, std::min<uint64_t>(limit, bytes.size()));
    }

    // Adds the files among these 32-byte entries to found and calls itself for folders. Folders
    // get no entry of their own, so an empty one leaves no trace in the result.
    void read_directory(const std::string& entries, const std::string& prefix, int depth,
                        std::map<std::string, DiskFile>* found) {
        // Bounds the recursion in case a damaged folder's cluster leads back to one of its
        // parents.
        constexpr int deepest = 16;
        for (size_t at = 0; at + 32 <= entries.size() && depth < deepest; at += 32) {
            const unsigned char first = static_cast<unsigned char>(entries[at]);
            const unsigned char attributes = static_cast<unsigned char>(entries[at + 11]);
            // A zero first byte marks the end of the directory; what follows was never used.
            if (first == 0) {
                return;
            }
            if (first == 0xE5 || (attributes & 0x0F) == 0x0F || (attributes & 0x08) != 0 ||
                first == '.') {
                continue;  // deleted, a long-name part, the volume label, . and ..
            }
            std::string base = entries.substr(at, 8), extension = entries.substr(at + 8, 3);
            if (first == 0x05) {
                base[0] = static_cast<char>(0xE5);  // a name that starts with E5h
            }
            // Names are padded with spaces. For an all-space extension find_last_not_of gives
            // npos, and npos + 1 wraps to 0, so the whole text is erased and no dot is added
            // below.
            base.erase(base.find_last_not_of(' ') + 1);
            extension.erase(extension.find_last_not_of(' ') + 1);
            const std::string name = prefix + base + (extension.empty() ? "" : "." + extension);
            auto field = [&entries, at](size_t offset) {
                return static_cast<uint32_t>(static_cast<unsigned char>(entries[at + offset]) |
                                             static_cast<unsigned char>(entries[at + offset + 1])
                                                 << 8);
            };
            const uint32_t cluster = field(26);
            if (attributes & attribute_directory) {
                // A directory entry records no size, so the limit is the whole disk and the
                // chain's own end decides.
                read_directory(chain(cluster, disk_.size()), name + "/", depth + 1, found);
                continue;
            }
            const uint32_t time = field(22), date = field(24);
            DiskFile& file = (*found)[name];
            file.entry.attributes = attributes;
            // A date packs years since 1980, month and day into 7, 4 and 5 bits: 1689h is 11, 4,
            // 9, or 9 April 1991. A time packs hours, minutes and half seconds into 5, 6 and 5
            // bits, so 3005h is 06:00:10.
            file.entry.stamp = {
                static_cast<int>(1980 + (date >> 9)), static_cast<int>(date >> 5 & 15),
                static_cast<int>(date & 31),          static_cast<int>(time >> 11),
                static_cast<int>(time >> 5 & 63),     static_cast<int>((time & 31) * 2)};
            // The 32-bit size is stored as two words, the low one first.
            const uint32_t size = field(28) | field(30) << 16;
            file.bytes = chain(cluster, size);
        }
    }

    std::string disk_;
    uint32_t bytes_per_sector_ = 0, sectors_per_cluster_ = 0, root_entries_ = 0;
    uint64_t fat_ = 0, root_ = 0, data_ = 0, cluster_bytes_ = 1;
};

// --- The batch ----------------------------------------------------------

// Batch lines that put the last return code into CMT (tens, 0 to 25) and
// CMU (units). FreeCOM takes IF ERRORLEVEL n modulo 256, so no tested level
// may pass 255: with tens 25 the units go to 5 only.
const char* const return_code_lines[] = {
    "SET CMT=0",
    "SET CMU=0",
    "SET CMUL=1 2 3 4 5 6 7 8 9",
    // One batch line, in two pieces.
    ("FOR %%N IN (1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25) DO IF "
     "ERRORLEVEL %%N0 SET CMT=%%N"),
    "IF ERRORLEVEL 250 SET CMUL=1 2 3 4 5",
    "FOR %%N IN (%CMUL%) DO IF ERRORLEVEL %CMT%%%N SET CMU=%%N",
};

// Builds the batch lines of one case. number counts from 1 over the whole batch, while
// dos_case_folder counts from 0. The drive is selected by a line of its own because CD doesn't
// change the current drive.
std::string batch_for(const QemuDos& dos, const DosCase& test_case, size_t number) {
    const std::string case_folder = dos_case_folder(number - 1);
    const std::string out = "C:\\OUT\\" + two_digits(number);
    // The serial line tells the runner which case runs, for its time limit.
    std::vector<std::string> lines = {"ECHO CASE" + two_digits(number) + ">COM1", "CLS",
                                      "C:", "CD " + case_folder.substr(2)};
    // environment_lines fills this with the lines that undo its settings; they go near the end so
    // the next case starts from the same environment.
    std::vector<std::string> restore;
    const std::vector<std::string> settings =
        environment_lines(test_case, number, dos.path, dos.comspec, &restore);
    const std::vector<std::string> commands = command_lines(test_case, number);
    lines.insert(lines.end(), settings.begin(), settings.end());
    lines.insert(lines.end(), commands.begin(), commands.end());
    // Must come directly after the case's commands: SCRDUMP is a program too, and its own return
    // code would replace the one to be recorded.
    lines.insert(lines.end(), std::begin(return_code_lines), std::end(return_code_lines));
    lines.push_back("C:\\BIN\\SCRDUMP " + out + "\\SCREEN.DMP");
    // For return code 137, the highest tens level reached is 130, so CMT is 13; the units loop
    // then stops matching after 137, so CMU is 7 and the file says 137. A code of 5 is written as
    // 05.
    lines.push_back("ECHO %CMT%%CMU%>" + out + "\\RC.TXT");
    lines.insert(lines.end(), {"SET CMT=", "SET CMU=", "SET CMUL="});
    lines.push_back("IF EXIST C:\\OUT\\RECORD.LOG COPY C:\\OUT\\RECORD.LOG " + out + " >NUL");
    // Deleted after the copy, or a later case that writes no record would be given this one.
    lines.push_back("IF EXIST C:\\OUT\\RECORD.LOG DEL C:\\OUT\\RECORD.LOG");
    lines.insert(lines.end(), restore.begin(), restore.end());
    // Comes last in the case, so that the output files written above are on the disk before the
    // next case can hang.
    lines.push_back("A:\\FLUSH");
    std::string batch;
    for (const std::string& line : lines) {
        batch += line + "\r\n";
    }
    return batch;
}

// --- One qemu start -------------------------------------------------------

struct Start {
    fs::path root;  // its temporary folder
    fs::path log;
    fs::path disk;  // C:
    // The image path with "@@" and a byte offset, the form in which mtools addresses a partition
    // inside a disk image.
    std::string mtools_disk;
};

// A hard disk image with a partition table and one FAT16 partition holding
// the staged tree; returns its cylinders.
int make_disk(const Start& start, const fs::path& stage, const std::vector<DosCase>& cases,
              const std::vector<size_t>& numbers) {
    int cylinders = 0;
    write_file(start.disk, partitioned_disk(stage, &cylinders));

    // The -m option keeps the modification times, which run_start has set on the staged files; -s
    // copies folders with their contents.
    std::vector<std::string> copy = {"mcopy", "-i", start.mtools_disk, "-s", "-m", "-Q"};
    for (const auto& entry : fs::directory_iterator(stage)) {
        copy.push_back(entry.path().string());
    }
    copy.push_back("::/");
    // The boot sector's geometry must be the disk's: the kernel reads with it.
    if (run_tool(
            {find_tool("mkfs.fat"), "-F", "16", "-s", "1", "-g",
             std::to_string(dos_disk_heads) + "/" + std::to_string(dos_disk_sectors_per_track),
             "-h", std::to_string(dos_partition_start), "--offset",
             std::to_string(dos_partition_start), start.disk.string(), partition_kib(cylinders)},
            start.log) != 0 ||
        run_tool(copy, start.log) != 0) {
        throw std::runtime_error("cannot make the disk image: " + read_file(start.log));
    }
    std::string disk = read_file(start.disk);
    // Replaces eight bytes with eight, leaving out the string's terminator, so nothing after the
    // name moves.
    disk.replace(dos_partition_offset + oem_name_offset, sizeof disk_oem_name - 1, disk_oem_name);
    write_file(start.disk, disk);
    for (size_t i = 0; i < cases.size(); ++i) {
        // Attributes are set on the image after the copy, one mattrib run for each path. cases and
        // numbers run in parallel: numbers[i] names the folder of cases[i].
        for (const auto& [path, attributes] : cases[i].attributes) {
            std::vector<std::string> command = {"mattrib", "-i", start.mtools_disk};
            for (const std::string& flag : mattrib_flags(attributes)) {
                command.push_back(flag);
            }
            command.push_back("::/CASE" + two_digits(numbers[i]) + "/" + upper_case(path));
            if (run_tool(command, start.log) != 0) {
                throw std::runtime_error("cannot set the attributes of " + command.back());
            }
        }
    }
    return cylinders;
}

// C: through qemu's blkdebug, which fails (EIO) every read of the options'
// bad sector: the file's first cluster as mshowfat lists it (the cases'
// files are copied onto a new disk, so each is in one run of clusters of
// one sector) and the data area's start from the boot sector's fields.
std::string disk_with_bad_sector(const QemuOptions& options, const Start& start) {
    const fs::path listing = start.root / "clusters.txt";
    // The listing serves as the tool's log, so it holds the error text when the tool fails.
    if (run_tool({"mshowfat", "-i", start.mtools_disk, "::/" + options.disk_bad_file}, listing) !=
        0) {
        throw std::runtime_error("cannot list the clusters: " + read_file(listing));
    }
    const std::string text = read_file(listing);
    const size_t open = text.find('<');
    if (open == std::string::npos) {
        throw std::runtime_error("no clusters listed: " + text);
    }
    const std::string disk = read_file(start.disk);
    // Reads a little-endian word of the boot sector, as FatReader does, but at its offset in the
    // whole disk image.
    const auto field = [&](size_t offset) {
        return static_cast<unsigned char>(disk[dos_partition_offset + offset]) |
               static_cast<unsigned char>(disk[dos_partition_offset + offset + 1]) << 8;
    };
    const int reserved = field(14),
              fats = static_cast<unsigned char>(disk[dos_partition_offset + 16]);
    const int root_sectors = field(17) * 32 / 512, fat_sectors = field(22);
    // Counted from the start of the disk in 512-byte sectors; stol stops at the first character
    // after the number. With the partition at sector 63, 1 reserved sector, 2 FATs of 200, 32 root
    // sectors, first cluster 7 and disk_bad_sector 1, the sum is 63 + 1 + 400 + 32 + 7 - 2 + 1 =
    // 502.
    const long sector = dos_partition_offset / 512 + reserved + fats * fat_sectors + root_sectors +
                        std::stol(text.substr(open + 1)) - 2 + options.disk_bad_sector;
    const fs::path config = start.root / "blkdebug.cfg";
    write_file(config, "[inject-error]\nevent = \"read_aio\"\nerrno = \"5\"\nsector = \"" +
                           std::to_string(sector) + "\"\n");
    return "blkdebug:" + config.string() + ":" + start.disk.string();
}

// Sends one command to the qemu monitor and returns its answer.
class Monitor {
  public:
    // A failure here is not reported: ask then returns an empty string, which callers treat as no
    // answer. This is needed because qemu may not have made its socket yet, or may already be
    // gone.
    explicit Monitor(const fs::path& socket_path) {
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const std::string path = socket_path.string();
        if (socket_ < 0 || path.size() >= sizeof(address.sun_path)) {
            return;
        }
        std::copy(path.begin(), path.end(), address.sun_path);
        // Limits each receive to two seconds, so a qemu that doesn't answer can't hold up the time
        // limits kept in run_start.
        const struct timeval limit = {2, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        if (connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            close(socket_);
            socket_ = -1;
            return;
        }
        // The greeting ends with a prompt as well. Left unread, it would be taken as the answer to
        // the first command.
        answer_to_prompt();  // the greeting
    }
    ~Monitor() {
        if (socket_ >= 0) {
            close(socket_);
        }
    }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    std::string ask(const std::string& command) {
        if (socket_ < 0) {
            return "";
        }
        const std::string line = command + "\n";
        // Without MSG_NOSIGNAL, writing to a qemu that has just ended would raise SIGPIPE and end
        // the test process.
        if (send(socket_, line.data(), line.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(line.size())) {
            return "";
        }
        return answer_to_prompt();
    }

  private:
    // Collects text until the prompt shows that the command is done. On a timeout or a closed
    // connection it returns what has arrived, so callers check that the answer is whole.
    std::string answer_to_prompt() {
        std::string answer;
        char buffer[4096];
        while (answer.find("(qemu) ") == std::string::npos) {
            const ssize_t count = recv(socket_, buffer, sizeof buffer, 0);
            if (count <= 0) {
                break;
            }
            answer.append(buffer, static_cast<size_t>(count));
        }
        return answer;
    }

    int socket_ = -1;
};

// The values of an `xp` answer ("<address>: 0x.. 0x.. ..." lines), in order.
std::vector<unsigned> memory_values(const std::string& answer) {
    std::vector<unsigned> values;
    std::istringstream lines(answer);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(": 0x");
        // Skips the echoed command and the prompt, which have no such text. From "000b8000: 0x0720
        // 0x0741" the loop below takes 0720h and 0741h.
        if (colon == std::string::npos) {
            continue;
        }
        std::istringstream words(line.substr(colon + 1));
        for (std::string word; words >> word && word.rfind("0x", 0) == 0;) {
            values.push_back(static_cast<unsigned>(std::stoul(word, nullptr, 16)));
        }
    }
    return values;
}

// The text screen and cursor from guest memory: B800:0000 and the cursor
// of page 0 in the BIOS data area (0450h: column, then row).
void read_screen_from_monitor(const fs::path& socket_path, DosCaseResult* result) {
    Monitor monitor(socket_path);
    // Each cell is a 16-bit value with the character in the low byte and the colour in the high
    // byte, hence the half-word format and the mask below.
    const std::vector<unsigned> cells =
        memory_values(monitor.ask("xp /" + std::to_string(screen_bytes) + "xh 0xb8000"));
    const std::vector<unsigned> cursor = memory_values(monitor.ask("xp /2xb 0x450"));
    // A partial answer is ignored as a whole, so the result keeps its earlier screen and doesn't
    // get a mixture.
    if (cells.size() == screen_bytes) {
        for (int row = 0; row < 25; ++row) {
            result->screen[row].clear();
            for (int column = 0; column < 80; ++column) {
                result->screen[row] += static_cast<char>(cells[row * 80 + column] & 0xFF);
            }
        }
    }
    if (cursor.size() == 2) {
        result->cursor_column = static_cast<int>(cursor[0]);
        result->cursor_row = static_cast<int>(cursor[1]);
    }
}

// When case `number` has an answer key and the screen shows the options'
// prompt text, types the key through the monitor; true when it did.
bool answer_prompt(const QemuOptions& options, size_t number, const fs::path& socket_path,
                   const fs::path& second_floppy) {
    // number comes from the serial line and is 0 during the boot. Cases without an answer key
    // return here, before any monitor traffic.
    if (options.prompt_text.empty() || number == 0 || number > options.prompt_answers.size() ||
        options.prompt_answers[number - 1].empty()) {
        return false;
    }
    DosCaseResult shown;
    read_screen_from_monitor(socket_path, &shown);
    for (const std::string& row : shown.screen) {
        if (row.find(options.prompt_text) != std::string::npos) {
            if (options.floppy_writable_at_answer) {
                // The floppy is exchanged before the key is sent, so that the program finds it
                // writable when it goes on. Each temporary Monitor closes its connection at the
                // end of its statement, which frees the socket for the next.
                Monitor(socket_path)
                    .ask("change floppy1 " + second_floppy.string() + " raw read-write");
            }
            Monitor(socket_path).ask("sendkey " + options.prompt_answers[number - 1]);
            return true;
        }
    }
    return false;
}

// The case numbers the serial line reported, and whether the batch ended.
struct Progress {
    size_t last_case = 0;  // 0 before the first
    bool done = false;
};

// Reads the whole serial file anew each time; the last CASE line wins.
Progress read_progress(const fs::path& serial) {
    Progress progress;
    std::istringstream lines(read_file(serial));
    for (std::string line; std::getline(lines, line);) {
        // qemu may still be writing the line, so both digits must be there: "CASE1" on its way to
        // "CASE12" is not taken for a case.
        if (line.rfind("CASE", 0) == 0 && line.size() >= 6 && isdigit(line[4]) &&
            isdigit(line[5])) {
            progress.last_case = std::stoul(line.substr(4, 2));
        } else if (line.rfind("DONE", 0) == 0) {
            progress.done = true;
        }
    }
    return progress;
}

// Sorts the disk's files by case: for case 3, CASE03/SUB/A.TXT becomes files["SUB/A.TXT"] and
// OUT/03/RC.TXT becomes outputs["RC.TXT"].
void read_results(const std::map<std::string, DiskFile>& disk, size_t number, DosCaseResult* out) {
    const std::string case_prefix = "CASE" + two_digits(number) + "/";
    const std::string out_prefix = "OUT/" + two_digits(number) + "/";
    for (const auto& [path, file] : disk) {
        if (path.rfind(case_prefix, 0) == 0) {
            out->files[path.substr(case_prefix.size())] = file.bytes;
            out->entries[path.substr(case_prefix.size())] = file.entry;
        } else if (path.rfind(out_prefix, 0) == 0) {
            out->outputs[path.substr(out_prefix.size())] = file.bytes;
        }
    }
    // Removes what it returns, so that the runner's own files don't show up among the case's
    // outputs; a missing file gives an empty string.
    auto take = [out](const char* name) {
        const auto found = out->outputs.find(name);
        std::string bytes = found != out->outputs.end() ? found->second : "";
        if (found != out->outputs.end()) {
            out->outputs.erase(found);
        }
        return bytes;
    };
    take("KEYS.TXT");
    const std::string code = take("RC.TXT");
    // stoi would throw on text without a number. It stops at the line end, so "137" followed by CR
    // and LF gives 137.
    if (!code.empty() && code[0] >= '0' && code[0] <= '9') {
        out->return_code = std::stoi(code);
    }
    const std::string screen = take("SCREEN.DMP");
    read_screen_dump(screen, out);
}

struct StartOutcome {
    std::vector<DosCaseResult> results;  // one for each case given
    // Also the index of the stopped case when stopped is set, since the cases run in order.
    size_t finished = 0;                 // cases run to their end
    bool stopped = false;                // a case (the next one) was stopped
    bool booted = false;                 // the batch reached its first case
    std::string log;
};

// Runs cases (numbered `numbers` in the whole batch) in one qemu start.
StartOutcome run_start(const QemuDos& dos, const std::vector<DosCase>& cases,
                       const std::vector<size_t>& numbers, const QemuOptions& options) {
    Start start;
    start.root = make_temporary_folder(dos.label);
    // The folder goes at the end, also when the start fails.
    struct Removal {
        // Declared before the qemu child, so it is destroyed after it: the folder goes once qemu
        // no longer uses it. Setting the keep variable in the environment leaves the folder for
        // inspection.
        fs::path root;
        const char* keep_variable;
        ~Removal() {
            if (getenv(keep_variable) == nullptr) {
                remove_temporary_folder(root);
            }
        }
    } removal{start.root, dos.keep_variable};
    start.log = start.root / "qemu.log";
    start.disk = start.root / "c.img";
    start.mtools_disk = start.disk.string() + "@@" + std::to_string(dos_partition_offset);
    const fs::path stage = start.root / "c";
    const fs::path floppy_stage = start.root / "a";
    const fs::path floppy = start.root / "a.img";
    const fs::path second_floppy = start.root / "b.img";
    const fs::path serial = start.root / "serial.txt";
    const fs::path monitor = start.root / "monitor.sock";
    fs::create_directories(floppy_stage);

    stage_drive(stage, cases, numbers);
    std::string batch = "@ECHO OFF\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const fs::path case_folder = stage / ("CASE" + two_digits(numbers[i]));
        for (const auto& [path, stamp] : cases[i].stamps) {
            // The files must be staged first, and nothing may write to them afterwards, or mcopy
            // would carry the wrong time onto the disk.
            set_modification_time(case_folder / upper_case(path), utc_seconds(stamp));
        }
        batch += batch_for(dos, cases[i], numbers[i]);
    }
    // DONE goes out before HALT ends qemu, which lets the runner tell a finished batch from a qemu
    // that ended early.
    write_file(floppy_stage / "AUTOEXEC.BAT", batch + "ECHO DONE>COM1\r\nA:\\HALT\r\n");
    write_file(floppy_stage / "HALT.COM",
               std::string(std::begin(halt_program), std::end(halt_program)));
    write_file(floppy_stage / "FLUSH.COM",
               std::string(std::begin(flush_program), std::end(flush_program)));

    StartOutcome outcome;
    // Sized now, so that cases that don't get to run still have a result in its default state.
    outcome.results.resize(cases.size());
    const int cylinders = make_disk(start, stage, cases, numbers);
    // The bad sector is found from the file's clusters, so the disk has to be complete by now.
    const std::string disk_file =
        options.disk_bad_file.empty() ? start.disk.string() : disk_with_bad_sector(options, start);
    // Works on a copy, since the batch is written into it and the guest may write to it too. The
    // -o option below overwrites an AUTOEXEC.BAT already on the floppy without asking.
    fs::copy_file(boot_image(dos), floppy);
    if (run_tool(
            {"mcopy", "-i", floppy.string(), "-o", "-Q", (floppy_stage / "AUTOEXEC.BAT").string(),
             (floppy_stage / "HALT.COM").string(), (floppy_stage / "FLUSH.COM").string(), "::/"},
            start.log) != 0) {
        throw std::runtime_error("cannot write the boot floppy: " + read_file(start.log));
    }
    if (run_tool({find_tool("mkfs.fat"), "-C", second_floppy.string(), "1440"}, start.log) != 0) {
        throw std::runtime_error("cannot make the second floppy: " + read_file(start.log));
    }
    if (!options.floppy_folder.empty()) {
        const fs::path floppy_files = start.root / "b";
        copy_upper(options.floppy_folder, floppy_files);
        std::vector<std::string> copy = {"mcopy", "-i", second_floppy.string(), "-s", "-m", "-Q"};
        for (const auto& entry : fs::directory_iterator(floppy_files)) {
            copy.push_back(entry.path().string());
        }
        copy.push_back("::/");
        if (run_tool(copy, start.log) != 0) {
            throw std::runtime_error("cannot fill the second floppy: " + read_file(start.log));
        }
    }

    // An outer limit in case this process dies and leaves qemu behind.
    const int outer_limit = options.boot_timeout_seconds +
                            options.case_timeout_seconds * static_cast<int>(cases.size() + 1);
    std::vector<std::string> qemu_command = {
        "timeout", "-s", "KILL", std::to_string(outer_limit), qemu_tool(), "-accel", "tcg"};
    // A negative shift leaves the guest's clock on real time; otherwise it advances with the
    // instructions executed.
    if (options.instruction_clock_shift >= 0) {
        qemu_command.insert(
            qemu_command.end(),
            {"-icount", "shift=" + std::to_string(options.instruction_clock_shift) + ",sleep=off"});
    }
    // With -no-reboot, a guest that restarts ends qemu and doesn't run the batch again. The disk's
    // heads, sectors and cylinders repeat those it was formatted with, and wait=off lets the guest
    // start before anyone connects to the monitor.
    qemu_command.insert(qemu_command.end(),
                        {"-display",
                         "none",
                         "-no-reboot",
                         "-nic",
                         "none",
                         "-boot",
                         "a",
                         "-drive",
                         "file=" + floppy.string() + ",if=floppy,format=raw",
                         "-drive",
                         "file=" + second_floppy.string() + ",if=floppy,index=1,format=raw" +
                             (options.floppy_write_protected ? ",readonly=on" : ""),
                         "-drive",
                         "file=" + disk_file + ",if=none,id=c,format=raw",
                         "-device",
                         "ahci,id=ahci",
                         "-device",
                         "ide-hd,drive=c,bus=ahci.0,cyls=" + std::to_string(cylinders) +
                             ",heads=" + std::to_string(dos_disk_heads) +
                             ",secs=" + std::to_string(dos_disk_sectors_per_track),
                         "-device",
                         "isa-debug-exit,iobase=0xf4,iosize=0x04",
                         "-serial",
                         "file:" + serial.string(),
                         "-monitor",
                         "unix:" + monitor.string() + ",server=on,wait=off"});
    Child qemu(qemu_command, {}, start.log);

    using Clock = std::chrono::steady_clock;
    Progress progress;
    auto deadline = Clock::now() + std::chrono::seconds(options.boot_timeout_seconds);
    auto next_look = Clock::now();
    while (!qemu.ended()) {
        const Progress now = read_progress(serial);
        // A new case number restarts the clock, so each case has its own time limit and the boot
        // has a separate one.
        if (now.last_case != progress.last_case) {
            deadline = Clock::now() + std::chrono::seconds(options.case_timeout_seconds);
        }
        progress = now;
        if (Clock::now() > deadline) {
            break;
        }
        // After a key has been typed, the prompt may stay on the screen for a moment; the pause of
        // a second keeps it from being answered again at once.
        if (Clock::now() >= next_look &&
            answer_prompt(options, progress.last_case, monitor, second_floppy)) {
            next_look = Clock::now() + std::chrono::seconds(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reads once more, because qemu may have written lines between the last look and its end.
    progress = read_progress(serial);
    outcome.booted = progress.last_case != 0 || progress.done;
    const auto running = std::find(numbers.begin(), numbers.end(), progress.last_case);
    // The case that last reported itself is still running, so those before it are finished: with
    // numbers 4 to 7 and last case 6, the index is 2 and cases 4 and 5 are done.
    outcome.finished = progress.done              ? cases.size()
                       : running != numbers.end() ? static_cast<size_t>(running - numbers.begin())
                                                  : 0;
    // Kept in a variable because ended() is also true after kill_group, and the log text below
    // needs to know which it was.
    const bool qemu_ended_alone = qemu.ended();
    if (!qemu_ended_alone) {
        if (outcome.finished < cases.size()) {
            // Must come before the kill, since the guest's memory goes with qemu.
            read_screen_from_monitor(monitor, &outcome.results[outcome.finished]);
        }
        qemu.kill_group();
        outcome.stopped = outcome.finished < cases.size();
    } else if (!progress.done) {
        outcome.stopped = true;  // qemu ended on its own in the middle
    }

    // Read after qemu has ended, so the image no longer changes; the part before the partition is
    // cut off, as FatReader expects.
    const std::map<std::string, DiskFile> disk =
        FatReader(read_file(start.disk).substr(dos_partition_offset)).files();
    for (size_t i = 0; i < cases.size(); ++i) {
        DosCaseResult& result = outcome.results[i];
        // The stopped case has no usable dump, so the screen and cursor taken from the monitor are
        // saved around read_results, which fills the same fields. Its files are still read, as far
        // as they had reached the disk.
        if (outcome.stopped && i == outcome.finished) {
            const std::array<std::string, 25> screen = result.screen;
            const int row = result.cursor_row, column = result.cursor_column;
            read_results(disk, numbers[i], &result);
            result.completed = false;
            result.timed_out = true;
            result.screen = screen;
            result.cursor_row = row;
            result.cursor_column = column;
        } else if (i < outcome.finished || progress.done) {
            read_results(disk, numbers[i], &result);
        }
    }
    outcome.log = read_file(start.log);
    if (outcome.stopped) {
        outcome.log +=
            (outcome.booted ? "case " + std::to_string(numbers[outcome.finished])
                            : std::string("the boot before case ") + std::to_string(numbers[0])) +
            (qemu_ended_alone ? ": qemu ended\n" : ": stopped at the time limit\n");
    }
    return outcome;
}

// Runs cases in qemu starts one after another: after a stopped case a new
// start takes the cases after it. A start that ends before its first case
// (no boot) ends the run.
void run_share(const QemuDos& dos, const std::vector<DosCase>& cases, size_t first, size_t count,
               const QemuOptions& options, QemuRun* run, std::mutex* lock) {
    // An index into the whole batch, from 0; the numbers given to run_start are one higher.
    size_t next = first;
    while (next < first + count) {
        std::vector<DosCase> share(cases.begin() + next, cases.begin() + first + count);
        std::vector<size_t> numbers;
        for (size_t i = next; i < first + count; ++i) {
            numbers.push_back(i + 1);
        }
        // Runs without the lock, so parallel shares don't wait for each other. The lock is taken
        // afterwards to merge the outcome into the common run.
        StartOutcome outcome = run_start(dos, share, numbers, options);
        std::lock_guard<std::mutex> guard(*lock);
        ++run->starts;
        run->log += outcome.log;
        for (size_t i = 0; i < share.size(); ++i) {
            // This also stores empty results for cases after a stopped one; the next start
            // overwrites them.
            run->cases[next + i] = std::move(outcome.results[i]);
        }
        if (!outcome.stopped) {
            return;
        }
        run->timed_out = true;
        // The same boot would most likely fail again for the remaining cases, so they keep their
        // default results.
        if (!outcome.booted) {
            return;
        }
        // Skips the finished cases and the stopped one: from index 3 with 2 finished, index 5 was
        // stopped and the next start begins at 6.
        next += outcome.finished + 1;
    }
}

}  // namespace

// Returns the first missing requirement as text for the reader, or an empty string when the checks
// here all pass.
std::string qemu_dos_missing(const QemuDos& dos) {
    if (!CERTMENU_DOS_BUILD) {
        return "this build has no DOS programs";
    }
    if (!fs::exists(boot_image(dos))) {
        return std::string("no ") + dos.name + " boot floppy at " + boot_image(dos).string();
    }
    const fs::path programs = CERTMENU_DOS_DIR;
    for (const char* program : {"CERTMENU.COM", "SCRDUMP.COM"}) {
        if (!fs::exists(programs / program)) {
            return (programs / program).string() + " is missing";
        }
    }
    if (qemu_tool().empty()) {
        return "qemu-system-i386 is missing (install qemu-system-x86)";
    }
    for (const char* tool : {"timeout", "mkfs.fat", "mcopy", "mattrib"}) {
        if (find_tool(tool).empty()) {
            return std::string(tool) + " is missing (install mtools and dosfstools)";
        }
    }
    return "";
}

bool qemu_dos_required(const QemuDos&) {
    // A build without the DOS programs has nothing to run (it registers no
    // DOS tests; the benchmark skips its DOS figures).
    return CERTMENU_DOS_BUILD && ci_is_true();
}

QemuRun run_qemu_dos(const QemuDos& dos, const std::vector<DosCase>& cases,
                     const QemuOptions& options) {
    if (cases.empty() || cases.size() > maximum_cases) {
        throw std::runtime_error("run_qemu_dos takes 1 to 99 cases");
    }
    QemuRun run;
    // Sized before the threads start, so they assign to existing elements and the vector is not
    // moved under them.
    run.cases.resize(cases.size());
    // A negative count is raised to 1 before the cast, which would turn it into a huge number.
    // There are at most as many starts as cases, so no share is empty.
    const size_t starts = std::clamp<size_t>(
        static_cast<size_t>(std::max(options.parallel_starts, 1)), 1, cases.size());
    std::mutex lock;
    std::vector<std::thread> threads;
    // One slot for each thread, so errors can be stored without the lock.
    std::vector<std::string> errors(starts);
    for (size_t share = 0, first = 0; share < starts; ++share) {
        // The first shares take the remainder: 10 cases in 4 starts are split 3, 3, 2, 2,
        // beginning at 0, 3, 6 and 8.
        const size_t count = cases.size() / starts + (share < cases.size() % starts ? 1 : 0);
        // share, first and count are copied because the loop changes or ends them while the thread
        // runs.
        threads.emplace_back([&, share, first, count] {
            // An exception that left the thread would end the whole process, so its text is kept
            // for the caller's thread.
            try {
                run_share(dos, cases, first, count, options, &run, &lock);
            } catch (const std::exception& error) {
                errors[share] = error.what();
            }
        });
        first += count;
    }
    // All threads must be joined before anything is thrown: they use this function's locals, and
    // destroying a running std::thread terminates the process.
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Throws the first error in share order; the results of the other shares are then lost to the
    // caller.
    for (const std::string& error : errors) {
        if (!error.empty()) {
            throw std::runtime_error(error);
        }
    }
    return run;
}
