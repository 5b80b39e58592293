// Temporary host folders for the tests: made under /tmp with a name that
// says what for, and removed whole, read-only files and folders included.
// Header-only, so that the fuzz targets and the benchmarks use it too.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

// A new empty folder /tmp/certmenu-<purpose>-XXXXXX.
inline std::string make_temporary_folder(const std::string& purpose) {
    std::string pattern = "/tmp/certmenu-" + purpose + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder for " + purpose);
    }
    return pattern;
}

// Removes the folder and everything in it. Folders are made writable first:
// a test may leave a read-only folder, whose entries a user other than root
// could not remove.
inline void remove_temporary_folder(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (path.empty() || !fs::exists(path, ignored)) {
        return;
    }
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto entry = fs::recursive_directory_iterator(path, ignored);
         entry != fs::recursive_directory_iterator(); entry.increment(ignored)) {
        if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path, ignored);
}

// A temporary folder for the life of the object.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(const std::string& purpose = "case")
        : path_(make_temporary_folder(purpose)) {}
    ~TemporaryFolder() { remove_temporary_folder(path_); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};
