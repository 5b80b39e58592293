// The host program on a real Linux system, as a user runs it: build/certmenu
// (or an installed or copied certmenu) as a real process in a master
// directory of the test's own, with what DOS has no words for: links, a run
// ended by a signal during its copy, two runs at once in one directory, a
// certmenu used outside its build tree. Afterwards every entry of the folder
// (hidden files included) and every file outside it that a link led to must
// be as the case says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/certmenu_process.h"
#include "support/runner_tools.h"
#include "support/temporary_folder.h"
#include "support/test_text.h"

namespace fs = std::filesystem;

namespace {

const std::string condition = "LIMITING CONDITIONS\r\n";
const std::string firrea = "FIRREA AND ENVIRONMENTAL CERTIFICATION\r\n";
const std::string environmental = "ENVIRONMENTAL CERTIFICATION\r\n";
const std::string outside_data = "A FILE OUTSIDE THE MASTER DIRECTORY\r\n";

constexpr char waiting_line[] = "Waiting for another CERTMENU in this directory to end...";
constexpr long long sparse_template_bytes = 1LL << 30;
constexpr long long copy_under_way_bytes = 16LL << 20;
constexpr double run_seconds = 60;

// A change to the start folder (the master directory of kepCERT.DAT,
// exhibit.1 and exhibit.2), its paths relative to it ("../x" lies outside).
struct Step {
    enum Kind { Write, Symlink, HardLink, Move, Sparse } kind;
    std::string path;
    std::string value;  // the bytes, the link's target, the new name
};

enum class Run {
    Entries,           // one run for each key line, in turn
    SignalDuringCopy,  // the first run gets `signal_number` while it copies
    SecondRunWaits,    // two runs at once: the second starts while the first runs
    InstalledCopy,     // from `cmake --install` into a prefix of its own
    CopiedAlone,       // certmenu copied alone into a folder of its own
};

// An entry of the folder afterwards: a file with these bytes (or only this
// size) and one name, or a symbolic link to `link`.
struct Entry {
    std::string name;  // as DOS names it (upper case)
    std::string bytes;
    std::string link = "";
    long long size = -1;
};

struct SystemCase {
    const char* name;
    std::vector<Step> start;
    Run run;
    std::vector<std::string> keys;                    // one line a run
    std::vector<Entry> after;                         // every entry of the folder
    std::map<std::string, std::string> outside = {};  // files a link led to
    int signal_number = 0;
};

void PrintTo(const SystemCase& test, std::ostream* out) {
    *out << test.name;
}

const Entry parked_condition = {"KEPCERT.BAK", condition};
const Entry active_condition = {"KEPCERT.DAT", condition};
const Entry first_template = {"EXHIBIT.1", firrea};
const Entry second_template = {"EXHIBIT.2", environmental};
const Entry sparse_template = {"EXHIBIT.1", "", "", sparse_template_bytes};

SystemCase signal_case(const char* name, int signal_number, std::vector<std::string> keys) {
    return {name,
            {{Step::Sparse, "exhibit.1", ""}, {Step::Write, "exhibit.tpl", environmental}},
            Run::SignalDuringCopy,
            keys,
            {parked_condition, sparse_template, second_template, {"EXHIBIT.TPL", environmental}},
            {},
            signal_number};
}

std::vector<SystemCase> system_cases() {
    return {
        // Links: the copy replaces the link, never writes through it.
        {"symlink_template_to_exhibit_1_entry_2",
         {{Step::Symlink, "exhibit.tpl", "exhibit.1"}},
         Run::Entries,
         {"2\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", firrea}}},
        {"symlink_template_to_parked_condition_entry_3",
         {{Step::Move, "kepCERT.DAT", "kepCERT.BAK"},
          {Step::Symlink, "exhibit.tpl", "kepCERT.BAK"}},
         Run::Entries,
         {"3\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", environmental}}},
        {"hard_link_template_to_exhibit_2_entry_3",
         {{Step::HardLink, "exhibit.tpl", "exhibit.2"}},
         Run::Entries,
         {"3\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", environmental}}},
        {"symlink_template_outside_entry_2",
         {{Step::Write, "../outside.txt", outside_data},
          {Step::Symlink, "exhibit.tpl", "../outside.txt"}},
         Run::Entries,
         {"2\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", firrea}},
         {{"outside.txt", outside_data}}},
        // RENAME and delete act on the link itself.
        {"links_renamed_and_deleted_entry_1",
         {{Step::Move, "kepCERT.DAT", "../condition.txt"},
          {Step::Symlink, "kepCERT.BAK", "../condition.txt"},
          {Step::Symlink, "exhibit.tpl", "exhibit.2"}},
         Run::Entries,
         {"1\r"},
         {{"KEPCERT.DAT", "", "../condition.txt"}, first_template, second_template},
         {{"condition.txt", condition}}},

        // A run ended by a signal during its copy leaves the old template
        // whole; after a kill, the next run finds nothing in its way.
        signal_case("sighup_during_copy", SIGHUP, {"2\r"}),
        signal_case("sigterm_during_copy", SIGTERM, {"2\r"}),
        signal_case("sigint_during_copy", SIGINT, {"2\r"}),
        signal_case("sigquit_during_copy", SIGQUIT, {"2\r"}),
        signal_case("sigkill_during_copy_then_entry_0", SIGKILL, {"2\r", "0\r"}),
        {"sighup_during_copy_without_template",
         {{Step::Sparse, "exhibit.1", ""}},
         Run::SignalDuringCopy,
         {"2\r"},
         {parked_condition, sparse_template, second_template},
         {},
         SIGHUP},
        {"stale_hidden_file_removed_by_next_run",
         {{Step::Write, ".certmenu-new-1-1", "PART OF A TEMPLATE"}},
         Run::Entries,
         {"0\r"},
         {active_condition, first_template, second_template}},

        // Two runs at once: the second waits, then works on what the first left.
        {"second_run_waits_entry_2_then_3",
         {},
         Run::SecondRunWaits,
         {"2\r", "3\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", environmental}}},
        {"second_run_waits_entry_3_then_2",
         {},
         Run::SecondRunWaits,
         {"3\r", "2\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", firrea}}},
        {"second_run_waits_entry_2_then_1",
         {},
         Run::SecondRunWaits,
         {"2\r", "1\r"},
         {active_condition, first_template, second_template}},

        // Outside the build tree the stand-in interpreter still renames.
        {"installed_entry_1",
         {{Step::Move, "kepCERT.DAT", "kepCERT.BAK"}},
         Run::InstalledCopy,
         {"1\r"},
         {active_condition, first_template, second_template}},
        {"installed_entry_2",
         {},
         Run::InstalledCopy,
         {"2\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", firrea}}},
        {"copied_alone_entry_1",
         {{Step::Move, "kepCERT.DAT", "kepCERT.BAK"}},
         Run::CopiedAlone,
         {"1\r"},
         {active_condition, first_template, second_template}},
    };
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void apply(const std::string& folder, const Step& step) {
    const std::string path = folder + "/" + step.path;
    switch (step.kind) {
        case Step::Write:
            write_file(path, step.value);
            break;
        case Step::Symlink:
            ASSERT_EQ(symlink(step.value.c_str(), path.c_str()), 0) << step.path;
            break;
        case Step::HardLink:
            ASSERT_EQ(link((folder + "/" + step.value).c_str(), path.c_str()), 0) << step.path;
            break;
        case Step::Move:
            ASSERT_EQ(rename(path.c_str(), (folder + "/" + step.value).c_str()), 0) << step.path;
            break;
        case Step::Sparse:
            ASSERT_EQ(truncate(path.c_str(), sparse_template_bytes), 0) << step.path;
            break;
    }
}

