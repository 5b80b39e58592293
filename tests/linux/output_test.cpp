// build/certmenu with standard output not a terminal (`certmenu < keys >
// log`, or into a pipe): the last screen is written as plain text when the
// run ends, whichever way it ends; a pipe closed early (`certmenu | true`)
// loses that text, and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/screen_texts.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

std::string read_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Line {
    int row, column;  // from 0
    std::string text;
};

// The text of a screen holding these lines: rows up to the last with text,
// each without its trailing blanks.
std::string screen_text(const std::vector<Line>& lines) {
    std::vector<std::string> rows;
    for (const Line& line : lines) {
        if (rows.size() <= static_cast<size_t>(line.row)) {
            rows.resize(line.row + 1);
        }
        std::string& row = rows[line.row];
        if (row.size() < static_cast<size_t>(line.column)) {
            row.resize(line.column, ' ');
        }
        row.replace(line.column, line.text.size(), line.text);
    }
    std::string text;
    for (std::string& row : rows) {
        row.erase(row.find_last_not_of(' ') + 1);
        text += row + "\n";
    }
    return text;
}

std::vector<Line> menu_with(const std::string& typed) {
    std::vector<Line> lines;
    for (const ExpectedLine& line : expected_menu_lines) {
        lines.push_back({line.row, 4, line.text});
    }
    lines.push_back({21, 4, std::string("Please enter your selection:") + typed});
    return lines;
}

enum class Ending { Normal, Terminated };
// Standard output: a file, a pipe, or a pipe whose reader has gone.
enum class Output { File, Pipe, ClosedPipe };

struct OutputCase {
    const char* name;
    std::vector<std::string> removed;  // from the master folder first
    std::string keys;                  // standard input, a file
    Output output;
    Ending ending;  // Terminated: SIGTERM while a child waits
    int exit_code;  // for a normal ending
    std::vector<Line> screen;
    bool from_null = false;  // standard input /dev/null (DOS's NUL), not the keys
};

void PrintTo(const OutputCase& test, std::ostream* out) {
    *out << test.name;
}

std::vector<OutputCase> output_cases() {
    std::vector<Line> end_of_input = menu_with("^C");
    end_of_input.push_back({23, 9, expected_invalid_entry});
    return {
        {"entry 2 ready, into a file",
         {},
         "7\r2\r",
         Output::File,
         Ending::Normal,
         0,
         {{9, 4, expected_ready_lines[1][0]},
          {10, 4, expected_ready_lines[1][1]},
          {19, 4, expected_closing_line}}},
        {"a refusal, through a pipe",
         {"exhibit.1", "exhibit.2"},
         "2\r",
         Output::Pipe,
         Ending::Normal,
         0,
         {{9, 9, expected_reload_exhibits}}},
        {"the end of the input at the prompt",
         {},
         "9\r",
         Output::Pipe,
         Ending::Normal,
         130,
         end_of_input},
        // A DOS text file's CR LF: the LF after the last line holds no line,
        // and a byte read past it is read again as the next line's first.
        {"the end of a file of CR LF lines",
         {},
         "9\r\n8\r\n",
         Output::Pipe,
         Ending::Normal,
         130,
         end_of_input},
        {"lines with and without their LF",
         {},
         "9\r\n8\r0\r\n",
         Output::Pipe,
         Ending::Normal,
         0,
         {{0, 0, expected_closing_line}}},
        {"standard input from /dev/null",
         {},
         "",
         Output::Pipe,
         Ending::Normal,
         130,
         menu_with("^C"),
         true},
        {"SIGTERM while a child runs",
         {},
         "2\r",
         Output::File,
         Ending::Terminated,
         0,
         menu_with("2")},
        // The run did its work: its status is as if the text had been read.
        {"entry 2 ready, into a pipe closed early",
         {},
         "2\r",
         Output::ClosedPipe,
         Ending::Normal,
         0,
         {}},
    };
}

class StandardOutput : public ::testing::TestWithParam<OutputCase> {
  protected:
    void SetUp() override {
        folder_ = make_temporary_folder("output");
        records_ = make_temporary_folder("output-records");
        fs::copy(CERTMENU_SOURCE_DIR "/examples/master", folder_, fs::copy_options::recursive);
    }
    void TearDown() override {
        remove_temporary_folder(folder_);
        remove_temporary_folder(records_);
    }

    std::string folder_, records_;
};

long now_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

bool wait_for_file(const std::string& path, int timeout_ms) {
    const long deadline = now_ms() + timeout_ms;
    while (read_text(path).empty()) {
        if (now_ms() >= deadline) {
            return false;
        }
        usleep(10000);
    }
    return true;
}

TEST_P(StandardOutput, HoldsTheLastScreenAsText) {
    const OutputCase& test = GetParam();
    for (const std::string& name : test.removed) {
        fs::remove(folder_ + "/" + name);
    }
    // A child that writes its process id and then waits for ever.
    const std::string child_pid = records_ + "/child.pid";
    if (test.ending == Ending::Terminated) {
        std::ofstream(folder_ + "/HANG.COM")
            << "#!/bin/sh\necho $$ > " << child_pid << "\nexec /bin/sleep 1000\n";
        fs::permissions(folder_ + "/HANG.COM", fs::perms::owner_exec, fs::perm_options::add);
    }
    const std::string keys = records_ + "/keys";
    const std::string log = records_ + "/log";
    std::ofstream(keys, std::ios::binary) << test.keys;
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);

    const pid_t run = fork();
    if (run == 0) {
        const int input = open(test.from_null ? "/dev/null" : keys.c_str(), O_RDONLY);
        const int out =
            test.output != Output::File ? output[1] : open(log.c_str(), O_WRONLY | O_CREAT, 0644);
        signal(SIGPIPE, SIG_DFL);  // as a shell starts it
        if (input < 0 || out < 0 || chdir(folder_.c_str()) != 0) {
            _exit(127);
        }
        dup2(input, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        if (test.ending == Ending::Terminated) {
            setenv("COMSPEC", "HANG.COM", 1);
        } else {
            unsetenv("COMSPEC");
        }
        execl(CERTMENU_BINARY_DIR "/certmenu", "certmenu", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    ASSERT_GT(run, 0);
    if (test.output == Output::ClosedPipe) {
        close(output[0]);
    }
    if (test.ending == Ending::Terminated) {
        EXPECT_TRUE(wait_for_file(child_pid, 30000));
        kill(run, SIGTERM);
    }
    std::string text;
    char buffer[4096];
    ssize_t got;
    while (test.output != Output::ClosedPipe &&
           (got = read(output[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    if (test.output != Output::ClosedPipe) {
        close(output[0]);
    }
    int status = 0;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    if (test.ending == Ending::Terminated) {
        const std::string pid = read_text(child_pid);
        if (!pid.empty()) {
            kill(std::stoi(pid), SIGKILL);
        }
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), test.exit_code);
    }
    if (test.output == Output::File) {
        text = read_text(log);
    }
    EXPECT_EQ(text, screen_text(test.screen));
    if (test.output == Output::ClosedPipe) {
        EXPECT_TRUE(fs::exists(folder_ + "/EXHIBIT.TPL")) << "the run did not do its work";
    }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, StandardOutput, ::testing::ValuesIn(output_cases()),
                         [](const ::testing::TestParamInfo<OutputCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
