// Directory search as DOS shows the host folder: 8.3 names in upper case,
// DOS's wildcard matching on the padded 8 + 3 name, the attribute masks.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "host/internal_units.h"
#include "support/host_folder.h"
#include "support/local_time.h"

namespace {

// Runs DOS find first and find next over a prepared host folder and checks the names, their order,
// the error that ends a search and the fields of the record. Results arrive in the FindRecord at
// the current transfer address, so that address must be set before a search and again whenever
// another record's search is to go on. The default drive is shared state too, and decides where a
// pattern without a drive letter looks.
constexpr uint16_t with_directories = attribute_directory;

// Every name a search returns, then its failure code.
struct Listing {
    std::vector<std::string> names;
    uint16_t error;
};

// Collects names until a call fails and keeps that call's value as the error, so a search that
// found files also ends with one, normally 18 (no more files). The transfer address still points
// at the local record on return; a test that calls dos_find_first itself has to set its own first.
Listing search(const char* pattern, uint16_t attributes) {
    FindRecord record;
    dos_set_transfer_address(&record);
    Listing listing;
    DosResult result = dos_find_first(pattern, attributes);
    while (!result.failed) {
        listing.names.push_back(record.name);
        result = dos_find_next();
    }
    listing.error = result.value;
    return listing;
}

class Search : public HostFolder {
  protected:
    void SetUp() override {
        HostFolder::SetUp();
        // The two spellings of kepcert.dat become one DOS name and must be listed once. The names
        // from LongFileName.txt on have no valid 8.3 form: too long, a leading dot, a blank, two
        // dots, a trailing dot.
        for (const char* name :
             {"exhibit.1", "EXHIBIT.2", "Noext", "readme.txt", "kepCERT.DAT", "kepcert.dat",
              "LongFileName.txt", ".hidden", "a b.txt", "ab.c.d", "trail."}) {
            // Each file holds its own name as its contents.
            put(name, name);
        }
        put("sub/");
        put("sub/inner.txt");
        put("sub/deeper/");
        put("empty/");
        put("empty/only/");
    }
};

struct SearchCase {
    const char* pattern;
    uint16_t attributes;
    std::vector<std::string> names;
    uint16_t error;
};

TEST_F(Search, ShowsTheFolderAsDos) {
    const std::vector<std::string> files = {"EXHIBIT.1", "EXHIBIT.2", "KEPCERT.DAT", "NOEXT",
                                            "README.TXT"};
    // Patterns match the padded fields: "*" fills just the eight name positions and leaves the
    // extension blank, so it finds NOEXT but not EXHIBIT.1. A folder that exists but has no match
    // gives 18, a missing folder or a wildcard in the folder part gives 3, and a drive without
    // files gives 15.
    const SearchCase cases[] = {
        // Only valid 8.3 names, each once, no folders with mask 0.
        {"*.*", 0, files, 18},
        {"*.*",
         with_directories,
         {".", "..", "EMPTY", "EXHIBIT.1", "EXHIBIT.2", "KEPCERT.DAT", "NOEXT", "README.TXT",
          "SUB"},
         18},
        {"exhibit.?", 0, {"EXHIBIT.1", "EXHIBIT.2"}, 18},
        {"*", 0, {"NOEXT"}, 18},
        {"?????", 0, {"NOEXT"}, 18},
        {"EXHIBIT", 0, {}, 18},
        {"*.TXT", 0, {"README.TXT"}, 18},
        {"k*.dat", 0, {"KEPCERT.DAT"}, 18},
        {"Readme.Txt", 0, {"README.TXT"}, 18},
        {"longfilename.txt", 0, {}, 18},
        {"SUB", 0, {}, 18},
        {"sub", with_directories, {"SUB"}, 18},
        {"SUB\\*.*", 0, {"INNER.TXT"}, 18},
        {"Sub\\*.*", with_directories, {".", "..", "DEEPER", "INNER.TXT"}, 18},
        {"sub/*.txt", 0, {"INNER.TXT"}, 18},
        {"empty\\*.*", 0, {}, 18},
        {"sub\\..\\exhibit.1", 0, {"EXHIBIT.1"}, 18},
        {".\\sub\\.\\inner.txt", 0, {"INNER.TXT"}, 18},
        {"sub\\", 0, {}, 18},
        {"", 0, {}, 18},
        {"nosuch\\*.*", 0, {}, 3},
        {"s?b\\*.*", 0, {}, 3},
        {"Q:*.*", 0, {}, 15},
    };
    for (const SearchCase& test : cases) {
        const Listing listing = search(test.pattern, test.attributes);
        // The vectors are compared in order, so the search has to return its names sorted.
        EXPECT_EQ(listing.names, test.names) << test.pattern;
        EXPECT_EQ(listing.error, test.error) << test.pattern;
    }
}

// Every letter folds to upper case, at every place of the name, and no other
// character folds: the characters next to the letters stay as they are.
TEST_F(Search, FoldsTheLettersAndNothingElse) {
    put("fold/");
    for (const char* name : {"abcdefgh.ijk", "lmnopqrs.tuv", "wxyz", "`{}~", "@^"}) {
        put(std::string("fold/") + name);
    }
    const struct {
        const char* path;
        bool found;
    } lookups[] = {
        {"FOLD\\ABCDEFGH.IJK", true}, {"FOLD\\LMNOPQRS.TUV", true}, {"FOLD\\WXYZ", true},
        {"fold\\WxYz", true},         {"FOLD\\`{}~", true},         {"FOLD\\@^", true},
        {"FOLD\\@{}^", false},        {"FOLD\\`~", false},
    };
    for (const auto& lookup : lookups) {
        const DosResult opened = dos_open_file(lookup.path, access_read);
        EXPECT_EQ(!opened.failed, lookup.found) << lookup.path;
        if (!opened.failed) {
            dos_close_file(opened.value);
        }
    }
    EXPECT_EQ(search("FOLD\\*.*", 0).names,
              (std::vector<std::string>{"@^", "ABCDEFGH.IJK", "LMNOPQRS.TUV", "WXYZ", "`{}~"}));
}

TEST_F(Search, RootHasNoDotEntries) {
    const Listing root = search("C:\\*.*", with_directories);
    // Without this, an empty listing would pass both counts below.
    EXPECT_FALSE(root.names.empty());
    EXPECT_EQ(std::count(root.names.begin(), root.names.end(), "."), 0);
    EXPECT_EQ(std::count(root.names.begin(), root.names.end(), ".."), 0);
    // Nothing lies above the root, so the path itself fails, unlike "sub\\..", which leads back to
    // a folder.
    EXPECT_EQ(search("C:\\..\\*.*", 0).error, 3);
}

TEST_F(Search, RecordCarriesAttributesStampAndSize) {
    put("locked.txt", "12345", 0444);
    // UTIME_OMIT leaves the access time alone; only the modification time is set, in local time as
    // DOS stamps are.
    const timespec times[2] = {{0, UTIME_OMIT}, {local_time(2021, 6, 15, 13, 45, 30), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "locked.txt", times, 0), 0);

    FindRecord record;
    dos_set_transfer_address(&record);
    ASSERT_FALSE(dos_find_first("LOCKED.TXT", 0).failed);
    EXPECT_EQ(record.attribute, attribute_read_only);
    EXPECT_EQ(record.size, 5u);
    // Year since 1980, month and day in 7, 4 and 5 bits: 41, 6 and 15 give 21199.
    EXPECT_EQ(record.date, (2021 - 1980) << 9 | 6 << 5 | 15);
    // Seconds are stored in units of two, so 30 becomes 15.
    EXPECT_EQ(record.time, 13 << 11 | 45 << 5 | 15);
    EXPECT_STREQ(record.name, "LOCKED.TXT");

    // Reuses the same record, so the new search must overwrite the file's attribute and size.
    ASSERT_FALSE(dos_find_first("SUB", with_directories).failed);
    EXPECT_EQ(record.attribute, attribute_directory);
    EXPECT_EQ(record.size, 0u);
}

TEST_F(Search, SeveralRecordsSearchAtOnce) {
    FindRecord all, exhibits;
    dos_set_transfer_address(&all);
    ASSERT_FALSE(dos_find_first("*.*", 0).failed);
    dos_set_transfer_address(&exhibits);
    ASSERT_FALSE(dos_find_first("EXHIBIT.?", 0).failed);
    EXPECT_EQ(dos_get_transfer_address(), &exhibits);

    // Find first has already delivered one name for each record; the loop adds only what find next
    // brings.
    std::vector<std::string> from_all = {all.name}, from_exhibits = {exhibits.name};
    for (bool more_all = true, more_exhibits = true; more_all || more_exhibits;) {
        dos_set_transfer_address(&all);
        // Once a search has failed it is not asked again. The exhibits end in the second round,
        // while the other search goes on alone to its fifth name.
        more_all = more_all && !dos_find_next().failed;
        if (more_all) {
            from_all.push_back(all.name);
        }
        dos_set_transfer_address(&exhibits);
        more_exhibits = more_exhibits && !dos_find_next().failed;
        if (more_exhibits) {
            from_exhibits.push_back(exhibits.name);
        }
    }
    EXPECT_EQ(from_all, (std::vector<std::string>{"EXHIBIT.1", "EXHIBIT.2", "KEPCERT.DAT", "NOEXT",
                                                  "README.TXT"}));
    EXPECT_EQ(from_exhibits, (std::vector<std::string>{"EXHIBIT.1", "EXHIBIT.2"}));

    // A record that no find first filled finds nothing more.
    FindRecord fresh{};
    dos_set_transfer_address(&fresh);
    EXPECT_EQ(dos_find_next().value, 18);
}

TEST_F(Search, DefaultDriveDecidesWhereRelativePathsLead) {
    dos_select_disk(25);  // Z:, the platform's own programs
    // COMMAND.COM is not in the test's folder, so finding it shows that the search went to Z:.
    EXPECT_EQ(search("COMMAND.COM", 0).names, std::vector<std::string>{"COMMAND.COM"});
    EXPECT_EQ(search("EXHIBIT.1", 0).error, 18);
    // A drive letter in the pattern overrides the default drive.
    EXPECT_EQ(search("C:EXHIBIT.1", 0).names, std::vector<std::string>{"EXHIBIT.1"});
    // D: is no drive at all: DOS keeps the default drive it had. A: is
    // always a drive of DOS, but the host has no files on it.
    dos_select_disk(3);
    // Still found, so the refused selection left Z: as the default.
    EXPECT_EQ(search("COMMAND.COM", 0).names, std::vector<std::string>{"COMMAND.COM"});
    dos_select_disk(0);
    EXPECT_EQ(search("*.*", 0).error, 15);
    dos_select_disk(2);
    EXPECT_EQ(search("EXHIBIT.1", 0).names, std::vector<std::string>{"EXHIBIT.1"});
}

// What DOS reads of the file a name leads to, or "" when it opens none.
std::string dos_content(const char* name) {
    const DosResult opened = dos_open_file(name, access_read);
    if (opened.failed) {
        return "";
    }
    char text[64];
    const DosResult read = dos_read_near(opened.value, text, sizeof text);
    dos_close_file(opened.value);
    return read.failed ? "" : std::string(text, read.value);
}

// Another process's change between two calls is seen at the second: names
// added, removed and moved, and a name added beside one that differs only
// in case (DOS sees the byte-wise smaller) and removed again. So with the
// folder watched, read again at each call where it cannot be, and once the
// run has ended with the listing read under a watch.
TEST_F(Search, SeesAnotherProcesssChangeAtTheNextCall) {
    const struct {
        const char* command;  // run by sh in the folder
        std::vector<std::string> names;
        const char* moved;  // what MOVED.TXT leads to
    } changes[] = {
        {"touch new.txt", {"NEW.TXT", "README.TXT"}, ""},
        {"rm readme.txt", {"NEW.TXT"}, ""},
        {"echo lower >new.txt && mv new.txt moved.txt", {"MOVED.TXT"}, "lower\n"},
        {"echo upper >MOVED.TXT", {"MOVED.TXT"}, "upper\n"},
        {"rm MOVED.TXT", {"MOVED.TXT"}, "lower\n"},
        {"rm moved.txt && touch readme.txt", {"README.TXT"}, ""},  // as it was
    };
    enum Way { watched, unwatched, run_ended };
    for (const Way way : {watched, unwatched, run_ended}) {
        folder_view_use_watches(way != unwatched);
        EXPECT_EQ(search("*.TXT", 0).names, std::vector<std::string>{"README.TXT"});
        if (way == run_ended) {
            folder_view_end_run();
        }
        for (const auto& change : changes) {
            ASSERT_EQ(system(("cd '" + folder_ + "' && " + change.command).c_str()), 0);
            EXPECT_EQ(search("*.TXT", 0).names, change.names) << change.command << way;
            EXPECT_EQ(dos_content("MOVED.TXT"), change.moved) << change.command << way;
        }
    }
    folder_view_use_watches(true);
}

// The inotify watches on a descriptor, from the kernel's own account.
int watches_on(int descriptor) {
    constexpr char watch_line[] = "inotify wd:";
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(descriptor));
    int watches = 0;
    for (std::string line; std::getline(info, line);) {
        watches += line.compare(0, sizeof watch_line - 1, watch_line) == 0 ? 1 : 0;
    }
    return watches;
}

