// Reads the files of a FAT16 partition image back, as the qemu runner
// finds C: after a start: every file's bytes and its directory entry
// (date, time, attributes) exactly as DOS left them.
#pragma once

#include <stdint.h>

#include <map>
#include <string>

#include "support/dos_case.h"

struct DiskFile {
    std::string bytes;
    DosEntry entry;
};

class FatReader {
  public:
    // `partition`: the partition's bytes, from its boot sector on.
    explicit FatReader(std::string partition);

    // Every file under the root, by path ("/" between folders).
    std::map<std::string, DiskFile> files() const;

  private:
    uint32_t byte(uint64_t at) const;
    uint32_t word(uint64_t at) const;
    std::string slice(uint64_t at, uint64_t count) const;
    std::string chain(uint32_t cluster, uint64_t limit) const;
    void read_directory(const std::string& entries, const std::string& prefix, int depth,
                        std::map<std::string, DiskFile>* found) const;

    std::string disk_;
    uint32_t bytes_per_sector_ = 0, sectors_per_cluster_ = 0, root_entries_ = 0;
    uint64_t fat_ = 0, root_ = 0, data_ = 0, cluster_bytes_ = 1;
};
