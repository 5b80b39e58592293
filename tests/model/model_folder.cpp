/*
 * Builds the folder a run starts from and reads back what the run left. A state number is unpacked
 * into one kind for each name, and the layout turns those kinds into files and directories with
 * known bytes, modes and times. A snapshot then walks the folder recursively into a map keyed by
 * upper-case path, which the invariants compare with the known bytes and with an earlier snapshot.
 */
#include "model/model_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/test_text.h"

// The order must follow the ModelName enumerators, which index this array.
const std::array<const char*, name_count> model_names = {
    "kepCERT.DAT", "kepCERT.BAK", "EXHIBIT.TPL", "exhibit.1", "exhibit.2",
};

// The first name takes the lowest digit. Index 6 is 2 + 1 * 4, so the first name is a read-only
// file, the second a file and the other three are absent.
StartState state_from_index(int index) {
    StartState state;
    for (Kind& kind : state) {
        kind = static_cast<Kind>(index % kind_count);
        index /= kind_count;
    }
    return state;
}

std::string describe(const StartState& state) {
    static const char* const kind_names[] = {"absent", "file", "read-only file", "directory"};
    std::string text;
    for (int name = 0; name < name_count; ++name) {
        text += std::string(name == 0 ? "" : ", ") + model_names[name] + " " +
                kind_names[static_cast<int>(state[name])];
    }
    return text;
}

// The name and its index make each content unique, so a file can be recognised after a rename or
// copy. The control byte, the high byte and the CR LF show up a copy that alters bytes.
std::string file_bytes(int name) {
    return std::string("bytes of ") + model_names[name] + " \x01\xFE\r\n" + std::to_string(name);
}

std::string inside_bytes(int name) {
    return std::string("inside the directory ") + model_names[name] + "\r\n";
}

namespace {

void write_file(const std::string& path, const std::string& bytes, mode_t mode, long mtime) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before the time is set and a late flush cannot change it.
    std::ofstream(path, std::ios::binary) << bytes;
    if (mtime != 0) {
        const timespec times[2] = {{mtime, 0}, {mtime, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    // The mode comes after the writing, since a read-only file could not be opened for it, and
    // chmod is not subject to the umask.
    chmod(path.c_str(), mode);
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void add_entries(const std::string& folder, const std::string& relative, Snapshot* snapshot) {
    DIR* directory = opendir((folder + relative).c_str());
    if (directory == nullptr) {
        return;
    }
    while (const dirent* found = readdir(directory)) {
        const std::string name = found->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = relative + "/" + name;
        struct stat status;
        // lstat describes a link itself rather than its target, so the recursion never follows a
        // link to a directory.
        if (lstat((folder + path).c_str(), &status) != 0) {
            continue;
        }
        Entry entry;
        entry.directory = S_ISDIR(status.st_mode);
        entry.read_only = (status.st_mode & S_IWUSR) == 0;
        entry.mtime = status.st_mtim.tv_sec;
        if (!entry.directory) {
            entry.bytes = read_file(folder + path);
        }
        // Paths are built with a leading slash, which is cut here: "/exhibit.1" is stored as
        // "EXHIBIT.1".
        const std::string key = snapshot_key(path.substr(1));
        // This must be tested before the entry is stored, as storing replaces an earlier one under
        // the same key.
        snapshot->collided = snapshot->collided || snapshot->entries.count(key) != 0;
        snapshot->entries[key] = entry;
        if (entry.directory) {
            add_entries(folder, path, snapshot);
        }
    }
    closedir(directory);
}

}  // namespace

// The folder must already exist and hold none of the five names. Only template files get a fixed
// time; a zero leaves the time of creation.
void lay_out(const std::string& folder, const StartState& state) {
    for (int name = 0; name < name_count; ++name) {
        const std::string path = folder + "/" + model_names[name];
        const long mtime = name == template_1 || name == template_2 ? template_mtime : 0;
        switch (state[name]) {
            case Kind::Absent:
                break;
            case Kind::File:
                write_file(path, file_bytes(name), 0644, mtime);
                break;
            case Kind::ReadOnly:
                write_file(path, file_bytes(name), 0444, mtime);
                break;
            case Kind::Directory:
                mkdir(path.c_str(), 0755);
                write_file(path + "/" + inside_name, inside_bytes(name), 0644, 0);
                break;
        }
    }
}

Snapshot take_snapshot(const std::string& folder) {
    Snapshot snapshot;
    add_entries(folder, "", &snapshot);
    return snapshot;
}

std::string snapshot_key(std::string path) {
    return upper_case(path);
}
