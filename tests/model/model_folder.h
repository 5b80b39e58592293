// The master directory of the file-safety model: the five names the flows
// work on, each absent, a file, a read-only file or a directory holding a
// file, laid out in a host folder and read back as a snapshot.
#pragma once

#include <array>
#include <map>
#include <string>

enum class Kind { Absent, File, ReadOnly, Directory };
constexpr int kind_count = 4;

// Indices into model_names.
enum ModelName { active_condition, parked_condition, active_template, template_1, template_2 };
constexpr int name_count = 5;
extern const std::array<const char*, name_count> model_names;

// Kinds of the five names, in the order of model_names.
using StartState = std::array<Kind, name_count>;
constexpr int state_count = 4 * 4 * 4 * 4 * 4;

// The state numbered `index` (0 to state_count - 1): one base-4 digit a name.
StartState state_from_index(int index);
std::string describe(const StartState& state);

// Bytes of the file under `name`, and of the file inside a directory of
// that name; distinct for every name.
std::string file_bytes(int name);
std::string inside_bytes(int name);
// The host name of the file inside a directory.
constexpr char inside_name[] = "INSIDE.TXT";

// The templates' modification time: the copy must carry it on.
constexpr long template_mtime = 981173106;  // 2001-02-03 04:05:06 UTC, an even second

void lay_out(const std::string& folder, const StartState& state);

struct Entry {
    bool directory = false;
    bool read_only = false;
    std::string bytes;  // files only
    long mtime = 0;
};

// Every entry under the folder by its relative path, with the first path
// component in upper case (DOS names do not distinguish case). `collided`
// is set when two host names are one DOS name.
struct Snapshot {
    std::map<std::string, Entry> entries;
    bool collided = false;
};
Snapshot take_snapshot(const std::string& folder);
// The snapshot's key for a relative path: a to z in upper case.
std::string snapshot_key(std::string path);
