// Load and execute on the host: a real child in the current directory with
// the tail, FCBs and environment; its output on the screen; its exit status
// as the return code word; DOS's error codes when nothing can start.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "host/dos/child_interface.h"
#include "linux/launch.h"
#include "support/host_folder.h"
#include "support/ordinary_user.h"
#include "support/process_view.h"
#include "support/runner_tools.h"

namespace {

class Launch : public HostFolder {
  protected:
    void SetUp() override {
        HostFolder::SetUp();
        host_set_environment({"PATH=C:\\BIN", "COMSPEC=Z:\\COMMAND.COM", "X=1 2"});
        host_reset_screen();
        fill_fcb(&test_launch.first_fcb, 0, "A", "TXT");
        fill_fcb(&test_launch.second_fcb, 2, "B", "");
    }

    void script(const std::string& name, const std::string& body) {
        put(name, "#!/bin/sh\n" + body + "\n", 0755);
    }

    // Gives a folder the modification time of a change an hour ago, or of
    // one just now.
    void folder_changed(const std::string& path, bool long_ago) {
        const time_t hour_ago = time(nullptr) - 3600;
        const struct timespec times[2] = {{hour_ago, 0}, {hour_ago, 0}};
        ASSERT_EQ(
            utimensat(AT_FDCWD, (folder_ + "/" + path).c_str(), long_ago ? times : nullptr, 0), 0);
    }
};

TEST_F(Launch, ChildGetsTailFcbsEnvironmentAndFolder) {
    script(
        "SHOW.COM",
        "{ printf '%s\\n' \"$1\" \"$2\" \"$3\" \"$4\" \"$#\" \"$PATH\" \"$COMSPEC\" \"$X\"; pwd; }"
        " > record.txt\nexit 7");
    const DosResult result = launch("show.com", " A.TXT  B:B ", 11);
    ASSERT_FALSE(result.failed) << result.value;
    EXPECT_EQ(dos_child_return_code(), 7);

    const uint8_t* first = reinterpret_cast<const uint8_t*>(&test_launch.first_fcb);
    const uint8_t* second = reinterpret_cast<const uint8_t*>(&test_launch.second_fcb);
    EXPECT_EQ(content("record.txt"), " A.TXT  B:B \n" + child_encode_hex(first, 12) + "\n" +
                                         child_encode_hex(second, 12) + "\n11\n4\nC:\\BIN\n" +
                                         "Z:\\COMMAND.COM\n1 2\n" + folder_ + "\n");
    EXPECT_EQ(child_encode_hex(first, 12),
              "00"
              "41"
              "20202020202020"
              "545854");
}

TEST_F(Launch, ChildOutputLandsOnTheScreen) {
    script("TALK.COM", "printf 'HI\\r\\n'; printf 'ERR' >&2");
    ASSERT_FALSE(launch("TALK.COM", "").failed);
    EXPECT_EQ(host_screen_row(0).substr(0, 3), "HI ");
    EXPECT_EQ(host_screen_row(1).substr(0, 4), "ERR ");
}

TEST_F(Launch, ReturnCodeWordFromExitOrSignal) {
    const struct {
        const char* body;
        uint16_t word;
    } cases[] = {
        {"exit 0", 0x0000},
        {"exit 255", 0x00FF},
        {"kill -KILL $$", 0x0109},
        {"kill -TERM $$", 0x010F},
    };
    for (const auto& test : cases) {
        script("END.COM", test.body);
        ASSERT_FALSE(launch("END.COM", "").failed) << test.body;
        EXPECT_EQ(dos_child_return_code(), test.word) << test.body;
    }
}

// Load and execute ends with the child, though a process it left running
// still holds its output; what the child wrote before it ended is shown.
TEST_F(Launch, EndsWhenTheChildEndsWhateverItLeftRunning) {
    script("LEAVE.COM",
           "printf 'BEFORE\\r\\n'; /bin/sleep 30 & echo $! > left.pid; printf 'AFTER'; exit 5");
    timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const DosResult result = launch("LEAVE.COM", "");
    clock_gettime(CLOCK_MONOTONIC, &end);
    const std::string left = content("left.pid");
    if (!left.empty()) {
        kill(std::stoi(left), SIGKILL);
    }
    ASSERT_FALSE(result.failed) << result.value;
    EXPECT_LT(end.tv_sec - start.tv_sec, 10) << "load and execute waited for the process left";
    EXPECT_EQ(dos_child_return_code(), 5);
    EXPECT_EQ(host_screen_row(0).substr(0, 7), "BEFORE ");
    EXPECT_EQ(host_screen_row(1).substr(0, 6), "AFTER ");
}

TEST_F(Launch, NothingStartsWhenThePathNamesNoProgram) {
    script("MARK.COM", "echo ran >> ran.txt\nexit 3");
    put("DATA.COM", "#!/bin/sh\necho ran >> ran.txt\n", 0644);
    put("JUNK.COM", "\x7f\x01 no program", 0755);
    put("FOLDER.COM/");
    ASSERT_FALSE(launch("mark.com", "").failed);
    ASSERT_EQ(dos_child_return_code(), 3);

    const struct {
        const char* path;
        uint16_t error;
    } cases[] = {
        {"nosuch.com", 2}, {"nodir\\mark.com", 3}, {"folder.com", 5},
        {"data.com", 5},   {"junk.com", 11},       {"Q:\\MARK.COM", 15},
    };
    for (const auto& test : cases) {
        const DosResult result = launch(test.path, "");
        EXPECT_TRUE(result.failed) << test.path;
        EXPECT_EQ(result.value, test.error) << test.path;
    }
    EXPECT_EQ(content("ran.txt"), "ran\n");
    EXPECT_EQ(dos_child_return_code(), 3);  // still the last child's
}

// A program that someone else could have changed (written, or replaced in
// its folder) is passed over as if it were not there, unless it is the
// interpreter that COMSPEC names.
TEST_F(Launch, ProgramsSomeoneElseCouldChangeArePassedOver) {
    put("OPEN/");
    put("STICKY/");
    ASSERT_EQ(chmod((folder_ + "/OPEN").c_str(), 0777), 0);
    ASSERT_EQ(chmod((folder_ + "/STICKY").c_str(), 01777), 0);
    const struct {
        const char* path;
        mode_t mode;
        const char* link;  // the path is a symbolic link to this one
        bool started;
    } cases[] = {
        {"OWN.COM", 0755, nullptr, true},
        {"GROUP.COM", 0775, nullptr, false},
        {"OTHERS.COM", 0757, nullptr, false},
        {"OPEN/PROG.COM", 0755, nullptr, false},
        {"STICKY/PROG.COM", 0755, nullptr, true},
        {"TO_OPEN.COM", 0, "OPEN/PROG.COM", false},
        {"OPEN/TO_OWN.COM", 0, "../OWN.COM", false},
        {"TO_OWN.COM", 0, "OWN.COM", true},
    };
    for (const auto& test : cases) {
        if (test.link != nullptr) {
            ASSERT_EQ(symlink(test.link, (folder_ + "/" + test.path).c_str()), 0) << test.path;
        } else {
            put(test.path, "#!/bin/sh\nexit 9\n", test.mode);
        }
    }
    for (const auto& test : cases) {
        std::string path = test.path;
        std::replace(path.begin(), path.end(), '/', '\\');
        const DosResult result = launch(path.c_str(), "");
        EXPECT_EQ(result.failed, !test.started) << test.path;
        EXPECT_EQ(result.value, test.started ? 0 : 2) << test.path;
    }
    for (const char* interpreter : {"COMSPEC=GROUP.COM", "comspec=GROUP.COM /E:512"}) {
        host_set_environment({interpreter});
        EXPECT_FALSE(launch("GROUP.COM", "").failed) << interpreter;
    }
    if (geteuid() == 0) {
        ASSERT_EQ(chown((folder_ + "/OWN.COM").c_str(), other_user, other_user), 0);
        EXPECT_EQ(launch("OWN.COM", "").value, 2) << "another user's program";
    }
}

// The host DOS keeps what it read of a folder for the next lookups: a
// program that appears in a folder after a launch that found nothing there
// is found by the next launch, whether a child or another process put it
// there, and whether the folder was last changed long ago or just now.
TEST_F(Launch, ProgramAddedToAFolderBetweenTwoLaunchesIsFound) {
    // The child's PATH is the DOS one: command -p finds chmod on the host's.
    script("MAKE.COM",
           "printf '#!/bin/sh\\nexit 6\\n' > BIN/CHILD.COM; command -p chmod 755 BIN/CHILD.COM");
    put("BIN/");
    for (const bool long_ago : {true, false}) {
        SCOPED_TRACE(long_ago ? "folder changed an hour ago" : "folder changed just now");
        remove((folder_ + "/BIN/OTHER.COM").c_str());
        remove((folder_ + "/BIN/CHILD.COM").c_str());

        folder_changed("BIN", long_ago);
        EXPECT_EQ(launch("BIN\\OTHER.COM", "").value, 2);
        put("BIN/OTHER.COM", "#!/bin/sh\nexit 4\n", 0755);  // not through this DOS
        ASSERT_FALSE(launch("BIN\\OTHER.COM", "").failed);
        EXPECT_EQ(dos_child_return_code(), 4);

        folder_changed("BIN", long_ago);
        EXPECT_EQ(launch("BIN\\CHILD.COM", "").value, 2);
        ASSERT_FALSE(launch("MAKE.COM", "").failed);
        ASSERT_FALSE(launch("BIN\\CHILD.COM", "").failed);
        EXPECT_EQ(dos_child_return_code(), 6);
    }
}

// In a folder read before, as in any other, host names that differ only in
// case are one DOS name: the byte-wise smallest of them.
TEST_F(Launch, NamesThatDifferInCaseAreOneProgramInAFolderReadBefore) {
    put("BIN/");
    script("BIN/prog.com", "exit 1");
    script("BIN/PROG.COM", "exit 2");
    script("BIN/Prog.com", "exit 3");
    folder_changed("BIN", true);
    for (const char* path : {"bin\\Prog.Com", "BIN\\PROG.COM"}) {
        ASSERT_FALSE(launch(path, "").failed) << path;
        EXPECT_EQ(dos_child_return_code(), 2) << path;
    }
}

void ignore_signal(int) {}

// What the utility may have set up for itself when it starts a child: a
// caught and an ignored signal, a blocked one, an alternate signal stack,
// a descriptor of each kind, bytes waiting in its stdout buffer. All put
// back at the end of the scope.
class UtilityState {
  public:
    UtilityState() {
        struct sigaction caught {};
        caught.sa_handler = ignore_signal;
        sigemptyset(&caught.sa_mask);
        sigaction(SIGUSR1, &caught, &usr1_);
        struct sigaction ignored = caught;
        ignored.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignored, &pipe_);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR2);
        sigprocmask(SIG_BLOCK, &blocked, &mask_);
        stack_t stack{};
        stack.ss_sp = stack_;
        stack.ss_size = sizeof stack_;
        sigaltstack(&stack, &stack_before_);
        kept = open("/dev/null", O_RDONLY);
        dropped = open("/dev/null", O_RDONLY | O_CLOEXEC);
        fputs("WAITING IN THE UTILITY'S BUFFER", stdout);
    }
    ~UtilityState() {
        fputs("\n", stdout);
        fflush(stdout);
        close(kept);
        close(dropped);
        sigaltstack(&stack_before_, nullptr);
        sigprocmask(SIG_SETMASK, &mask_, nullptr);
        sigaction(SIGPIPE, &pipe_, nullptr);
        sigaction(SIGUSR1, &usr1_, nullptr);
    }
    int kept;
    int dropped;

  private:
    struct sigaction usr1_, pipe_;
    sigset_t mask_;
    stack_t stack_before_;
    alignas(16) char stack_[65536];
};

