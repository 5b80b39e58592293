// A fresh host folder as the DOS current directory, with the host platform
// set up as for a run, and helpers to lay out and read back its files.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "dos/dos.h"
#include "host/dos/controls.h"
#include "support/host_setup.h"
#include "support/temporary_folder.h"

class HostFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = make_temporary_folder("host");
        ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        set_up_host_dos(CERTMENU_DRIVE_Z);
        host_clear_faults();
    }

    void TearDown() override {
        host_clear_faults();
        host_set_launch_hook(nullptr);
        host_reset_files();
        ASSERT_EQ(chdir(saved_), 0);
        remove_temporary_folder(folder_);
    }

    // Paths are relative to the folder; "sub/" makes a folder.
    void put(const std::string& path, const std::string& content = "", mode_t mode = 0644) {
        const std::string full = folder_ + "/" + path;
        if (path.back() == '/') {
            ASSERT_EQ(mkdir(full.c_str(), 0755), 0) << path;
            return;
        }
        std::ofstream(full, std::ios::binary) << content;
        ASSERT_EQ(chmod(full.c_str(), mode), 0) << path;
    }

    std::string content(const std::string& path) const {
        std::ifstream file(folder_ + "/" + path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    bool exists(const std::string& path) const {
        struct stat status;
        return lstat((folder_ + "/" + path).c_str(), &status) == 0;
    }

    // The host names in a folder, as the host spells them.
    std::set<std::string> host_names(const std::string& path = "") const {
        std::set<std::string> names;
        DIR* directory = opendir((folder_ + "/" + path).c_str());
        while (const dirent* entry = directory ? readdir(directory) : nullptr) {
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") {
                names.insert(entry->d_name);
            }
        }
        if (directory != nullptr) {
            closedir(directory);
        }
        return names;
    }

    std::string folder_;

  private:
    char saved_[PATH_MAX];
};
