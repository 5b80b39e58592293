// Every change an entry makes is on disk before its ready message: read
// from a system-call trace (strace -f, the RENAME it starts included) of
// build/certmenu. The new template's data is synced before it takes the
// name, and after each change (a name taken, a rename, a removal) the
// folder is synced, all before the text with READY is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <map>
// GCC 12 under the sanitizers warns of a maybe-uninitialized member deep in
// <regex> (a known false positive in libstdc++'s std::function moves).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <string>
#include <vector>

#include "support/certmenu_process.h"
#include "support/runner_required.h"
#include "support/runner_tools.h"
#include "support/temporary_folder.h"
#include "support/test_text.h"

namespace {

constexpr double run_seconds = 60;
constexpr char traced_calls[] =
    "fsync,fdatasync,write,link,linkat,rename,renameat,renameat2,"
    "unlink,unlinkat";

// One traced call that succeeded: its name, its descriptor and that
// descriptor's path (strace -y), and its quoted path arguments.
struct Call {
    std::string name;
    int descriptor = -1;
    std::string descriptor_path;
    std::vector<std::string> paths;
    std::string text;
};

// The calls of the trace that succeeded, in order, an interrupted line
// joined with its resumption.
std::vector<Call> read_trace(const std::string& trace) {
    static const std::regex head(R"(^(\d+) +(.*)$)");
    static const std::regex call(R"(^(\w+)\((.*)\) += 0|^(\w+)\((.*)\) += [1-9]\d*$)");
    static const std::regex first_descriptor(R"(^(\d+)<([^>]*)>)");
    static const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
    std::map<std::string, std::string> unfinished;  // by process
    std::vector<Call> calls;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch parts;
        if (!std::regex_match(line, parts, head)) {
            continue;
        }
        const std::string process = parts[1];
        std::string text = parts[2];
        const size_t cut = text.find(" <unfinished ...>");
        if (cut != std::string::npos) {
            unfinished[process] = text.substr(0, cut);
            continue;
        }
        const size_t resumed = text.find(" resumed>");
        if (text.rfind("<... ", 0) == 0 && resumed != std::string::npos) {
            text = unfinished[process] + text.substr(resumed + 9);
        }
        std::smatch made;
        if (!std::regex_search(text, made, call)) {
            continue;
        }
        Call found;
        found.name = made[1].matched ? made[1] : made[3];
        found.text = text;
        const std::string arguments = made[1].matched ? made[2] : made[4];
        std::smatch descriptor;
        if (std::regex_search(arguments, descriptor, first_descriptor)) {
            found.descriptor = std::stoi(descriptor[1]);
            found.descriptor_path = descriptor[2];
        }
        for (auto match = std::sregex_iterator(arguments.begin(), arguments.end(), quoted);
             match != std::sregex_iterator(); ++match) {
            found.paths.push_back((*match)[1]);
        }
        calls.push_back(found);
    }
    return calls;
}

bool is_hidden(const std::string& path) {
    return path.find("/.certmenu-new-") != std::string::npos;
}

// A file being written apart: unnamed (the kernel calls it "#" and its
// inode number), or under a hidden name.
bool is_new_file(const std::string& descriptor_path) {
    return descriptor_path.find("/#") != std::string::npos || is_hidden(descriptor_path);
}

// The name in `folder` that a call gave a file or took away ("" for none):
// the last path of a link or rename, the path of a removal.
std::string changed_name(const Call& call, const std::string& folder) {
    const bool naming = call.name.find("link") != std::string::npos && call.name != "unlink" &&
                        call.name != "unlinkat";
    const bool renaming = call.name.rfind("rename", 0) == 0;
    const bool removing = call.name == "unlink" || call.name == "unlinkat";
    if ((!naming && !renaming && !removing) || call.paths.empty()) {
        return "";
    }
    const std::string& path = call.paths.back();
    if (path.rfind(folder + "/", 0) != 0 || is_hidden(path)) {
        return "";
    }
    return (removing ? "-" : "+") + upper_case(path.substr(folder.size() + 1));
}

// The descriptor whose file a call put at a name: linkat's /proc/self/fd/N,
// or, for a rename from a hidden name, the descriptor linked there before.
int descriptor_named(const std::vector<Call>& calls, size_t index) {
    static const std::regex own(R"(^/proc/self/fd/(\d+)$)");
    std::string source = calls[index].paths.front();
    std::smatch number;
    if (std::regex_match(source, number, own)) {
        return std::stoi(number[1]);
    }
    for (size_t i = index; i-- > 0;) {
        if (calls[i].paths.size() == 2 && calls[i].paths.back() == source &&
            std::regex_match(calls[i].paths.front(), number, own)) {
            return std::stoi(number[1]);
        }
    }
    return -1;
}