// The run's end takes every watch off the folders it looked at, and leaves
// the descriptor open for the process's own end: a process that ends with
// a watch still on, or that closes the descriptor straight after removing
// one, waits in the kernel for the watch's teardown.
TEST_F(Search, RunsEndRemovesItsWatchesAndLeavesTheDescriptorOpen) {
    EXPECT_EQ(search("*.TXT", 0).names, std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(search("SUB\\*.TXT", 0).names, std::vector<std::string>{"INNER.TXT"});
    const int descriptor = folder_view_descriptor();
    ASSERT_GE(descriptor, 0);
    EXPECT_GE(watches_on(descriptor), 2);
    folder_view_end_run();
    EXPECT_GE(fcntl(descriptor, F_GETFD), 0);
    EXPECT_EQ(watches_on(descriptor), 0);
    // Folders looked at after all make no new watch.
    EXPECT_EQ(search("*.TXT", 0).names, std::vector<std::string>{"README.TXT"});
    EXPECT_EQ(watches_on(descriptor), 0);
}

// A folder that grows by hundreds of names after it was read, and loses
// many of them again, shows every name that is there.
TEST_F(Search, SeesManyNamesComeAndGo) {
    EXPECT_EQ(search("*.DAT", 0).names, std::vector<std::string>{"KEPCERT.DAT"});
    ASSERT_EQ(system(("cd '" + folder_ + "' && for i in $(seq 300); do : >F$i.DAT; done").c_str()),
              0);
    EXPECT_EQ(search("*.DAT", 0).names.size(), 301u);
    const DosResult opened = dos_open_file("F300.DAT", access_read);
    ASSERT_FALSE(opened.failed);
    dos_close_file(opened.value);
    ASSERT_EQ(system(("cd '" + folder_ + "' && rm F1*.DAT").c_str()), 0);
    const std::vector<std::string> left = search("F*.DAT", 0).names;
    EXPECT_EQ(left.size(), 300u - 111u);  // F1, F10 to F19, F100 to F199 went
    EXPECT_EQ(std::count(left.begin(), left.end(), "F150.DAT"), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), "F250.DAT"), 1);
}

