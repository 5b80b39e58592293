// A host tool started by the qemu runner (qemu itself, mtools, mkfs.fat):
// a child in a process group of its own, so that killing it ends whatever
// it started, with its output appended to a log file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

class ToolProcess {
  public:
    // Starts arguments[0] (searched on PATH) with the environment of this
    // process, each of `settings` ("NAME=value") in place of its own.
    ToolProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& settings,
                const std::filesystem::path& log);
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // Whether the child has ended; its exit status then in status().
    bool ended();
    int wait();
    // Ends the child and whatever it started (qemu under timeout).
    void kill_group();
    // The exit code, or 128 + the signal that ended it.
    int status() const;

  private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// Runs a disk tool to its end and returns its status. mtools reads and
// writes DOS times as local time: the tool runs under UTC, so they are the
// host's times in UTC.
int run_tool(const std::vector<std::string>& arguments, const std::filesystem::path& log);
