// What a run ended by force may leave in the folder (a hidden file named
// ".certmenu-new-", its inode number, "-" and 16 hex digits) goes with the
// next run of an entry that changes the folder, entry 1 as well as 2 and 3;
// a hidden name that is no leftover of this user's runs stays whatever its
// name says: another user's file, a file that has a second name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/certmenu_process.h"
#include "support/ordinary_user.h"
#include "support/runner_tools.h"
#include "support/screen_texts.h"
#include "support/temporary_folder.h"

namespace {

constexpr double run_seconds = 60;
const std::string leftover_bytes = "PART OF A TEMPLATE";

enum class Leftover {
    Ours,    // a file of this user with one name, as a killed run leaves it
    Others,  // the same, but another user's
    Linked,  // a second name of the user's own NOTES.TXT
};

struct LeftoverCase {
    const char* name;
    Leftover leftover;
    bool condition_parked;  // kepCERT.BAK and an exhibit.tpl, for entry 1 to change
    const char* keys;
    bool removed;
};

// The hidden name that proves the file at `path` a leftover of a run.
std::string hidden_name_for(const std::string& folder, const std::string& path) {
    struct stat status;
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return folder + "/.certmenu-new-" + std::to_string(status.st_ino) + "-00112233445566ff";
}

TEST(LeftoverFiles, GoWithTheNextChangeOnlyWhenTheyAreOurs) {
    const LeftoverCase cases[] = {
        {"ours, entry 2", Leftover::Ours, false, "2\r", true},
        {"ours, entry 1", Leftover::Ours, true, "1\r", true},
        {"another user's, entry 2", Leftover::Others, false, "2\r", false},
        {"a second name of a file, entry 2", Leftover::Linked, false, "2\r", false},
    };
    for (const LeftoverCase& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.leftover == Leftover::Others && !can_switch_users()) {
            continue;  // another user's file needs root to be made
        }
        const TemporaryFolder scratch("leftover");
        const std::string& folder = scratch.path();
        write_file(folder + (test.condition_parked ? "/kepCERT.BAK" : "/kepCERT.DAT"), "CONDITION");
        write_file(folder + "/exhibit.1", "FIRST TEMPLATE");
        write_file(folder + "/exhibit.2", "SECOND TEMPLATE");
        if (test.condition_parked) {
            write_file(folder + "/exhibit.tpl", "FIRST TEMPLATE");
        }
        const std::string first = folder + "/.certmenu-new-first";
        write_file(first, leftover_bytes);
        std::string hidden = hidden_name_for(folder, first);
        if (test.leftover == Leftover::Linked) {
            ASSERT_EQ(rename(first.c_str(), (folder + "/NOTES.TXT").c_str()), 0);
            ASSERT_EQ(link((folder + "/NOTES.TXT").c_str(), hidden.c_str()), 0);
        } else {
            ASSERT_EQ(rename(first.c_str(), hidden.c_str()), 0);
        }
        if (test.leftover == Leftover::Others) {
            ASSERT_TRUE(give_to(hidden, other_user));
        }

        CertmenuProcess run(CERTMENU_BINARY_DIR "/certmenu", folder);
        ASSERT_TRUE(run.started());
        run.type(test.keys);
        run.end_input();
        const int status = run.wait(run_seconds);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_NE(run.output_text().find("READY"), std::string::npos) << run.output_text();
        EXPECT_EQ(access(hidden.c_str(), F_OK) != 0, test.removed);
        if (!test.removed) {
            EXPECT_EQ(read_file(hidden), leftover_bytes);
        }
    }
}

}  // namespace
