// The DOSBox runner itself: image mode with real DOS attributes and files
// brought back from the image, and a case that runs out of keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dos/dos.h"
#include "support/dosbox.h"
#include "support/runner_required.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(DosboxHarness, ImageModeGivesAttributesAndBringsFilesBack) {
    REQUIRE_RUNNER(dosbox_missing(true));
    TemporaryFolder folder;
    write(fs::path(folder.path()) / "hidden.txt", "h");
    write(fs::path(folder.path()) / "Locked.Txt", "r");
    fs::create_directory(fs::path(folder.path()) / "sub");
    write(fs::path(folder.path()) / "sub" / "inner.txt", "i");

    DosboxCase listing;
    listing.folder = folder.path();
    listing.attributes = {{"hidden.txt", attribute_hidden}, {"LOCKED.TXT", attribute_read_only}};
    listing.commands = {"$BIN\\LISTDIR *.* $OUT\\LIST.TXT", "ECHO made>NEW.TXT"};
    DosboxOptions options;
    options.image = true;
    const DosboxRun run = run_dosbox({listing}, options);
    ASSERT_FALSE(run.timed_out) << run.log;
    const DosboxCaseResult& result = run.cases[0];
    ASSERT_TRUE(result.completed);

    // The archive bit (20h) is the FAT tools' business: only the low bits count.
    std::map<std::string, int> attributes;
    std::istringstream lines(result.outputs.at("LIST.TXT"));
    for (std::string name, hex; lines >> name >> hex;) {
        attributes[name] = std::stoi(hex, nullptr, 16) & 0x1F;
    }
    EXPECT_EQ(attributes, (std::map<std::string, int>{{".", attribute_directory},
                                                      {"..", attribute_directory},
                                                      {"HIDDEN.TXT", attribute_hidden},
                                                      {"LOCKED.TXT", attribute_read_only},
                                                      {"SUB", attribute_directory}}));
    EXPECT_EQ(result.files, (std::map<std::string, std::string>{{"HIDDEN.TXT", "h"},
                                                                {"LOCKED.TXT", "r"},
                                                                {"NEW.TXT", "made\r\n"},
                                                                {"SUB/INNER.TXT", "i"}}));
}

// DOSBox waits for ever when redirected input ends within a line (the
// program ends a run whose input has ended only before it asks for a
// line): the run is killed at its time limit, and the cases before the hung
// one keep their results.
TEST(DosboxHarness, CaseWithoutEnoughKeysIsReportedNotCompleted) {
    REQUIRE_RUNNER(dosbox_missing(false));
    DosboxOptions options;
    options.timeout_seconds = 10;
    const DosboxRun run = run_dosbox({{"", "0\r", {}, {}, {}}, {"", "5", {}, {}, {}}}, options);
    EXPECT_TRUE(run.timed_out);
    EXPECT_TRUE(run.cases[0].completed);
    EXPECT_EQ(run.cases[0].return_code, 0);
    EXPECT_FALSE(run.cases[1].completed);
}

}  // namespace
