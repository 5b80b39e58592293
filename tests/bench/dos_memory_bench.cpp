// Prints the memory CERTMENU.COM keeps while a child runs, in DOSBox and on
// FreeDOS and MS-DOS: the recording program, run as RENAME.COM from entry 1, reports
// the block of its parent (CERTMENU's, from the memory control block in
// front of its PSP) and the largest free block while CERTMENU waits for it;
// the same program run alone gives the memory a child finds without
// CERTMENU. The difference is what CERTMENU and the copies DOS makes for the
// launch (the child's environment) hold.
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/dosbox.h"
#include "support/qemu_dos.h"
#include "support/record_log.h"

namespace {

constexpr int bytes_per_paragraph = 16;
// The most CERTMENU.COM may keep while a child runs, its block and DOS's
// copies for the launch together.
constexpr int kept_target = 9888;

const LaunchRecord* first_record(const DosCaseResult& result, std::vector<LaunchRecord>* records) {
    const auto log = result.outputs.find("RECORD.LOG");
    std::string error;
    if (log == result.outputs.end() || !parse_record_log(log->second, records, &error) ||
        records->empty()) {
        return nullptr;
    }
    return &records->front();
}

// Prints the figures of one DOS; false when its run brought none back.
bool print_figures(const char* dos, const std::vector<DosCaseResult>& cases) {
    std::vector<LaunchRecord> under_records, alone_records;
    const LaunchRecord* under =
        cases.size() == 2 ? first_record(cases[0], &under_records) : nullptr;
    const LaunchRecord* alone =
        cases.size() == 2 ? first_record(cases[1], &alone_records) : nullptr;
    if (under == nullptr || alone == nullptr || under->largest_free_block < 0 ||
        alone->largest_free_block < 0) {
        printf("dos memory (%s): no memory report from the recording program\n", dos);
        return false;
    }
    const int kept = (alone->largest_free_block - under->largest_free_block) * bytes_per_paragraph;
    printf("dos memory (%s): largest free block %d bytes alone, %d bytes under CERTMENU\n", dos,
           alone->largest_free_block * bytes_per_paragraph,
           under->largest_free_block * bytes_per_paragraph);
    printf("dos memory (%s): CERTMENU's own block %d bytes (%04Xh paragraphs)\n", dos,
           under->parent_block_paragraphs * bytes_per_paragraph, under->parent_block_paragraphs);
    printf("dos memory (%s): kept while a child runs %d bytes (target at most %d): %s\n", dos, kept,
           kept_target, kept <= kept_target ? "met" : "not met");
    return true;
}

}  // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "certmenu_memory_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "KEPCERT.BAK") << "conditions\r\n";
    std::filesystem::copy_file(std::string(CERTMENU_DOS_DIR) + "/RECORD.COM",
                               folder / "RENAME.COM");

    DosCase under_certmenu;
    under_certmenu.folder = folder.string();
    under_certmenu.keys = "1\r";
    DosCase alone;
    alone.folder = folder.string();
    alone.commands = {"$BIN\\RECORD.COM"};

    bool failed = false;
    if (const std::string missing = dosbox_missing(); !missing.empty()) {
        printf("dos memory: not measured in DOSBox: %s\n", missing.c_str());
    } else {
        const DosboxRun run = run_dosbox({under_certmenu, alone});
        if (run.timed_out) {
            printf("dos memory: DOSBox run failed\n%s\n", run.log.c_str());
        }
        failed = run.timed_out || !print_figures("DOSBox", run.cases) || failed;
    }
    for (const QemuDos* dos : {&qemu_freedos, &qemu_msdos}) {
        const std::string missing = qemu_dos_missing(*dos);
        if (!missing.empty()) {
            printf("dos memory: not measured on %s: %s\n", dos->name, missing.c_str());
            continue;
        }
        const QemuRun run = run_qemu_dos(*dos, {under_certmenu, alone});
        if (run.timed_out) {
            printf("dos memory: %s run failed\n%s\n", dos->name, run.log.c_str());
        }
        failed = run.timed_out || !print_figures(dos->name, run.cases) || failed;
    }
    std::filesystem::remove_all(folder);
    return failed ? 1 : 0;
}
