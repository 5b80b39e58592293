// The host program on a real Linux system, as a user runs it: build/certmenu
// (or an installed or copied certmenu) as a real process in a master
// directory of the test's own, with what DOS has no words for: links (links
// that lead nowhere among them), a run ended by a signal during its copy,
// two runs at once in one directory, a certmenu used outside its build tree,
// and what an ordinary user meets (another user's files and RENAME programs
// in a shared folder, a folder that cannot be listed, a folder one may not
// add files to, an immutable file, a umask, a file size limit), run as an
// ordinary user when the tests run as root. Afterwards every entry of the folder
// (hidden files included) and every file outside it that a link led to must
// be as the case says, and the last screen must hold the case's message.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/certmenu_process.h"
#include "support/ordinary_user.h"
#include "support/runner_tools.h"
#include "support/screen_texts.h"
#include "support/temporary_folder.h"
#include "support/test_text.h"

namespace fs = std::filesystem;

namespace {

const std::string condition = "LIMITING CONDITIONS\r\n";
const std::string firrea = "FIRREA AND ENVIRONMENTAL CERTIFICATION\r\n";
const std::string environmental = "ENVIRONMENTAL CERTIFICATION\r\n";
const std::string outside_data = "A FILE OUTSIDE THE MASTER DIRECTORY\r\n";
const std::string big_template(64 * 1024, 'E');  // beyond a limit of 8 KiB
const std::string own_notes = "MY NOTES\r\n";
// A RENAME program of the folder's that leaves a mark when it runs (and
// renames nothing).
const std::string marking_program = "#!/bin/sh\necho RAN > RAN.TXT\n";
// How many old-style hidden names (".certmenu-new-<pid>-<n>") another user
// takes ahead of a run: every one the run would have tried.
constexpr int taken_names = 1000;

constexpr char waiting_line[] = "Waiting for another CERTMENU in this directory to end...";
constexpr long long sparse_template_bytes = 1LL << 30;
constexpr long long copy_under_way_bytes = 16LL << 20;
constexpr double run_seconds = 60;
constexpr int refused_status = 1;  // a run refused before the menu

// A change to the start folder (the master directory of kepCERT.DAT,
// exhibit.1 and exhibit.2), its paths relative to it ("../x" lies outside).
struct Step {
    // Leftover: a hidden file as a run ended by force leaves it. Others: a
    // file of another user. Immutable: chattr +i. Shared: the folder is
    // root's, mode 1777. Closed: the folder is the user's, mode 0555. Mode:
    // the path (the folder itself for "") gets the octal mode `value`.
    enum Kind {
        Write,
        Symlink,
        HardLink,
        Move,
        Sparse,
        Leftover,
        Others,
        Immutable,
        Shared,
        Closed,
        Mode
    } kind;
    std::string path;
    std::string value;  // the bytes, the link's target, the new name, the mode
};

enum class Run {
    Entries,           // one run for each key line, in turn
    SignalDuringCopy,  // the first run gets `signal_number` while it copies
    SecondRunWaits,    // two runs at once: the second starts while the first runs
    InstalledCopy,     // from `cmake --install` into a prefix of its own
    CopiedAlone,       // certmenu copied alone into a folder of its own
    NamesTaken,        // another user makes the run's old hidden names first
    HolderStopped,     // as SecondRunWaits, the first run stopped meanwhile
    HolderTraced,      // the same, stopped under a debugger (ptrace)
};

// An entry of the folder afterwards: a file with these bytes (or only this
// size) and one name, or a symbolic link to `link`.
struct Entry {
    std::string name;  // as DOS names it (upper case)
    std::string bytes;
    std::string link = "";
    long long size = -1;
    int mode = -1;  // the permission bits, when the case states them
};

struct SystemCase {
    const char* name;
    std::vector<Step> start;
    Run run;
    std::vector<std::string> keys;                    // one line a run
    std::vector<Entry> after;                         // every entry of the folder
    std::map<std::string, std::string> outside = {};  // files a link led to
    int signal_number = 0;
    // Run as an ordinary user: the folder and its files are the user's.
    bool ordinary = false;
    ProcessSettings settings = {};  // the user is filled in when it runs
    const char* message = nullptr;  // a line the last screen (or standard error) holds
    int exit_code = 0;              // of every run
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

// Entry 2 as the ordinary user with a RENAME.COM in the folder (`start`
// makes it): run when `started`, else passed over for the interpreter's
// RENAME, which parks the condition file.
SystemCase rename_program_case(const char* name, std::vector<Step> start, bool started) {
    std::vector<Entry> after = {
        first_template, second_template, {"EXHIBIT.TPL", firrea}, {"RENAME.COM", marking_program}};
    after.push_back(started ? active_condition : parked_condition);
    if (started) {
        after.push_back({"RAN.TXT", "RAN\n"});
    }
    return {name, start, Run::Entries, {"2\r"}, after, {}, 0, true, {}, expected_ready_lines[1][0]};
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
        // A link that leads nowhere (its file gone, or a loop) is the file of
        // its name: replaced by a copy, removed by entry 1; the next run finds
        // one name.
        {"dangling_template_link_entries_2_then_0",
         {{Step::Symlink, "exhibit.tpl", "gone.tpl"}},
         Run::Entries,
         {"2\r", "0\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", firrea}}},
        {"looping_template_link_entries_3_then_0",
         {{Step::Symlink, "exhibit.tpl", "exhibit.tpl"}},
         Run::Entries,
         {"3\r", "0\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", environmental}}},
        {"dangling_template_link_entry_1",
         {{Step::Move, "kepCERT.DAT", "kepCERT.BAK"}, {Step::Symlink, "exhibit.tpl", "gone.tpl"}},
         Run::Entries,
         {"1\r"},
         {active_condition, first_template, second_template}},
        {"looping_template_link_entry_1",
         {{Step::Symlink, "exhibit.tpl", "exhibit.tpl"}},
         Run::Entries,
         {"1\r"},
         {active_condition, first_template, second_template}},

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
        // A hidden file that a run ended by force left goes with the next
        // copy; files that only look like one are the user's and stay.
        {"leftover_hidden_file_removed_by_next_copy",
         {{Step::Leftover, "", "PART OF A TEMPLATE"}},
         Run::Entries,
         {"2\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", firrea}}},
        {"users_files_named_like_hidden_ones_kept",
         {{Step::Write, ".certmenu-new-notes", "MY NOTES"},
          {Step::Write, ".certmenu-new-1-0123456789abcdef", "MINE TOO"}},
         Run::Entries,
         {"0\r", "2\r"},
         {parked_condition,
          first_template,
          second_template,
          {"EXHIBIT.TPL", firrea},
          {".CERTMENU-NEW-NOTES", "MY NOTES"},
          {".CERTMENU-NEW-1-0123456789ABCDEF", "MINE TOO"}}},

        // Two runs at once: the second waits, then works on what the first left.
        // An ordinary user: a copy that cannot take the name is a failed
        // copy and the old file stands; no file is rewritten in place.
        {"shared_folder_template_of_another_user_entry_3",
         {{Step::Others, "exhibit.tpl", firrea}, {Step::Shared, "", ""}},
         Run::Entries,
         {"3\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", firrea}},
         {},
         0,
         true,
         {},
         expected_not_copied},
        {"immutable_template_entry_3",
         {{Step::Write, "exhibit.tpl", firrea}, {Step::Immutable, "exhibit.tpl", ""}},
         Run::Entries,
         {"3\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", firrea}},
         {},
         0,
         true,
         {},
         expected_not_copied},
        {"hidden_names_taken_by_another_user_entry_3",
         {{Step::Write, "exhibit.tpl", firrea}, {Step::Shared, "", ""}},
         Run::NamesTaken,
         {"3\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", environmental}},
         {},
         0,
         true,
         {},
         expected_ready_lines[2][0]},
        {"folder_closed_to_new_files_entry_3",
         {{Step::Write, "exhibit.tpl", firrea}, {Step::Closed, "", ""}},
         Run::Entries,
         {"3\r"},
         {active_condition, first_template, second_template, {"EXHIBIT.TPL", firrea}},
         {},
         0,
         true,
         {},
         expected_not_copied},
        {"umask_0222_entry_3",
         {},
         Run::Entries,
         {"3\r"},
         {parked_condition,
          first_template,
          second_template,
          {"EXHIBIT.TPL", environmental, "", -1, 0444}},
         {},
         0,
         true,
         {.umask = 0222},
         expected_ready_lines[2][0]},
        {"file_size_limit_entry_3",
         {{Step::Write, "exhibit.2", big_template}},
         Run::Entries,
         {"3\r"},
         {parked_condition, first_template, {"EXHIBIT.2", big_template}},
         {},
         0,
         true,
         {.file_size_limit = 8192},
         expected_not_copied},
        // A folder that may be searched but not listed: DOS would see no
        // file there, so the run is refused before the menu.
        {"folder_not_listable_entry_2",
         {{Step::Mode, "", "0311"}},
         Run::Entries,
         {"2\r"},
         {active_condition, first_template, second_template},
         {},
         0,
         true,
         {},
         expected_folder_not_listable,
         refused_status},
        // A RENAME program of the folder runs only when nobody but the user
        // (or root) could have written or replaced it.
        rename_program_case(
            "own_rename_program_entry_2",
            {{Step::Write, "RENAME.COM", marking_program}, {Step::Mode, "RENAME.COM", "0755"}},
            true),
        rename_program_case("own_rename_program_in_shared_folder_entry_2",
                            {{Step::Write, "RENAME.COM", marking_program},
                             {Step::Mode, "RENAME.COM", "0755"},
                             {Step::Shared, "", ""}},
                            true),
        rename_program_case("others_rename_program_in_shared_folder_entry_2",
                            {{Step::Others, "RENAME.COM", marking_program},
                             {Step::Mode, "RENAME.COM", "0755"},
                             {Step::Shared, "", ""}},
                            false),
        rename_program_case(
            "rename_program_its_group_may_write_entry_2",
            {{Step::Write, "RENAME.COM", marking_program}, {Step::Mode, "RENAME.COM", "0775"}},
            false),
        rename_program_case("rename_program_in_folder_others_may_write_entry_2",
                            {{Step::Write, "RENAME.COM", marking_program},
                             {Step::Mode, "RENAME.COM", "0755"},
                             {Step::Mode, "", "0777"}},
                            false),

        // One DOS name for two host files: refused before the menu. (The
        // twins hold the same bytes: which of them the folder lists first
        // is the file system's choice.)
        {"template_twins_entries_3_and_1",
         {{Step::Write, "EXHIBIT.TPL", firrea}, {Step::Write, "exhibit.tpl", firrea}},
         Run::Entries,
         {"3\r", "1\r"},
         {active_condition,
          first_template,
          second_template,
          {"EXHIBIT.TPL", firrea},
          {"EXHIBIT.TPL (a second host name)", firrea}},
         {},
         0,
         false,
         {},
         expected_one_dos_name,
         refused_status},
        {"condition_twins_entry_2",
         {{Step::Write, "KEPCERT.DAT", condition}},
         Run::Entries,
         {"2\r"},
         {active_condition,
          {"KEPCERT.DAT (a second host name)", condition},
          first_template,
          second_template},
         {},
         0,
         false,
         {},
         expected_one_dos_name,
         refused_status},
        // Twins among files the program never reads or changes are no concern
        // of its.
        {"twins_of_other_files_entry_2",
         {{Step::Write, "notes.txt", own_notes}, {Step::Write, "NOTES.TXT", own_notes}},
         Run::Entries,
         {"2\r"},
         {parked_condition,
          first_template,
          second_template,
          {"EXHIBIT.TPL", firrea},
          {"NOTES.TXT", own_notes},
          {"NOTES.TXT (a second host name)", own_notes}}},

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
        {"second_run_waits_for_a_stopped_run_entry_2_then_3",
         {},
         Run::HolderStopped,
         {"2\r", "3\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", environmental}}},
        {"second_run_waits_for_a_run_stopped_by_a_debugger_entry_2_then_3",
         {},
         Run::HolderTraced,
         {"2\r", "3\r"},
         {parked_condition, first_template, second_template, {"EXHIBIT.TPL", environmental}}},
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