// What is wrong with the order of the trace of one run ("" when nothing):
// every change in `folder` is followed by a sync of the folder before the
// text with READY; a file written apart is synced after its last write and
// before it takes its name.
std::string order_faults(const std::vector<Call>& calls, const std::string& folder,
                         std::vector<std::string>* changes) {
    size_t ready = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == "write" && calls[i].descriptor == 1 &&
            calls[i].text.find("READY") != std::string::npos) {
            ready = i;
            break;
        }
    }
    if (ready == calls.size()) {
        return "no text with READY was written\n";
    }
    std::string faults;
    for (size_t i = 0; i < ready; ++i) {
        const std::string changed = changed_name(calls[i], folder);
        if (changed.empty()) {
            continue;
        }
        changes->push_back(changed);
        bool folder_synced = false;
        for (size_t j = i + 1; j < ready && !folder_synced; ++j) {
            folder_synced = calls[j].name == "fsync" && calls[j].descriptor_path == folder;
        }
        if (!folder_synced) {
            faults += "no sync of the folder after " + calls[i].text + "\n";
        }
        if (changed[0] != '+' || calls[i].paths.size() != 2) {
            continue;
        }
        const int descriptor = descriptor_named(calls, i);
        bool data_synced = false;
        for (size_t j = i; j-- > 0;) {
            if (calls[j].descriptor != descriptor || !is_new_file(calls[j].descriptor_path)) {
                continue;
            }
            if (calls[j].name == "fsync" || calls[j].name == "fdatasync") {
                data_synced = true;
                break;
            }
            if (calls[j].name == "write") {
                break;  // written after its last sync
            }
        }
        if (descriptor >= 0 && !data_synced) {
            faults += "the data was not synced before " + calls[i].text + "\n";
        }
    }
    return faults;
}

struct DurableCase {
    const char* name;
    bool parked;        // kepCERT.BAK, else kepCERT.DAT
    bool old_template;  // an exhibit.tpl to begin with
    const char* keys;
    std::vector<std::string> changes;  // "+NAME" given, "-NAME" removed, in order
};

TEST(DurableChanges, AreOnDiskBeforeTheReadyMessage) {
    const std::string strace = find_tool("strace");
    REQUIRE_RUNNER(strace.empty() ? "strace is not installed" : "");
    const DurableCase cases[] = {
        {"entry 1, condition parked", true, true, "1\r", {"-EXHIBIT.TPL", "+KEPCERT.DAT"}},
        {"entry 1, condition active", false, true, "1\r", {"-EXHIBIT.TPL"}},
        {"entry 2, no template before", false, false, "2\r", {"+KEPCERT.BAK", "+EXHIBIT.TPL"}},
        {"entry 3 over a template", true, true, "3\r", {"+EXHIBIT.TPL"}},
    };
    for (const DurableCase& test : cases) {
        SCOPED_TRACE(test.name);
        const TemporaryFolder scratch("durable");
        const std::string folder = scratch.path() + "/master";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        write_file(folder + (test.parked ? "/kepCERT.BAK" : "/kepCERT.DAT"), "CONDITION");
        write_file(folder + "/exhibit.1", "FIRST TEMPLATE");
        write_file(folder + "/exhibit.2", "SECOND TEMPLATE");
        if (test.old_template) {
            write_file(folder + "/exhibit.tpl", "OLD TEMPLATE");
        }
        const std::string trace = scratch.path() + "/trace";
        const std::string traced = scratch.path() + "/traced";
        // LeakSanitizer cannot run under ptrace: a sanitizer build's run
        // under strace leaves leak checking off.
        write_file(traced,
                   "#!/bin/sh\nASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\n"
                   "export ASAN_OPTIONS\nexec '" +
                       strace + "' -f -y -s 4096 -o '" + trace + "' -e trace=" + traced_calls +
                       " '" CERTMENU_BINARY_DIR "/certmenu'\n");
        ASSERT_EQ(chmod(traced.c_str(), 0755), 0);
        CertmenuProcess run(traced, folder);
        ASSERT_TRUE(run.started());
        run.type(test.keys);
        run.end_input();
        const int status = run.wait(run_seconds);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.error_text();
        std::vector<std::string> changes;
        EXPECT_EQ(order_faults(read_trace(read_file(trace)), folder, &changes), "");
        EXPECT_EQ(changes, test.changes);
    }
}

}  // namespace
