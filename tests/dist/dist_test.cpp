// The release's packages, as `make dist` puts them in build/dist/: one test
// builds them (DistBuild, the fixture the others need), the others look at
// what a user gets: the Debian package (lintian, its files, the program
// stripped; installed, run and purged when the tests run as root), the DOS
// zip in the FreeDOS layout, and the source archive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/runner_required.h"
#include "support/runner_tools.h"
#include "support/screen_texts.h"
#include "support/temporary_folder.h"
#include "support/tool_process.h"

namespace fs = std::filesystem;

namespace {

// The folder and version macros must be string literals, as they are joined to or stored as text.
// The version has to be the one the packaging script puts in its file names: with 1.2, deb would
// be certmenu_1.2_amd64.deb.
const fs::path dist = CERTMENU_BINARY_DIR "/dist";
const std::string version = CERTMENU_VERSION;
const fs::path deb = dist / ("certmenu_" + version + "_amd64.deb");
const fs::path zip = dist / "CERTMENU.ZIP";
const fs::path source_archive = dist / ("certmenu-" + version + ".tar.gz");
// The width leaves out the CR LF, so a line of exactly 80 characters still passes.
constexpr size_t dos_columns = 80;

// What the packages need that a machine may lack; "" when all is there.
std::string missing_for_dist() {
    for (const char* tool :
         {"git", "zip", "unzip", "iconv", "dpkg-buildpackage", "dh", "lintian"}) {
        if (find_tool(tool).empty()) {
            return std::string(tool) +
                   " is missing (install git, zip, unzip, dpkg-dev, debhelper and lintian)";
        }
    }
    // Asking git, instead of looking for a .git folder, also accepts a linked worktree, where .git
    // is a file.
    if (run_tool({"git", "-C", CERTMENU_SOURCE_DIR, "rev-parse", "--git-dir"}, "/dev/null") != 0) {
        return "the source tree is not a git checkout (the source archive is git archive's)";
    }
    return "";
}

// The packages DistBuild made; the test is skipped (or fails under CI)
// when they are not there.
#define REQUIRE_PACKAGES()                                                               \
    do {                                                                                 \
        REQUIRE_RUNNER(missing_for_dist());                                              \
        ASSERT_TRUE(fs::exists(deb) && fs::exists(zip) && fs::exists(source_archive))    \
            << "make dist did not leave its packages in " << dist << " (see DistBuild)"; \
    } while (false)

// A tool's output and status, run to its end.
struct ToolOutput {
    int status;
    std::string text;  // standard output and error
};

// The tool's output goes through a log file in a folder of its own, which must outlive the read:
// the return value is built before records is destroyed.
ToolOutput run_for_output(const std::vector<std::string>& arguments) {
    const TemporaryFolder records("dist-tool");
    const fs::path log = fs::path(records.path()) / "log";
    // The status is taken in a statement of its own so that the log is read only after the tool
    // has run.
    const int status = run_tool(arguments, log);
    return {status, read_file(log)};
}

// The newline at the end gives no extra empty line, and empty text gives no lines, but a blank
// line in the middle is kept as an empty string. A CR before the newline stays in the line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The files (not folders) of the Debian package, as "/usr/bin/certmenu".
std::vector<std::string> deb_files() {
    std::vector<std::string> files;
    for (const std::string& line : lines_of(run_for_output({"dpkg-deb", "-c", deb}).text)) {
        const size_t path = line.find(" ./");
        // The listing looks like ls -l: "-" opens a regular file's line, "d" a folder's and "l" a
        // symbolic link's, so only regular files are taken. The test for an empty line must come
        // before line[0] is compared.
        if (!line.empty() && line[0] == '-' && path != std::string::npos) {
            // Skips the space and the dot but keeps the slash: " ./usr/bin/certmenu" becomes
            // "/usr/bin/certmenu", a path that can be looked up on the installed system.
            files.push_back(line.substr(path + 2));
        }
    }
    return files;
}

TEST(DistBuild, MakesTheThreePackages) {
    REQUIRE_RUNNER(missing_for_dist());
    const ToolOutput made =
        run_for_output({CERTMENU_SOURCE_DIR "/packaging/dist.sh", CERTMENU_BINARY_DIR});
    // Stops here on failure, with the script's whole output as the message, since looking for the
    // packages would then add nothing.
    ASSERT_EQ(made.status, 0) << made.text;
    EXPECT_TRUE(fs::exists(deb)) << made.text;
    EXPECT_TRUE(fs::exists(zip)) << made.text;
    EXPECT_TRUE(fs::exists(source_archive)) << made.text;
}

// No error and no warning: a new warning is to be looked at, and either
// mended or overridden with its reason (debian/certmenu.lintian-overrides).
TEST(Dist, LintianFindsNoErrorOrWarning) {
    REQUIRE_PACKAGES();
    // Without --fail-on set to include warnings, the exit status alone would not show them; the
    // loop below also names each offending line.
    const ToolOutput lintian = run_for_output({"lintian", "--fail-on", "error,warning", deb});
    EXPECT_EQ(lintian.status, 0) << lintian.text;
    for (const std::string& line : lines_of(lintian.text)) {
        EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
    }
}

TEST(Dist, DebianPackageHoldsTheProgramItsManualAndTheSamples) {
    REQUIRE_PACKAGES();
    const std::vector<std::string> files = deb_files();
    const std::set<std::string> have(files.begin(), files.end());
    for (const char* wanted :
         {"/usr/bin/certmenu", "/usr/share/man/man1/certmenu.1.gz",
          "/usr/share/doc/certmenu/README.md.gz", "/usr/share/doc/certmenu/NEWS.gz",
          "/usr/share/doc/certmenu/copyright", "/usr/share/doc/certmenu/examples/README",
          "/usr/share/doc/certmenu/examples/master/kepCERT.DAT",
          "/usr/share/doc/certmenu/examples/master/exhibit.1",
          "/usr/share/doc/certmenu/examples/master/exhibit.2"}) {
        EXPECT_EQ(have.count(wanted), 1u) << wanted << " is not in the package";
    }
    const TemporaryFolder unpacked("dist-deb");
    // Unpacks the files without installing them, so this test needs no root and leaves the
    // system's package database alone.
    ASSERT_EQ(run_for_output({"dpkg-deb", "-x", deb, unpacked.path()}).status, 0);
    // -W keeps each section on one line however long its name is, so the searches below see names
    // whole.
    const ToolOutput sections =
        run_for_output({"readelf", "-S", "-W", unpacked.path() + "/usr/bin/certmenu"});
    ASSERT_EQ(sections.status, 0) << sections.text;
    // Stripping removes .symtab but leaves .dynsym, which a dynamically linked program needs; the
    // search does not match the latter.
    EXPECT_EQ(sections.text.find(".symtab"), std::string::npos) << "certmenu is not stripped";
    EXPECT_EQ(sections.text.find(".debug_"), std::string::npos) << "certmenu has debug information";
    const std::string copyright = read_file(unpacked.path() + "/usr/share/doc/certmenu/copyright");
    for (const char* licence : {"License: Expat", "License: GPL-2+", "tests/fixtures/freedos/",
                                "tests/fixtures/msdos/"}) {
        EXPECT_NE(copyright.find(licence), std::string::npos) << licence;
    }
}

// dpkg -i, the program run from PATH in a copy of the samples (entry 2,
// its RENAME through the interpreter built into /usr/bin/certmenu), then
// dpkg --purge, which must leave none of the package's files.
TEST(Dist, DebianPackageInstallsRunsAndPurges) {
    REQUIRE_PACKAGES();
    if (geteuid() != 0) {
        GTEST_SKIP() << "dpkg -i and dpkg --purge need root (they run in CI)";
    }
    // Has to come before dpkg -i: the purge at the end may only take away what this test itself
    // put there.
    if (run_tool({"dpkg-query", "-W", "certmenu"}, "/dev/null") == 0) {
        GTEST_SKIP() << "a certmenu package is installed already: this test would remove it";
    }
    // Read from the package file before the installation, and kept to check after the purge that
    // each path is gone.
    const std::vector<std::string> files = deb_files();
    const ToolOutput installed = run_for_output({"dpkg", "-i", deb});
    // From here to the purge the checks are EXPECTs, which do not return from the test, so a
    // failed one still lets the package be removed.
    ASSERT_EQ(installed.status, 0) << installed.text;

    const ToolOutput shown = run_for_output({"certmenu", "--version"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.text, "certmenu " + version + "\n");
    const ToolOutput manual = run_for_output({"man", "-w", "certmenu"});
    EXPECT_EQ(manual.status, 0) << manual.text;
    // The exact path shows that man finds the package's own page and not another one of the same
    // name earlier in its search path.
    EXPECT_EQ(manual.text, "/usr/share/man/man1/certmenu.1.gz\n");

    const TemporaryFolder work("dist-installed");
    const fs::path master = fs::path(work.path()) / "master";
    // The run changes the files in its current folder, so it works on a copy and the installed
    // samples stay as packaged.
    fs::copy("/usr/share/doc/certmenu/examples/master", master, fs::copy_options::recursive);
    // The choice of entry 2 and the Enter key, given as standard input.
    write_file(fs::path(work.path()) / "keys", "2\r");
    // The shell is there for the change of folder and the redirections. keys and screen lie beside
    // master, not in it, so the program's folder starts with nothing but the samples.
    const ToolOutput entry = run_for_output(
        {"sh", "-c", "cd '" + master.string() + "' && certmenu < ../keys > ../screen"});
    EXPECT_EQ(entry.status, 0) << entry.text;
    EXPECT_TRUE(fs::exists(master / "KEPCERT.BAK")) << read_file(fs::path(work.path()) / "screen");
    EXPECT_EQ(read_file(master / "EXHIBIT.TPL"), read_file(master / "exhibit.1"));

    const ToolOutput purged = run_for_output({"dpkg", "--purge", "certmenu"});
    ASSERT_EQ(purged.status, 0) << purged.text;
    for (const std::string& file : files) {
        // symlink_status does not follow links, so a link left behind counts as left even when its
        // target is gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file << " is left after the purge";
    }
    // deb_files leaves folders out, so the documentation folder is checked by itself.
    EXPECT_FALSE(fs::exists("/usr/share/doc/certmenu"));
}

// Every line ends in CR LF and has at most 80 columns.
void expect_dos_text(const std::string& name, const std::string& bytes) {
    EXPECT_FALSE(bytes.empty()) << name;
    size_t start = 0;
    // Each pass handles one line, from start to the LF at end. For "ab\r\n", end is 3, the width
    // is 3 - 1 - 0 = 2, and start moves on to 4, the size of the text.
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        // end > start keeps bytes[end - 1] inside the current line: a bare LF fails here, while a
        // blank line, "\r\n", passes with width 0. A failure leaves only this function, and the
        // caller goes on to its next text.
        ASSERT_TRUE(end > start && bytes[end - 1] == '\r') << name << ": a line without CR LF";
        EXPECT_LE(end - 1 - start, dos_columns) << name << ": " << bytes.substr(start, end - start);
    }
    // start is just past the last LF, so any text after it makes the two differ.
    EXPECT_EQ(start, bytes.size()) << name << ": the last line has no CR LF";
}

TEST(Dist, DosZipHoldsTheFreeDosLayout) {
    REQUIRE_PACKAGES();
    const ToolOutput listed = run_for_output({"unzip", "-Z1", zip});
    ASSERT_EQ(listed.status, 0) << listed.text;
    const std::vector<std::string> names = lines_of(listed.text);
    // Comparing whole sets rejects extra entries as well as missing ones, including entries for
    // the folders themselves, such as "BIN/"; the order in the zip does not matter.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"APPINFO/CERTMENU.LSM", "BIN/CERTMENU.COM",
                                     "DOC/CERTMENU/README.TXT", "DOC/CERTMENU/LICENSE.TXT"}));
    // A DOS 8.3 name in upper case. CERTMENU just fits with its eight characters.
    const std::regex short_name("[A-Z0-9_-]{1,8}(\\.[A-Z0-9_-]{1,3})?");
    for (const std::string& name : names) {
        // Iterating over a path gives its parts, so DOC/CERTMENU/README.TXT is checked as three
        // names.
        for (const fs::path& part : fs::path(name)) {
            EXPECT_TRUE(std::regex_match(part.string(), short_name)) << name;
        }
    }
    const TemporaryFolder unpacked("dist-zip");
    ASSERT_EQ(run_for_output({"unzip", "-q", zip, "-d", unpacked.path()}).status, 0);
    const fs::path top = unpacked.path();
    EXPECT_EQ(read_file(top / "BIN/CERTMENU.COM"), dos_program_bytes("CERTMENU.COM"))
        << "BIN/CERTMENU.COM is not the image make dos built";
    for (const char* text :
         {"APPINFO/CERTMENU.LSM", "DOC/CERTMENU/README.TXT", "DOC/CERTMENU/LICENSE.TXT"}) {
        expect_dos_text(text, read_file(top / text));
    }
    const std::string lsm = read_file(top / "APPINFO/CERTMENU.LSM");
    EXPECT_EQ(lsm.rfind("Begin3\r\n", 0), 0u);
    for (const char* field : {"Title", "Version", "Entered-date", "Description", "Keywords",
                              "Author", "Maintained-by", "Platforms", "Copying-policy"}) {
        // The CR LF in front ties the field to the start of a line, and \S asks for a value on
        // that same line: "Title: " followed directly by CR LF does not match. Begin3 being the
        // first line, every field has a CR LF before it.
        EXPECT_TRUE(std::regex_search(lsm, std::regex(std::string("\r\n") + field + ": +\\S")))
            << "the LSM has no " << field;
    }
    // The spaces count: the value must stand in the same column as in the template's layout.
    EXPECT_NE(lsm.find("\r\nVersion:        " + version + "\r\n"), std::string::npos);
    EXPECT_NE(lsm.find("\r\nCopying-policy: MIT\r\n"), std::string::npos);
    // README.TXT names the version and every message a run can end with.
    const std::string readme = read_file(top / "DOC/CERTMENU/README.TXT");
    EXPECT_NE(readme.find("CERTMENU " + version), std::string::npos);
    for (const char* message :
         {expected_reload_condition, expected_reload_exhibits, expected_not_removed,
          expected_not_activated, expected_not_copied, expected_closing_line}) {
        EXPECT_NE(readme.find(message), std::string::npos) << "README.TXT lacks " << message;
    }
}