// The files of an immutable step, made mutable again when the case ends so
// that its folder can be removed.
class ImmutableFiles {
  public:
    ~ImmutableFiles() {
        for (const std::string& path : paths_) {
            set_immutable(path, false);
        }
    }
    // False when the file system refuses the flag.
    bool make(const std::string& path) {
        paths_.push_back(path);
        return set_immutable(path, true);
    }

  private:
    static bool set_immutable(const std::string& path, bool on) {
        const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool done = descriptor >= 0 && ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        if (descriptor >= 0) {
            close(descriptor);
        }
        return done;
    }
    std::vector<std::string> paths_;
};

// How a case's start is laid out: whether its files are the ordinary
// user's, and where immutable files are noted.
struct Layout {
    bool ordinary = false;
    ImmutableFiles* immutable = nullptr;
};

// A file written for the case, the ordinary user's when the case says so.
void write_own_file(const std::string& path, const std::string& bytes, const Layout& layout) {
    write_file(path, bytes);
    if (layout.ordinary && can_switch_users()) {
        ASSERT_TRUE(give_to(path, ordinary_user)) << path;
    }
}

void apply(const std::string& folder, const Step& step, const Layout& layout) {
    const std::string path = folder + "/" + step.path;
    switch (step.kind) {
        case Step::Write:
            write_own_file(path, step.value, layout);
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
        case Step::Leftover: {
            const std::string first = folder + "/.certmenu-new-first";
            write_file(first, step.value);
            struct stat status;
            ASSERT_EQ(stat(first.c_str(), &status), 0);
            const std::string named =
                folder + "/.certmenu-new-" + std::to_string(status.st_ino) + "-00112233445566ff";
            ASSERT_EQ(rename(first.c_str(), named.c_str()), 0);
            break;
        }
        case Step::Others:
            write_file(path, step.value);
            ASSERT_TRUE(give_to(path, other_user)) << path;
            ASSERT_EQ(chmod(path.c_str(), 0644), 0);
            break;
        case Step::Immutable:
            if (!layout.immutable->make(path)) {
                GTEST_SKIP() << "this file system refuses chattr +i (" << folder << ")";
            }
            break;
        case Step::Shared:
            ASSERT_TRUE(give_to(folder, 0));
            ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
            break;
        case Step::Closed:
            ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
            break;
        case Step::Mode:
            ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(std::stoi(step.value, nullptr, 8))),
                      0)
                << step.path;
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
        entry.mode = static_cast<int>(status.st_mode & 07777);
        if (!found.emplace(entry.name, entry).second) {
            found[entry.name + " (a second host name)"] = entry;
        }
    }
    return found;
}