// A built-in program runs in a forked child without an exec; it finds its
// process as the same program started by exec finds it.
TEST_F(Launch, BuiltInProgramFindsWhatItsExecutableWouldFind) {
    put("VIEW.COM", read_file(CERTMENU_HOST_PROGRAMS "/VIEW.COM"), 0755);
    put("Z/");
    set_up_host_dos(folder_ + "/Z", {"PATH=C:\\BIN", "COMSPEC=Z:\\COMMAND.COM", "X=1 2"});
    host_set_built_in_interpreter(folder_ + "/VIEW.COM", process_view_main);
    std::string by_exec, built_in;
    {
        const UtilityState state;
        ASSERT_GT(__fpending(stdout), 0u);
        ASSERT_FALSE(launch("VIEW.COM", " A.TXT  B:B ", 11).failed);
        EXPECT_EQ(dos_child_return_code(), 3);
        by_exec = content("VIEW.TXT");
        host_reset_screen();
        const DosResult result = launch("Z:\\COMMAND.COM", " A.TXT  B:B ", 11);
        host_set_built_in_interpreter("", nullptr);
        ASSERT_FALSE(result.failed) << result.value;
        EXPECT_EQ(dos_child_return_code(), 3);
        built_in = content("VIEW.TXT");
        EXPECT_EQ(host_screen_row(0).substr(0, 7), "VIEWED ");

        // The view tells these apart, or the comparison would prove nothing.
        for (const std::string& line :
             {"SIGNAL " + std::to_string(SIGUSR1) + " default\n",
              "SIGNAL " + std::to_string(SIGPIPE) + " ignored\n",
              "SIGNAL " + std::to_string(SIGUSR2) + " default blocked\n",
              "DESCRIPTOR " + std::to_string(state.kept) + " /dev/null\n",
              std::string(process_view_leaves_out_faults ? "" : "ALTERNATE STACK none\n"),
              std::string("PENDING 0 0\n"), "FOLDER " + folder_ + "\n"}) {
            EXPECT_NE(by_exec.find(line), std::string::npos) << line;
        }
        EXPECT_EQ(by_exec.find("DESCRIPTOR " + std::to_string(state.dropped) + " "),
                  std::string::npos);
    }
    EXPECT_EQ(built_in, by_exec);
}

