// build/certmenu's command line, run as a user types it in a copy of the
// sample master directory: --help and --version answer and exit 0, anything
// else is refused with the usage on standard error and status 2; neither
// draws the menu or touches a file of the folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/runner_tools.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr char usage_line[] = "Usage: certmenu [--help | --version]\n";
constexpr size_t terminal_columns = 80;

struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;  // after argv[0]
    int status;
    std::string output;  // what standard output starts with
    std::string error;   // standard error, whole
};

void PrintTo(const ArgumentsCase& test, std::ostream* out) {
    *out << test.name;
}

const std::string fcb_digits(24, '0');

const ArgumentsCase arguments_cases[] = {
    {"version", {"--version"}, 0, "certmenu " CERTMENU_VERSION "\n", ""},
    {"help", {"--help"}, 0, usage_line, ""},
    {"short_help_refused",
     {"-h"},
     2,
     "",
     std::string("certmenu: unknown argument '-h'\n") + usage_line},
    {"word_refused",
     {"foo"},
     2,
     "",
     std::string("certmenu: unknown argument 'foo'\n") + usage_line},
    {"empty_refused", {""}, 2, "", std::string("certmenu: unknown argument ''\n") + usage_line},
    {"help_with_more_refused",
     {"--help", "foo"},
     2,
     "",
     std::string("certmenu: too many arguments\n") + usage_line},
    // The form load and execute gives a child: certmenu's own interpreter
    // is never reached through the command line.
    {"child_form_refused",
     {"/C REN KEPCERT.DAT KEPCERT.BAK", fcb_digits, fcb_digits, "30"},
     2,
     "",
     std::string("certmenu: too many arguments\n") + usage_line},
};

// Every entry below `folder` (hidden ones too) with its bytes.
std::map<std::string, std::string> folder_files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        files[entry.path().lexically_relative(folder).string()] = read_file(entry.path());
    }
    return files;
}

class ArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ArgumentsTest, AnswersOrRefusesWithoutTouchingTheFolder) {
    const ArgumentsCase& test = GetParam();
    const TemporaryFolder folder("arguments");
    const TemporaryFolder records("arguments-records");
    const fs::path master = fs::path(folder.path()) / "master";
    fs::copy(CERTMENU_SOURCE_DIR "/examples/master", master, fs::copy_options::recursive);
    const std::map<std::string, std::string> before = folder_files(master);
    const std::string output = records.path() + "/output", error = records.path() + "/error";

    std::vector<std::string> arguments = {"certmenu"};
    arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t run = fork();
    if (run == 0) {
        // Standard input at its end: a menu drawn by mistake ends at once.
        const int input = open("/dev/null", O_RDONLY);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || out < 0 || err < 0 || chdir(master.c_str()) != 0) {
            _exit(127);
        }
        dup2(input, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execv(CERTMENU_BINARY_DIR "/certmenu", argv.data());
        _exit(127);
    }
    ASSERT_GT(run, 0);
    int status = 0;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), test.status);
    const std::string written = read_file(output);
    EXPECT_EQ(written.substr(0, test.output.size()), test.output);
    if (test.output.empty()) {
        EXPECT_EQ(written, "") << "the menu was drawn";
    }
    EXPECT_EQ(read_file(error), test.error);
    // Help fits a terminal's width.
    std::istringstream lines(written);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), terminal_columns) << line;
    }
    EXPECT_EQ(folder_files(master), before);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, ArgumentsTest, testing::ValuesIn(arguments_cases),
                         [](const testing::TestParamInfo<ArgumentsCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