std::string describe(const std::map<std::string, Entry>& entries) {
    std::string text;
    for (const auto& [name, entry] : entries) {
        char mode[32] = "";
        if (entry.mode >= 0) {
            snprintf(mode, sizeof mode, " (mode %04o)", entry.mode);
        }
        text += "  " + name + (entry.link.empty() ? "" : " -> " + entry.link) +
                (entry.size >= 0 ? " (" + std::to_string(entry.size) + " bytes)" : "") + mode +
                " " +
                (entry.bytes.size() > 80 ? entry.bytes.substr(0, 80) + "..."
                                         : escape_text(entry.bytes)) +
                "\n";
    }
    return text;
}

// Whether `found` is as `expected` says (its mode only where it says one).
bool same(const Entry& found, const Entry& expected) {
    return found.bytes == expected.bytes && found.link == expected.link &&
           found.size == expected.size && (expected.mode < 0 || found.mode == expected.mode);
}

// The whole run ended with return code `code` (0 unless refused).
void expect_ended_well(int status, const std::string& what, int code = 0) {
    ASSERT_NE(status, -1) << what << " did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == code)
        << what << " ended with status " << status;
}

// The last screen of a run, or its standard error, holds `message` (when
// there is one).
void expect_message(const CertmenuProcess& run, const char* message) {
    const std::string said = run.output_text() + run.error_text();
    if (message != nullptr) {
        EXPECT_NE(said.find(message), std::string::npos)
            << "the run did not say \"" << message << "\"; it said:\n"
            << said;
    }
}