// Every entry of the folder, hidden ones included, as the case states them.
std::map<std::string, Entry> entries_of(const std::string& folder) {
    std::map<std::string, Entry> found;
    for (const auto& item : fs::directory_iterator(folder)) {
        const std::string host_name = item.path().filename().string();
        Entry entry{upper_case(host_name), ""};
        struct stat status;
        lstat(item.path().c_str(), &status);
        if (S_ISLNK(status.st_mode)) {
            entry.link = fs::read_symlink(item.path()).string();
        } else if (!S_ISREG(status.st_mode) || status.st_nlink != 1) {
            entry.link = "(not a file of its own)";
        } else if (status.st_size > static_cast<off_t>(copy_under_way_bytes)) {
            entry.size = status.st_size;
        } else {
            entry.bytes = read_file(item.path());
        }
        if (!found.emplace(entry.name, entry).second) {
            found[entry.name + " (a second host name)"] = entry;
        }
    }
    return found;
}

std::string describe(const std::map<std::string, Entry>& entries) {
    std::string text;
    for (const auto& [name, entry] : entries) {
        text += "  " + name + (entry.link.empty() ? "" : " -> " + entry.link) +
                (entry.size >= 0 ? " (" + std::to_string(entry.size) + " bytes)" : "") + " " +
                escape_text(entry.bytes) + "\n";
    }
    return text;
}

bool same(const Entry& a, const Entry& b) {
    return a.bytes == b.bytes && a.link == b.link && a.size == b.size;
}

// The whole run ended with return code 0.
void expect_ended_well(int status, const std::string& what) {
    ASSERT_NE(status, -1) << what << " did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << what << " ended with status " << status;
}

