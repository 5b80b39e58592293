// Files that create makes and files opened through links, in process: a
// created file takes its name whole at close (both ways: unnamed, and
// hidden where a file system has no unnamed files), a process killed during
// the write leaves the name as it was, and a change through a link goes to
// the name's own copy, never to what the link leads to.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <functional>

#include "host/dos/controls.h"
#include "host/internal_units.h"
#include "host/terminal/terminal.h"
#include "support/host_folder.h"

namespace {

constexpr uint32_t conventional_paragraphs = 0xA000;  // 640 KiB
constexpr uint16_t block_paragraphs = 0x1000;         // 64 KiB

class CreatedFiles : public HostFolder, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        HostFolder::SetUp();
        set_up_host_dos(CERTMENU_DRIVE_Z, default_dos_environment, conventional_paragraphs);
        replacement_use_unnamed_files(GetParam());
        ASSERT_FALSE(dos_resize_memory(program_segment(), 0x1000).failed);
        uint16_t largest = 0;
        const DosResult block = dos_allocate_memory(block_paragraphs, &largest);
        ASSERT_FALSE(block.failed);
        segment_ = block.value;
    }

    void TearDown() override {
        HostFolder::TearDown();
        replacement_use_unnamed_files(true);
    }

    DosResult write_text(uint16_t handle, const std::string& text) {
        memcpy(host_far_address(segment_, 0, text.size()), text.data(), text.size());
        return dos_write_file(handle, segment_, static_cast<uint16_t>(text.size()));
    }

    // The exit status of `check`, run in a child of its own whose current
    // folder is a 64 KiB file system mounted at disk/; small_disk_missing
    // when no such file system can be mounted here.
    static constexpr int small_disk_missing = 2;
    int on_small_disk(const std::function<bool()>& check) {
        const pid_t child = fork();
        if (child == 0) {
            const std::string disk = folder_ + "/disk";
            if (unshare(CLONE_NEWNS) != 0 ||
                mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
                mkdir(disk.c_str(), 0755) != 0 ||
                mount("none", disk.c_str(), "tmpfs", 0, "size=64k") != 0 ||
                chdir(disk.c_str()) != 0) {
                _exit(small_disk_missing);
            }
            _exit(check() ? 0 : 1);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            return -1;
        }
        return WEXITSTATUS(status);
    }

    uint16_t segment_ = 0;
};