void run_entries(const std::string& program, const std::string& folder,
                 const std::vector<std::string>& keys, const ProcessSettings& settings = {},
                 const char* message = nullptr, int exit_code = 0) {
    for (const std::string& line : keys) {
        CertmenuProcess run(program, folder, settings);
        ASSERT_TRUE(run.started());
        run.type(line);
        run.end_input();
        expect_ended_well(run.wait(run_seconds), "the run of " + escape_text(line), exit_code);
        EXPECT_EQ(run.error_text().find(waiting_line), std::string::npos) << "a run alone waited";
        expect_message(run, message);
    }
}

// Another user takes every hidden name that the run's process might try
// (".certmenu-new-<pid>-<n>") before it is given its keys. The names stay
// the other user's, untouched; they are removed before the folder is read.
void run_with_names_taken(const std::string& program, const std::string& folder,
                          const SystemCase& test, const ProcessSettings& settings) {
    CertmenuProcess run(program, folder, settings);
    ASSERT_TRUE(run.started());
    std::vector<std::string> taken;
    for (int number = 1; number <= taken_names; ++number) {
        taken.push_back(folder + "/.certmenu-new-" + std::to_string(run.pid()) + "-" +
                        std::to_string(number));
        write_file(taken.back(), "");
        ASSERT_TRUE(give_to(taken.back(), other_user));
    }
    run.type(test.keys[0]);
    run.end_input();
    expect_ended_well(run.wait(run_seconds), "the run");
    expect_message(run, test.message);
    for (const std::string& path : taken) {
        EXPECT_EQ(unlink(path.c_str()), 0) << path << " was not left as it was";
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

// Stops the process as a debugger does: traced, then interrupted (its
// state in /proc is then "t", not the "T" of SIGSTOP).
bool stop_under_debugger(pid_t pid) {
    int status = 0;
    return ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) == 0 &&
           ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) == 0 &&
           waitpid(pid, &status, __WALL) == pid && WIFSTOPPED(status);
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
    if (test.run == Run::HolderStopped || test.run == Run::HolderTraced) {
        // The waiting run names the stopped one, which holds it up for ever:
        // stopped by a signal, or by a debugger.
        const bool traced = test.run == Run::HolderTraced;
        if (traced) {
            ASSERT_TRUE(stop_under_debugger(first.pid()));
        } else {
            first.signal(SIGSTOP);
        }
        const std::string named =
            "The other CERTMENU (process " + std::to_string(first.pid()) + expected_holder_stopped;
        EXPECT_TRUE(second.wait_for_error(named, run_seconds))
            << "the second run did not name the stopped one; it said: " << second.error_text();
        if (traced) {
            ptrace(PTRACE_DETACH, first.pid(), nullptr, nullptr);
        } else {
            first.signal(SIGCONT);
        }
    }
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

// Whether the case needs a second user (root makes its files).
bool needs_second_user(const SystemCase& test) {
    if (test.run == Run::NamesTaken) {
        return true;
    }
    for (const Step& step : test.start) {
        if (step.kind == Step::Others || step.kind == Step::Shared ||
            step.kind == Step::Immutable) {
            return true;
        }
    }
    return false;
}

TEST_P(SystemCases, LeaveTheFolderAsTheCaseSays) {
    const SystemCase& test = GetParam();
    if (needs_second_user(test) && !can_switch_users()) {
        GTEST_SKIP() << "needs root, to make another user's files and run as an ordinary user";
    }
    const TemporaryFolder parent("system");
    const std::string folder = parent.path() + "/master";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ImmutableFiles immutable;
    const Layout layout = {test.ordinary, &immutable};
    ProcessSettings settings = test.settings;
    if (test.ordinary && can_switch_users()) {
        ASSERT_EQ(chmod(parent.path().c_str(), 0755), 0);
        ASSERT_TRUE(give_to(folder, ordinary_user));
        settings.user = ordinary_user;
    }
    write_own_file(folder + "/kepCERT.DAT", condition, layout);
    write_own_file(folder + "/exhibit.1", firrea, layout);
    write_own_file(folder + "/exhibit.2", environmental, layout);
    for (const Step& step : test.start) {
        ASSERT_NO_FATAL_FAILURE(apply(folder, step, layout));
        if (IsSkipped()) {
            return;
        }
    }

    const TemporaryFolder elsewhere("installed");
    std::string program = CERTMENU_BINARY_DIR "/certmenu";
    if (test.run == Run::InstalledCopy) {
        ASSERT_TRUE(install_into(elsewhere.path()));
        program = elsewhere.path() + "/bin/certmenu";
        EXPECT_TRUE(fs::exists(elsewhere.path() + "/share/man/man1/certmenu.1"))
            << "no manual page installed";
    } else if (test.run == Run::CopiedAlone || settings.user >= 0) {
        // The ordinary user may be unable to reach the build tree (a clone
        // under /root): it runs a copy, which needs nothing beside it.
        program = elsewhere.path() + "/certmenu";
        fs::copy_file(CERTMENU_BINARY_DIR "/certmenu", program);
    }
    if (settings.user >= 0) {
        ASSERT_EQ(chmod(elsewhere.path().c_str(), 0755), 0);
    }
    switch (test.run) {
        case Run::SignalDuringCopy:
            ASSERT_NO_FATAL_FAILURE(run_signalled(program, folder, test));
            break;
        case Run::SecondRunWaits:
        case Run::HolderStopped:
        case Run::HolderTraced:
            ASSERT_NO_FATAL_FAILURE(run_two_at_once(program, folder, test));
            break;
        case Run::NamesTaken:
            ASSERT_NO_FATAL_FAILURE(run_with_names_taken(program, folder, test, settings));
            break;
        default:
            ASSERT_NO_FATAL_FAILURE(
                run_entries(program, folder, test.keys, settings, test.message, test.exit_code));
    }

    // Listable again, whatever mode a step gave the folder.
    chmod(folder.c_str(), 0755);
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

// RENAME's process gets the signals that certmenu was started with ignored
// still ignored (as under nohup), and every other one at its default,
// those that certmenu ignores for itself (SIGPIPE, SIGXFSZ) included. (Its
// PATH is in DOS form: the recorder names its programs in full.)
TEST(ChildSignals, AreAsCertmenuWasStartedWithThem) {
    const TemporaryFolder folder("signals");
    write_file(folder.path() + "/kepCERT.DAT", condition);
    write_file(folder.path() + "/exhibit.1", firrea);
    const std::string rename_program = folder.path() + "/RENAME.COM";
    write_file(rename_program,
               "#!/bin/sh\nexec /bin/grep SigIgn /proc/self/status > SIGNALS.TXT\n");
    ASSERT_EQ(chmod(rename_program.c_str(), 0755), 0);
    ProcessSettings settings;
    settings.ignored_signals = {SIGINT, SIGHUP};
    CertmenuProcess run(CERTMENU_BINARY_DIR "/certmenu", folder.path(), settings);
    ASSERT_TRUE(run.started());
    run.type("2\r");
    run.end_input();
    expect_ended_well(run.wait(run_seconds), "the run");
    const std::string line = read_file(folder.path() + "/SIGNALS.TXT");
    ASSERT_EQ(line.compare(0, 7, "SigIgn:"), 0) << line;
    // The standard signals (1 to 31) only: the C library's own real-time
    // ones may be ignored under the sanitizers.
    const unsigned long long standard = (1ULL << 31) - 1;
    const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16) & standard;
    EXPECT_EQ(ignored, (1ULL << (SIGINT - 1)) | (1ULL << (SIGHUP - 1))) << line;
}

// A master directory whose path is longer than the system takes: DOS would
// find none of its files, so the run ends before the menu, touching nothing.
TEST(FolderChecks, APathTooLongEndsTheRunBeforeTheMenu) {
    const TemporaryFolder top("deep");
    const std::string step(200, 'd');
    constexpr int depth = 25;  // 25 x 201 bytes: past PATH_MAX (4,096)
    int folder = open(top.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < depth && folder >= 0; ++level) {
        ASSERT_EQ(mkdirat(folder, step.c_str(), 0755), 0);
        const int inner = openat(folder, step.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        folder = inner;
    }
    ASSERT_GE(folder, 0);
    const char* const names[] = {"kepCERT.DAT", "exhibit.1", "exhibit.2"};
    for (const char* name : names) {
        const int file = openat(folder, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_EQ(write(file, condition.data(), condition.size()),
                  static_cast<ssize_t>(condition.size()));
        close(file);
    }
    ProcessSettings settings;
    settings.folder_descriptor = folder;
    {
        CertmenuProcess run(CERTMENU_BINARY_DIR "/certmenu", top.path(), settings);
        ASSERT_TRUE(run.started());
        run.type("2\r");
        run.end_input();
        expect_ended_well(run.wait(run_seconds), "the run", refused_status);
        expect_message(run, expected_path_unusable);
    }
    std::vector<std::string> left;
    DIR* listing = fdopendir(dup(folder));
    while (const dirent* entry = listing != nullptr ? readdir(listing) : nullptr) {
        if (entry->d_name[0] != '.') {
            left.push_back(entry->d_name);
        }
    }
    if (listing != nullptr) {
        closedir(listing);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"exhibit.1", "exhibit.2", "kepCERT.DAT"}));
    // Too deep for a removal by path: level by level from the bottom.
    for (const char* name : names) {
        unlinkat(folder, name, 0);
    }
    for (int level = 0; level < depth; ++level) {
        const int outer = openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        folder = outer;
        unlinkat(folder, step.c_str(), AT_REMOVEDIR);
    }
    close(folder);
}

INSTANTIATE_TEST_SUITE_P(Table, SystemCases, ::testing::ValuesIn(system_cases()),
                         [](const ::testing::TestParamInfo<SystemCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