uint16_t answer_started(const HostLaunch&, uint16_t* return_code) {
    *return_code = 0x0142;
    return 0;
}

uint16_t answer_missing(const HostLaunch&, uint16_t*) {
    return 2;
}

TEST_F(Launch, HookAnswersAndEveryLaunchIsRecorded) {
    host_set_launch_hook(answer_started);
    ASSERT_FALSE(launch("C:\\NOWHERE\\RENAME.COM", " X Y \r", 4).failed);
    EXPECT_EQ(dos_child_return_code(), 0x0142);
    host_set_launch_hook(answer_missing);
    EXPECT_EQ(launch("RENAME.EXE", "").value, 2);

    ASSERT_EQ(host_launches().size(), 2u);
    const HostLaunch& first = host_launches()[0];
    EXPECT_EQ(first.path, "C:\\NOWHERE\\RENAME.COM");
    EXPECT_EQ(first.tail_length, 4);
    EXPECT_EQ(first.tail, " X Y ");
    EXPECT_EQ(first.first_fcb,
              std::string(reinterpret_cast<const char*>(&test_launch.first_fcb), sizeof(Fcb)));
    EXPECT_EQ(host_launches()[1].path, "RENAME.EXE");
    EXPECT_FALSE(exists("ran.txt"));
}

}  // namespace