TEST_P(CreatedFiles, TakeTheirNameWholeAtClose) {
    put("exhibit.tpl", "OLD TEMPLATE", 0640);
    const DosResult created = dos_create_file("EXHIBIT.TPL", 0);
    ASSERT_FALSE(created.failed);
    EXPECT_EQ(write_text(created.value, "NEW").value, 3);
    EXPECT_EQ(content("exhibit.tpl"), "OLD TEMPLATE");  // until the close
    EXPECT_FALSE(dos_close_file(created.value).failed);
    EXPECT_EQ(host_names(), std::set<std::string>{"exhibit.tpl"});
    EXPECT_EQ(content("exhibit.tpl"), "NEW");
    struct stat status;
    ASSERT_EQ(stat("exhibit.tpl", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);  // the mode of the file it replaced
}

// A create closed at once, as a copy's first step makes when the name is
// new: to DOS the name holds an empty file from then on, but the host's
// name takes it only when a call could see it. A create of the name anew
// (the copy's second step) drops it unseen, so the name holds no file
// until the whole copy takes it at its close; a delete drops it too. Once
// seen (an open), the empty file is at the name (it has no data for the
// disk, so it is not flushed), the next create of the name removes it at
// once, and the whole copy takes the name at its close. An empty create
// over an old file empties the name, keeping the old file's mode.
TEST_P(CreatedFiles, ClosedAtOnceTakeTheirNameEmptyWhenSeen) {
    const auto visible_names = [this] {
        std::set<std::string> names;
        for (const std::string& name : host_names()) {
            if (name.rfind(".certmenu-new-", 0) != 0) {
                names.insert(name);
            }
        }
        return names;
    };
    const DosResult unseen = dos_create_file("COPY.TXT", 0);
    ASSERT_FALSE(unseen.failed);
    EXPECT_FALSE(dos_close_file(unseen.value).failed);
    EXPECT_EQ(visible_names(), std::set<std::string>{});
    const DosResult anew = dos_create_file("COPY.TXT", 0);
    ASSERT_FALSE(anew.failed);
    EXPECT_EQ(write_text(anew.value, "WHOLE").value, 5);
    EXPECT_EQ(visible_names(), std::set<std::string>{});
    EXPECT_FALSE(dos_close_file(anew.value).failed);
    EXPECT_EQ(host_names(), std::set<std::string>{"COPY.TXT"});
    EXPECT_EQ(content("COPY.TXT"), "WHOLE");
    put("gone.txt", "GONE");
    const DosResult deleted = dos_create_file("GONE.TXT", 0);
    EXPECT_FALSE(dos_close_file(deleted.value).failed);
    EXPECT_EQ(content("gone.txt"), "GONE");
    EXPECT_FALSE(dos_delete_file("GONE.TXT").failed);
    EXPECT_EQ(host_names(), std::set<std::string>{"COPY.TXT"});
    ASSERT_EQ(unlink("COPY.TXT"), 0);

    const DosResult first = dos_create_file("EXHIBIT.TPL", 0);
    ASSERT_FALSE(first.failed);
    EXPECT_FALSE(dos_close_file(first.value).failed);
    EXPECT_EQ(visible_names(), std::set<std::string>{});
    const DosResult opened = dos_open_file("EXHIBIT.TPL", access_write);
    ASSERT_FALSE(opened.failed);
    EXPECT_EQ(host_names(), std::set<std::string>{"EXHIBIT.TPL"});
    EXPECT_EQ(content("EXHIBIT.TPL"), "");
    EXPECT_FALSE(dos_close_file(opened.value).failed);

    const DosResult second = dos_create_file("EXHIBIT.TPL", 0);
    ASSERT_FALSE(second.failed);
    EXPECT_FALSE(exists("EXHIBIT.TPL"));  // until the copy is whole
    EXPECT_EQ(write_text(second.value, "NEW TEMPLATE").value, 12);
    EXPECT_FALSE(dos_close_file(second.value).failed);
    EXPECT_EQ(host_names(), std::set<std::string>{"EXHIBIT.TPL"});
    EXPECT_EQ(content("EXHIBIT.TPL"), "NEW TEMPLATE");

    put("old.txt", "OLD", 0640);
    const DosResult emptied = dos_create_file("OLD.TXT", 0);
    ASSERT_FALSE(emptied.failed);
    EXPECT_FALSE(dos_close_file(emptied.value).failed);
    EXPECT_EQ(content("old.txt"), "OLD");               // until a call could see it
    EXPECT_FALSE(dos_find_first("OLD.TXT", 0).failed);  // a search sees it
    EXPECT_EQ(host_names(), (std::set<std::string>{"EXHIBIT.TPL", "old.txt"}));
    EXPECT_EQ(content("old.txt"), "");
    struct stat status;
    ASSERT_EQ(stat("old.txt", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// A file larger than the bytes that pile up before the disk is set to write
// them (written in full 65,520-byte blocks, each its own bytes, and a short
// last one) takes its name whole, every byte where it was written.
TEST_P(CreatedFiles, WrittenInManyBlocksTakeTheirNameWhole) {
    put("exhibit.tpl", "OLD TEMPLATE");
    constexpr uint16_t block_bytes = 65520;
    constexpr int blocks = 150;  // over 9 MiB
    const DosResult created = dos_create_file("EXHIBIT.TPL", 0);
    ASSERT_FALSE(created.failed);
    std::string expected;
    for (int block = 0; block < blocks; ++block) {
        const std::string text(block + 1 == blocks ? 1000 : block_bytes,
                               static_cast<char>('A' + block % 26));
        ASSERT_EQ(write_text(created.value, text).value, text.size()) << block;
        expected += text;
    }
    EXPECT_EQ(content("exhibit.tpl"), "OLD TEMPLATE");  // until the close
    EXPECT_FALSE(dos_close_file(created.value).failed);
    EXPECT_EQ(host_names(), std::set<std::string>{"exhibit.tpl"});
    EXPECT_TRUE(content("exhibit.tpl") == expected);
}

// Each write stores its bytes in its own call, though the file is written
// in whole blocks: under a file size limit the write that meets it comes
// back short (or fails) at once, and zeros that would fill the block past
// the limit cost no byte of data. A file that met the limit never takes the
// name.
TEST_P(CreatedFiles, MeetALimitAtTheWriteThatReachesIt) {
    constexpr uint16_t block_bytes = 65520;
    constexpr int failed = -1;
    const struct {
        rlim_t limit;
        int stored[2];  // by each of two writes of a block
        bool whole;
    } cases[] = {
        {65520, {block_bytes, failed}, false},
        {100000, {block_bytes, 100000 - block_bytes}, false},
        {131040, {block_bytes, block_bytes}, true},  // to the byte
    };
    struct rlimit unlimited;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    signal(SIGXFSZ, SIG_IGN);
    for (const auto& row : cases) {
        put("exhibit.tpl", "OLD TEMPLATE");
        const DosResult created = dos_create_file("EXHIBIT.TPL", 0);
        ASSERT_FALSE(created.failed);
        const struct rlimit limit = {row.limit, unlimited.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        std::string expected;
        for (int block = 0; block < 2; ++block) {
            const std::string text(block_bytes, static_cast<char>('A' + block));
            const DosResult written = write_text(created.value, text);
            EXPECT_EQ(written.failed ? failed : written.value, row.stored[block])
                << row.limit << " " << block;
            expected += text;
        }
        EXPECT_EQ(dos_close_file(created.value).failed, !row.whole) << row.limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        EXPECT_TRUE(content("exhibit.tpl") == (row.whole ? expected : "OLD TEMPLATE")) << row.limit;
        EXPECT_EQ(host_names(), std::set<std::string>{"exhibit.tpl"}) << row.limit;
    }
    signal(SIGXFSZ, SIG_DFL);
}

// What a created file's handle reads back ends where its data ends, and a
// cut (a write of 0 bytes) is where the next write goes on.
TEST_P(CreatedFiles, ReadBackAndCutAtTheirData) {
    const DosResult created = dos_create_file("EXHIBIT.TPL", 0);
    ASSERT_FALSE(created.failed);
    ASSERT_EQ(write_text(created.value, "0123456789").value, 10);
    ASSERT_FALSE(dos_move_pointer(created.value, -4).failed);
    const DosResult read = dos_read_file(created.value, segment_, 1000);
    ASSERT_FALSE(read.failed);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(host_far_address(segment_, 0, read.value)),
                          read.value),
              "6789");
    ASSERT_FALSE(dos_move_pointer(created.value, -6).failed);
    EXPECT_EQ(write_text(created.value, "").value, 0);
    EXPECT_EQ(write_text(created.value, "AB").value, 2);
    EXPECT_FALSE(dos_close_file(created.value).failed);
    EXPECT_EQ(content("EXHIBIT.TPL"), "0123AB");
}

TEST_P(CreatedFiles, AreGoneWhenTheirNameIsDeletedWhileOpen) {
    put("exhibit.tpl", "OLD TEMPLATE");
    const DosResult created = dos_create_file("EXHIBIT.TPL", 0);
    ASSERT_FALSE(created.failed);
    write_text(created.value, "PART");
    EXPECT_FALSE(dos_delete_file("exhibit.tpl").failed);
    EXPECT_FALSE(dos_close_file(created.value).failed);
    EXPECT_EQ(host_names(), std::set<std::string>{});

    const DosResult fresh = dos_create_file("NEW.TXT", 0);  // no old file
    EXPECT_FALSE(dos_delete_file("new.txt").failed);
    dos_close_file(fresh.value);
    EXPECT_EQ(host_names(), std::set<std::string>{});
}

// A file that cannot be whole on disk never takes the name, not even for a
// moment: its close fails and the old file stands.
TEST_P(CreatedFiles, NeverTakeTheNameWhenTheyCannotBeWhole) {
    for (const bool short_write : {true, false}) {
        put("exhibit.tpl", "OLD TEMPLATE");
        const DosResult created = dos_create_file("EXHIBIT.TPL", 0);
        ASSERT_FALSE(created.failed);
        if (short_write) {
            host_fail_call(HostCall::Write, 1, 0);  // a full disk stores half
        } else {
            replacement_fail_syncs(true);
        }
        write_text(created.value, "NEW TEMPLATE");
        EXPECT_TRUE(dos_close_file(created.value).failed) << short_write;
        replacement_fail_syncs(false);
        EXPECT_EQ(content("exhibit.tpl"), "OLD TEMPLATE") << short_write;
        EXPECT_EQ(host_names(), std::set<std::string>{"exhibit.tpl"}) << short_write;
    }
}

TEST_P(CreatedFiles, LeaveTheNameAsItWasWhenTheProcessIsKilled) {
    put("exhibit.tpl", "OLD TEMPLATE");
    const pid_t child = fork();
    if (child == 0) {
        const DosResult created = dos_create_file("EXHIBIT.TPL", 0);
        write_text(created.value, "PART OF A NEW TEMPLATE");
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(content("exhibit.tpl"), "OLD TEMPLATE");

    // The hidden way leaves a hidden file, which the next run removes; the
    // hidden file of a create still open stays.
    EXPECT_EQ(host_names().size(), GetParam() ? 1u : 2u);
    const DosResult open = dos_create_file("OTHER.TXT", 0);
    ASSERT_FALSE(open.failed);
    write_text(open.value, "OTHER");
    replacement_remove_stale(folder_);
    EXPECT_EQ(host_names().size(), GetParam() ? 1u : 2u);
    EXPECT_FALSE(dos_close_file(open.value).failed);
    EXPECT_EQ(host_names(), (std::set<std::string>{"OTHER.TXT", "exhibit.tpl"}));
}

// A signal that the run's handlers catch (SIGTERM) ends it leaving no file
// of its own: a create part written and one closed at once (held apart)
// leave no hidden file, whichever way they were written.
TEST_P(CreatedFiles, LeaveNoFileOfTheirOwnWhenACaughtSignalEndsTheRun) {
    put("exhibit.tpl", "OLD TEMPLATE");
    const pid_t child = fork();
    if (child == 0) {
        host_set_terminal_display(false);  // the run's handlers, as host/main.cpp has them
        const DosResult held = dos_create_file("EMPTY.TXT", 0);
        dos_close_file(held.value);
        const DosResult created = dos_create_file("EXHIBIT.TPL", 0);
        write_text(created.value, "PART OF A NEW TEMPLATE");
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(host_names(), std::set<std::string>{"exhibit.tpl"});
    EXPECT_EQ(content("exhibit.tpl"), "OLD TEMPLATE");
}

// On a full disk the old file's space is free for the new one, as after
// DOS's create: a file system of 64 KiB holds a 40 KiB template and takes a
// new 40 KiB one. The small file system is mounted in a child of its own.
TEST_P(CreatedFiles, HaveTheOldFilesSpaceOnAFullDisk) {
    const int status = on_small_disk([&] {
        put("disk/exhibit.tpl", std::string(40 * 1024, 'o'));
        const DosResult created = dos_create_file("EXHIBIT.TPL", 0);
        const std::string text(40 * 1024, 'n');
        const bool stored = !created.failed && write_text(created.value, text).value == text.size();
        const bool closed = !dos_close_file(created.value).failed;
        return stored && closed && content("disk/exhibit.tpl") == text;
    });
    if (status == small_disk_missing) {
        GTEST_SKIP() << "no small file system can be mounted here (it needs root)";
    }
    EXPECT_EQ(status, 0) << "the new template did not fit";
}

// A name that is one of two hard links is never removed to make room on a
// full disk (that frees nothing): the copy that does not fit fails and the
// name stays the link it was.
TEST_P(CreatedFiles, LeaveALinkedNameOnAFullDisk) {
    const int status = on_small_disk([&] {
        const std::string old(40 * 1024, 'o');
        put("disk/other.txt", old);
        if (link("other.txt", "exhibit.tpl") != 0) {
            return false;
        }
        const DosResult created = dos_create_file("EXHIBIT.TPL", 0);
        const std::string text(40 * 1024, 'n');
        const bool short_write =
            !created.failed && write_text(created.value, text).value < text.size();
        const bool close_failed = dos_close_file(created.value).failed;
        struct stat entry;
        const bool linked = lstat("exhibit.tpl", &entry) == 0 && entry.st_nlink == 2;
        return short_write && close_failed && linked && content("disk/exhibit.tpl") == old;
    });
    if (status == small_disk_missing) {
        GTEST_SKIP() << "no small file system can be mounted here (it needs root)";
    }
    EXPECT_EQ(status, 0) << "the linked name did not stay as it was";
}

INSTANTIATE_TEST_SUITE_P(Ways, CreatedFiles, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "unnamed" : "hidden";
                         });

class ThroughLinks : public CreatedFiles {};

struct LinkCase {
    const char* name;
    bool symbolic;
    uint8_t access;
    int read_first;  // bytes read before the write
    const char* after;
};

// The name gets its own copy at the first change; what it led to stays.
TEST_P(ThroughLinks, ChangesGoToTheNamesOwnCopy) {
    const LinkCase cases[] = {
        {"symbolic link, written", true, access_write, 0, "AB23456789"},
        {"hard link, written", false, access_write, 0, "AB23456789"},
        {"symbolic link, read then written", true, 2, 3, "012AB56789"},
        {"hard link, read then written", false, 2, 3, "012AB56789"},
    };
    for (const LinkCase& test : cases) {
        put("target.txt", "0123456789", 0600);
        const int linked = test.symbolic ? symlink("target.txt", (folder_ + "/LINK.TXT").c_str())
                                         : link((folder_ + "/target.txt").c_str(),
                                                (folder_ + "/LINK.TXT").c_str());
        ASSERT_EQ(linked, 0);
        const DosResult open = dos_open_file("link.txt", test.access);
        ASSERT_FALSE(open.failed) << test.name;
        if (test.read_first > 0) {
            EXPECT_EQ(dos_read_file(open.value, segment_, test.read_first).value, test.read_first);
        }
        EXPECT_EQ(content("target.txt"), "0123456789");
        EXPECT_EQ(write_text(open.value, "AB").value, 2) << test.name;
        EXPECT_FALSE(dos_close_file(open.value).failed);
        EXPECT_EQ(content("target.txt"), "0123456789") << test.name;
        EXPECT_EQ(content("LINK.TXT"), test.after) << test.name;
        struct stat status;
        ASSERT_EQ(lstat((folder_ + "/LINK.TXT").c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode) && status.st_nlink == 1) << test.name;
        EXPECT_EQ(status.st_mode & 07777, 0600u) << test.name;  // the file's own mode
        EXPECT_EQ(host_names(), (std::set<std::string>{"LINK.TXT", "target.txt"})) << test.name;
        unlink((folder_ + "/LINK.TXT").c_str());
    }
}

TEST_P(ThroughLinks, StampsGoToTheNamesOwnCopyAndReadsLeaveTheLink) {
    put("target.txt", "0123456789");
    ASSERT_EQ(symlink("target.txt", (folder_ + "/LINK.TXT").c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat("target.txt", &before), 0);
    const DosResult open = dos_open_file("link.txt", access_write);
    ASSERT_FALSE(open.failed);
    const FileStamp stamp = {4 << 11 | 5 << 5 | 3, (2001 - 1980) << 9 | 2 << 5 | 3};
    EXPECT_FALSE(dos_set_file_stamp(open.value, stamp).failed);
    dos_close_file(open.value);
    struct stat target, name;
    ASSERT_EQ(stat("target.txt", &target), 0);
    ASSERT_EQ(lstat("LINK.TXT", &name), 0);
    EXPECT_EQ(target.st_mtime, before.st_mtime);
    EXPECT_TRUE(S_ISREG(name.st_mode));
    EXPECT_NE(name.st_mtime, before.st_mtime);
    EXPECT_EQ(content("LINK.TXT"), "0123456789");

    ASSERT_EQ(symlink("target.txt", (folder_ + "/READ.TXT").c_str()), 0);
    const DosResult read = dos_open_file("read.txt", access_write);
    EXPECT_EQ(dos_read_file(read.value, segment_, 4).value, 5);  // opened for writing only
    dos_close_file(read.value);
    struct stat unchanged;
    ASSERT_EQ(lstat("READ.TXT", &unchanged), 0);
    EXPECT_TRUE(S_ISLNK(unchanged.st_mode));  // no change, no copy
}

// A private copy is the file's data whole or nothing: where the data cannot
// be read (here a descriptor open for writing only) no copy takes the name,
// which stays the link.
TEST_P(ThroughLinks, UnreadableDataMakesNoCopy) {
    put("target.txt", "0123456789");
    ASSERT_EQ(symlink("target.txt", (folder_ + "/LINK.TXT").c_str()), 0);
    const int unreadable = open((folder_ + "/target.txt").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(unreadable, 0);
    EXPECT_EQ(private_copy(folder_, folder_ + "/LINK.TXT", unreadable), -1);
    close(unreadable);
    struct stat status;
    ASSERT_EQ(lstat((folder_ + "/LINK.TXT").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(host_names(), (std::set<std::string>{"LINK.TXT", "target.txt"}));
}

// The copy has the file's date and time: a change that stored nothing (a
// write on a full disk) leaves the name's date as it was.
TEST_P(ThroughLinks, CopiesKeepTheFilesTimes) {
    put("target.txt", "0123456789");
    const timespec old_times[2] = {{981173106, 0}, {981173106, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder_ + "/target.txt").c_str(), old_times, 0), 0);
    ASSERT_EQ(symlink("target.txt", (folder_ + "/LINK.TXT").c_str()), 0);
    const DosResult open = dos_open_file("link.txt", access_write);
    ASSERT_FALSE(open.failed);
    host_fail_call(HostCall::Write, 1, 0);  // a full disk stores half of 1 byte
    EXPECT_EQ(write_text(open.value, "A").value, 0);
    EXPECT_FALSE(dos_close_file(open.value).failed);
    struct stat status;
    ASSERT_EQ(lstat((folder_ + "/LINK.TXT").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mtime, old_times[1].tv_sec);
    EXPECT_EQ(status.st_atime, old_times[0].tv_sec);
    EXPECT_EQ(content("LINK.TXT"), "0123456789");
}

INSTANTIATE_TEST_SUITE_P(Ways, ThroughLinks, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "unnamed" : "hidden";
                         });

}  // namespace
