// Prints the memory CERTMENU.COM keeps while a child runs, in DOSBox: the
// recording program, run as RENAME.COM from entry 1, reports the largest
// free block while CERTMENU waits for it; the same program run alone gives
// the memory a child finds without CERTMENU. The difference is what CERTMENU
// and the copies DOS makes for the launch hold.
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/dosbox.h"
#include "support/record_log.h"

namespace {

constexpr int bytes_per_paragraph = 16;

int largest_block(const DosboxCaseResult& result) {
    const auto log = result.outputs.find("RECORD.LOG");
    std::vector<LaunchRecord> records;
    std::string error;
    if (log == result.outputs.end() || !parse_record_log(log->second, &records, &error) ||
        records.empty()) {
        return -1;
    }
    return records.front().largest_free_block;
}

}  // namespace

int main() {
    if (!dosbox_available()) {
        printf("dos memory: dosbox not installed, not measured\n");
        return 0;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "certmenu_memory_bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "KEPCERT.BAK") << "conditions\r\n";
    std::filesystem::copy_file(std::string(CERTMENU_DOS_DIR) + "/RECORD.COM",
                               folder / "RENAME.COM");

    DosboxCase under_certmenu;
    under_certmenu.folder = folder.string();
    under_certmenu.keys = "1\r";
    DosboxCase alone;
    alone.folder = folder.string();
    alone.commands = {"$BIN\\RECORD.COM"};
    const DosboxRun run = run_dosbox({under_certmenu, alone});
    std::filesystem::remove_all(folder);
    if (run.timed_out || run.cases.size() != 2) {
        printf("dos memory: DOSBox run failed\n%s\n", run.log.c_str());
        return 1;
    }
    const int waiting = largest_block(run.cases[0]);
    const int free_alone = largest_block(run.cases[1]);
    if (waiting < 0 || free_alone < 0) {
        printf("dos memory: no memory report from the recording program\n");
        return 1;
    }
    const int kept = (free_alone - waiting) * bytes_per_paragraph;
    printf("dos memory: largest free block %d bytes alone, %d bytes under CERTMENU\n",
           free_alone * bytes_per_paragraph, waiting * bytes_per_paragraph);
    printf("dos memory: kept while a child runs %d bytes (%.1f KiB, target at most 12 KiB)\n", kept,
           kept / 1024.0);
    return 0;
}