TEST(Dist, SourceArchiveHoldsTheTreeAndItsLicences) {
    REQUIRE_PACKAGES();
    const ToolOutput listed = run_for_output({"tar", "-tzf", source_archive});
    ASSERT_EQ(listed.status, 0) << listed.text;
    const std::vector<std::string> names = lines_of(listed.text);
    const std::set<std::string> have(names.begin(), names.end());
    const std::string top = "certmenu-" + version + "/";
    for (const std::string wanted :
         {"LICENSE", "NEWS", "debian/copyright", "debian/rules", "tests/fixtures/freedos/README.md",
          "tests/fixtures/msdos/LICENSE", "CMakeLists.txt", "host/main.cpp"}) {
        EXPECT_EQ(have.count(top + wanted), 1u) << wanted << " is not in the source archive";
    }
    for (const std::string& name : names) {
        // With everything under one top folder, unpacking the archive adds a single folder where
        // it is done. The entry for the folder itself passes too, as top ends in a slash.
        EXPECT_EQ(name.rfind(top, 0), 0u) << name << " lies outside " << top;
        // rfind from position 0 can only find a match at the very start, so npos means the name
        // does not begin that way. There is no slash after "build", so names that merely start
        // with it are refused as well.
        EXPECT_EQ(name.rfind(top + "build", 0), std::string::npos) << name;
    }
}

}  // namespace
