// The files of a FAT16 partition image, read back (see fat_reader.h).
#include "support/fat_reader.h"

#include <algorithm>
#include <stdexcept>

#include "dos/dos.h"
#include "support/runner_tools.h"

namespace {

constexpr size_t entry_bytes = 32;

// The 16-bit field at `offset` of the directory entry at `at`.
uint32_t entry_field(const std::string& entries, size_t at, size_t offset) {
    // The low byte comes first: 34h 12h gives 1234h. Without the unsigned casts, a byte of 80h or
    // more could be sign-extended and spoil the upper bits.
    return static_cast<unsigned char>(entries[at + offset]) |
           static_cast<unsigned char>(entries[at + offset + 1]) << 8;
}

// The entry's name as DOS shows it: "BASE.EXT", or "BASE" without one.
std::string entry_name(const std::string& entries, size_t at) {
    // The name is stored as 8 + 3 characters padded with spaces and without the dot: "README  TXT"
    // becomes "README.TXT".
    std::string base = entries.substr(at, 8), extension = entries.substr(at + 8, 3);
    // A first byte of E5h marks a deleted entry, so a real leading E5h is stored as 05h and turned
    // back here.
    if (static_cast<unsigned char>(base[0]) == 0x05) {
        base[0] = static_cast<char>(0xE5);  // a name that starts with E5h
    }
    base.erase(base.find_last_not_of(' ') + 1);
    // For an all-blank extension find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole string is erased.
    extension.erase(extension.find_last_not_of(' ') + 1);
    return base + (extension.empty() ? "" : "." + extension);
}

// The entry's attributes and its packed date and time.
DosEntry entry_of(const std::string& entries, size_t at) {
    const uint32_t time = entry_field(entries, at, 22), date = entry_field(entries, at, 24);
    DosEntry entry;
    entry.attributes = static_cast<uint8_t>(entries[at + 11]);
    // The date packs years since 1980, month and day in 7, 4 and 5 bits; the time packs hour,
    // minute and two-second units in 5, 6 and 5. Date 5A21h with time 6C2Fh is 2025-01-01
    // 13:33:30.
    entry.stamp = {static_cast<int>(1980 + (date >> 9)), static_cast<int>(date >> 5 & 15),
                   static_cast<int>(date & 31),          static_cast<int>(time >> 11),
                   static_cast<int>(time >> 5 & 63),     static_cast<int>((time & 31) * 2)};
    return entry;
}

}  // namespace

FatReader::FatReader(std::string partition) : disk_(std::move(partition)) {
    if (disk_.size() < dos_sector_bytes) {
        throw std::runtime_error("the disk image has no partition");
    }
    bytes_per_sector_ = word(11);
    sectors_per_cluster_ = byte(13);
    const uint32_t reserved = word(14);
    const uint32_t fats = byte(16);
    root_entries_ = word(17);
    const uint32_t fat_sectors = word(22);
    // A zero in either field would make cluster_bytes_ zero, and chain divides by it.
    if (bytes_per_sector_ == 0 || sectors_per_cluster_ == 0) {
        throw std::runtime_error("the disk image has no FAT boot sector");
    }
    // The regions follow one another, kept here as byte offsets. With 512-byte sectors, 1 reserved
    // sector, 2 FATs of 32 sectors and 512 root entries, fat_ is 512, root_ 33280 and data_ 49664.
    fat_ = reserved * bytes_per_sector_;
    root_ = (reserved + fats * fat_sectors) * bytes_per_sector_;
    data_ = root_ + root_entries_ * entry_bytes;
    cluster_bytes_ = bytes_per_sector_ * sectors_per_cluster_;
}

std::map<std::string, DiskFile> FatReader::files() const {
    std::map<std::string, DiskFile> found;
    // The FAT16 root is a region of fixed size, so it is sliced directly; folders below it are
    // cluster chains.
    read_directory(slice(root_, root_entries_ * entry_bytes), "", 0, &found);
    return found;
}

uint32_t FatReader::byte(uint64_t at) const {
    // Reading past the end gives 0, which chain takes as the end of a file.
    return at < disk_.size() ? static_cast<unsigned char>(disk_[at]) : 0;
}

uint32_t FatReader::word(uint64_t at) const {
    return byte(at) | byte(at + 1) << 8;
}

std::string FatReader::slice(uint64_t at, uint64_t count) const {
    // substr shortens a count that is too long but throws on a start past the end, hence the test.
    return at < disk_.size() ? disk_.substr(at, count) : "";
}

// The bytes of a cluster chain, at most `limit` of them. A damaged chain (a
// loop, a cluster off the disk) ends the bytes there.
std::string FatReader::chain(uint32_t cluster, uint64_t limit) const {
    std::string bytes;
    // Data clusters count from 2, and values from FFF0h up end the chain. The step limit is the
    // number of clusters that fit in the image, so a loop in the FAT still stops.
    for (size_t steps = 0; cluster >= 2 && cluster < 0xFFF0 && bytes.size() < limit &&
                           steps < disk_.size() / cluster_bytes_;
         ++steps) {
        bytes += slice(data_ + uint64_t{cluster - 2} * cluster_bytes_, cluster_bytes_);
        cluster = word(fat_ + uint64_t{cluster} * 2);
    }
    // Whole clusters were added, so the last is cut: 700 bytes in 512-byte clusters are read as
    // 1024 and trimmed.
    return bytes.substr(0, std::min<uint64_t>(limit, bytes.size()));
}

void FatReader::read_directory(const std::string& entries, const std::string& prefix, int depth,
                               std::map<std::string, DiskFile>* found) const {
    // Bounds the recursion when a damaged folder leads back to itself.
    constexpr int deepest = 16;
    for (size_t at = 0; at + entry_bytes <= entries.size() && depth < deepest; at += entry_bytes) {
        const unsigned char first = static_cast<unsigned char>(entries[at]);
        const unsigned char attributes = static_cast<unsigned char>(entries[at + 11]);
        // A zero first byte marks the end of the directory; nothing after it is in use.
        if (first == 0) {
            return;
        }
        if (first == 0xE5 || (attributes & 0x0F) == 0x0F || (attributes & 0x08) != 0 ||
            first == '.') {
            continue;  // deleted, a long-name part, the volume label, . and ..
        }
        const std::string name = prefix + entry_name(entries, at);
        const uint32_t cluster = entry_field(entries, at, 26);
        if (attributes & attribute_directory) {
            // A directory's size field is 0 on disk, so the chain is limited by the image size
            // instead.
            read_directory(chain(cluster, disk_.size()), name + "/", depth + 1, found);
            continue;
        }
        DiskFile& file = (*found)[name];
        file.entry = entry_of(entries, at);
        // The size is 32 bits with the low word first: 2000h and 0001h give 12000h, or 73728
        // bytes.
        const uint32_t size = entry_field(entries, at, 28) | entry_field(entries, at, 30) << 16;
        file.bytes = chain(cluster, size);
    }
}