// A forked child inherits the listings: another process's change made
// after the parent last looked is seen in the child all the same, whether
// the child goes on with the parent's watch or starts a built-in program
// (which gets none).
TEST_F(Search, ForkedChildSeesAChangeItsParentHasNotRead) {
    for (const bool built_in : {false, true}) {
        EXPECT_EQ(search("*.TXT", 0).names, std::vector<std::string>{"README.TXT"});
        ASSERT_EQ(system(("cd '" + folder_ + "' && touch late.txt").c_str()), 0);
        const pid_t child = fork();
        if (child == 0) {
            if (built_in) {
                folder_view_start_program();
            }
            std::string host_name;
            _exit(folder_find_entry(folder_, "LATE.TXT", &host_name) && host_name == "late.txt"
                      ? 0
                      : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << built_in;
        ASSERT_EQ(unlink("late.txt"), 0);
    }
}

// The program's own changes are seen at once, by searches and by opens.
TEST_F(Search, SeesItsOwnChangesAtOnce) {
    EXPECT_EQ(dos_content("README.TXT"), "readme.txt");
    const DosResult created = dos_create_file("OWN.TXT", 0);
    ASSERT_FALSE(created.failed);
    EXPECT_FALSE(dos_close_file(created.value).failed);
    EXPECT_EQ(search("*.TXT", 0).names, (std::vector<std::string>{"OWN.TXT", "README.TXT"}));
    EXPECT_FALSE(dos_delete_file("README.TXT").failed);
    EXPECT_EQ(search("*.TXT", 0).names, std::vector<std::string>{"OWN.TXT"});
    EXPECT_EQ(dos_content("README.TXT"), "");
    EXPECT_TRUE(dos_delete_file("README.TXT").failed);
}

}  // namespace
