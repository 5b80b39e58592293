/*
 * Judges one finished run by comparing the folder's snapshots from before and after it, together
 * with the screen and the return code. Every check adds its own line to one string and none ends
 * the function early, so a single run can report several broken rules. The checks on files apply
 * to each run, while the last group applies only when the ready message is on the screen: a run
 * may stop short of the arrangement as long as it does not claim to have reached it. The helpers
 * look entries up by snapshot key and hand a missing one on as a null pointer.
 */
#include "model/invariants.h"

#include <vector>

#include "support/screen_texts.h"

namespace {

std::string key(int name) {
    return snapshot_key(model_names[name]);
}

// The pointer leads into the snapshot's own map, so it is good only while that snapshot lives
// unchanged; null stands for a name that is absent.
const Entry* find(const Snapshot& snapshot, const std::string& path) {
    const auto found = snapshot.entries.find(path);
    return found == snapshot.entries.end() ? nullptr : &found->second;
}

bool is_file(const Snapshot& snapshot, int name) {
    const Entry* entry = find(snapshot, key(name));
    return entry != nullptr && !entry->directory;
}

// Two absent entries are equal, an absent and a present one are not. A directory's modification
// time is left out of the comparison; what it holds is compared entry by entry elsewhere.
bool same(const Entry* a, const Entry* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->directory == b->directory && a->read_only == b->read_only && a->bytes == b->bytes &&
           (a->directory || a->mtime == b->mtime);
}

// One expected line found anywhere within one row is enough. Entries count from 1 and the table
// from 0, so `entry` must be at least 1; null lines in the table are skipped.
bool ready_shown(int entry, const ProgramRun& run) {
    for (const char* line : expected_ready_lines[entry - 1]) {
        for (const std::string& row : run.screen) {
            if (line != nullptr && row.find(line) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

// DOS keeps a file's time in two-second units.
bool same_stamp(long a, long b) {
    // Halving drops the odd second: 981173106 and 981173107 both give 490586553 and match, while
    // 981173108 gives 490586554 and does not.
    return a / 2 == b / 2;
}

}  // namespace

std::string broken_invariants(int entry, const StartState& state, const Snapshot& before,
                              const Snapshot& after, const ProgramRun& run, bool stamp_required) {
    std::string broken;
    const auto fail = [&broken](const std::string& what) { broken += what + "\n"; };

    if (run.timed_out || !run.terminated || run.return_code != 0) {
        fail("run did not end with return code 0 (code " + std::to_string(run.return_code) +
             (run.timed_out ? ", timed out" : "") + ")");
    }
    // The map keeps just one of two colliding entries, so the checks below cannot see the other;
    // the collision has to be reported by itself.
    if (after.collided) {
        fail("two host files under one DOS name");
    }

    // The user's condition file survives under one of its two names.
    for (const int name : {active_condition, parked_condition}) {
        if (state[name] != Kind::File && state[name] != Kind::ReadOnly) {
            continue;
        }
        bool kept = false;
        // Either name may hold the content afterwards, so a swap passes. When both names start as
        // files, their contents differ and each must be found, so neither may overwrite the other.
        for (const int under : {active_condition, parked_condition}) {
            const Entry* now = find(after, key(under));
            kept = kept || (now != nullptr && !now->directory && now->bytes == file_bytes(name));
        }
        if (!kept) {
            fail(std::string("the content of ") + model_names[name] + " is lost");
        }
    }

    // The templates are only read.
    for (const int name : {template_1, template_2}) {
        // Content, read-only state and time must all match, and a template that was absent must
        // still be absent.
        if (!same(find(before, key(name)), find(after, key(name)))) {
            fail(std::string(model_names[name]) + " changed");
        }
    }

    // Directories of the five names are never entered: what they hold, and
    // the directory itself, stay as they were.
    for (const auto& [path, was] : before.entries) {
        const size_t slash = path.find('/');
        if (slash == std::string::npos) {
            if (was.directory && !same(&was, find(after, path))) {
                fail("the directory " + path + " changed");
            }
            // A plain file at the top level may change here; the rules for those are the other
            // checks.
            continue;
        }
        if (!same(&was, find(after, path))) {
            fail(path + " inside a directory changed");
        }
    }
    // The loop above starts from the old entries and finds lost or changed ones; only a pass over
    // the new entries can find an added one.
    for (const auto& [path, now] : after.entries) {
        if (path.find('/') != std::string::npos && find(before, path) == nullptr) {
            fail(path + " appeared inside a directory");
        }
    }

    // Nothing but the five names.
    for (const auto& [path, now] : after.entries) {
        bool known = path.find('/') != std::string::npos;
        for (int name = 0; name < name_count; ++name) {
            known = known || path == key(name);
        }
        if (!known) {
            fail(path + " appeared");
        }
    }

    // The ready message only when the arrangement holds.
    if (ready_shown(entry, run)) {
        if (entry == 1) {
            // A directory under this name passes, as does no entry at all; only a file breaks the
            // promise.
            if (is_file(after, active_template)) {
                fail("ready message, but EXHIBIT.TPL is still a file");
            }
            const Entry* active = find(after, key(active_condition));
            if (active == nullptr || active->directory) {
                fail("ready message, but kepCERT.DAT is no file");
            } else if (active->bytes != file_bytes(active_condition) &&
                       active->bytes != file_bytes(parked_condition)) {
                fail("ready message, but kepCERT.DAT holds none of the condition files");
            }
        } else {
            const int chosen = entry == 2 ? template_1 : template_2;
            const Entry* active = find(after, key(active_template));
            if (active == nullptr || active->directory) {
                fail("ready message, but EXHIBIT.TPL is no file");
            } else if (active->bytes != file_bytes(chosen)) {
                fail(std::string("ready message, but EXHIBIT.TPL differs from ") +
                     model_names[chosen]);
            } else if (stamp_required && !same_stamp(active->mtime, template_mtime)) {
                fail(std::string("ready message, but EXHIBIT.TPL lacks the date and time of ") +
                     model_names[chosen]);
            }
        }
    }
    return broken;
}