void run_entries(const std::string& program, const std::string& folder,
                 const std::vector<std::string>& keys) {
    for (const std::string& line : keys) {
        CertmenuProcess run(program, folder);
        ASSERT_TRUE(run.started());
        run.type(line);
        run.end_input();
        expect_ended_well(run.wait(run_seconds), "the run of " + escape_text(line));
        EXPECT_EQ(run.error_text().find(waiting_line), std::string::npos) << "a run alone waited";
    }
}

void run_signalled(const std::string& program, const std::string& folder, const SystemCase& test) {
    CertmenuProcess run(program, folder);
    ASSERT_TRUE(run.started());
    run.type(test.keys[0]);
    ASSERT_TRUE(run.wait_for_written(copy_under_way_bytes, run_seconds))
        << "the copy did not get under way";
    run.signal(test.signal_number);
    ASSERT_NE(run.wait(run_seconds), -1) << "the run outlived the signal";
    run_entries(program, folder, std::vector<std::string>(test.keys.begin() + 1, test.keys.end()));
}

// Whether a run holds the folder (its lock is taken).
bool locked(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool taken = descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (descriptor >= 0) {
        close(descriptor);
    }
    return taken;
}

void run_two_at_once(const std::string& program, const std::string& folder,
                     const SystemCase& test) {
    CertmenuProcess first(program, folder);
    ASSERT_TRUE(first.started());
    // The first run waits for its keys; the second starts once it holds the
    // directory (or after a while, when it never does).
    for (int tries = 0; tries < 200 && !locked(folder); ++tries) {
        usleep(25000);
    }
    CertmenuProcess second(program, folder);
    ASSERT_TRUE(second.started());
    second.type(test.keys[1]);
    second.end_input();
    ASSERT_TRUE(second.wait_for_error(waiting_line, run_seconds))
        << "the second run did not say it waits; it said: " << second.error_text();
    EXPECT_EQ(second.wait(0.5), -1) << "the second run ended while the first ran";
    first.type(test.keys[0]);
    first.end_input();
    expect_ended_well(first.wait(run_seconds), "the first run");
    expect_ended_well(second.wait(run_seconds), "the second run");
}

// certmenu installed into `prefix`; false when cmake could not.
bool install_into(const std::string& prefix) {
    const std::string command = std::string("'") + CERTMENU_CMAKE_COMMAND + "' --install '" +
                                CERTMENU_BINARY_DIR + "' --prefix '" + prefix + "' > /dev/null";
    return system(command.c_str()) == 0;
}

class SystemCases : public ::testing::TestWithParam<SystemCase> {};

TEST_P(SystemCases, LeaveTheFolderAsTheCaseSays) {
    const SystemCase& test = GetParam();
    const TemporaryFolder parent("system");
    const std::string folder = parent.path() + "/master";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    write_file(folder + "/kepCERT.DAT", condition);
    write_file(folder + "/exhibit.1", firrea);
    write_file(folder + "/exhibit.2", environmental);
    for (const Step& step : test.start) {
        ASSERT_NO_FATAL_FAILURE(apply(folder, step));
    }

    const TemporaryFolder elsewhere("installed");
    std::string program = CERTMENU_BINARY_DIR "/certmenu";
    if (test.run == Run::InstalledCopy) {
        ASSERT_TRUE(install_into(elsewhere.path()));
        program = elsewhere.path() + "/bin/certmenu";
    } else if (test.run == Run::CopiedAlone) {
        program = elsewhere.path() + "/certmenu";
        fs::copy_file(CERTMENU_BINARY_DIR "/certmenu", program);
    }
    switch (test.run) {
        case Run::SignalDuringCopy:
            ASSERT_NO_FATAL_FAILURE(run_signalled(program, folder, test));
            break;
        case Run::SecondRunWaits:
            ASSERT_NO_FATAL_FAILURE(run_two_at_once(program, folder, test));
            break;
        default:
            ASSERT_NO_FATAL_FAILURE(run_entries(program, folder, test.keys));
    }

    std::map<std::string, Entry> expected;
    for (const Entry& entry : test.after) {
        expected[entry.name] = entry;
    }
    const std::map<std::string, Entry> found = entries_of(folder);
    bool matches = found.size() == expected.size();
    for (const auto& [name, entry] : expected) {
        matches = matches && found.count(name) == 1 && same(found.at(name), entry);
    }
    EXPECT_TRUE(matches) << "expected:\n" << describe(expected) << "found:\n" << describe(found);
    for (const auto& [path, bytes] : test.outside) {
        EXPECT_EQ(read_file(parent.path() + "/" + path), bytes) << path << " was changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SystemCases, ::testing::ValuesIn(system_cases()),
                         [](const ::testing::TestParamInfo<SystemCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
