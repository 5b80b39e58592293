// The disks of one qemu start (see qemu_disks.h).
#include "support/qemu_disks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <stdexcept>

#include "support/runner_tools.h"
#include "support/test_text.h"
#include "support/tool_process.h"

namespace fs = std::filesystem;

namespace {

// An OEM name in C:'s boot sector that MS-DOS 4.00 takes the layout under.
constexpr char disk_oem_name[] = "MSDOS5.0";
constexpr size_t oem_name_offset = 3;

// C:'s image, and its partition as mtools names it.
struct HardDisk {
    fs::path image;
    std::string mtools;
    fs::path log;
};

time_t utc_seconds(const DosStamp& stamp) {
    struct tm fields = {};
    fields.tm_year = stamp.year - 1900;
    fields.tm_mon = stamp.month - 1;
    fields.tm_mday = stamp.day;
    fields.tm_hour = stamp.hour;
    fields.tm_min = stamp.minute;
    fields.tm_sec = stamp.second;
    return timegm(&fields);
}

void set_modification_time(const fs::path& path, time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        throw std::runtime_error("cannot set the time of " + path.string());
    }
}

// C:'s tree in `stage`, each case's `stamps` as its files' host times,
// which mcopy takes as their DOS dates and times.
void stage_hard_disk(const fs::path& stage, const std::vector<DosCase>& cases,
                     const std::vector<size_t>& numbers) {
    stage_drive(stage, cases, numbers);
    for (size_t i = 0; i < cases.size(); ++i) {
        const fs::path case_folder = stage / ("CASE" + two_digits(numbers[i]));
        for (const auto& [path, stamp] : cases[i].stamps) {
            set_modification_time(case_folder / upper_case(path), utc_seconds(stamp));
        }
    }
}

// Formats C:'s partition and copies the staged tree onto it. The boot
// sector's geometry must be the disk's: the kernel reads with it.
void format_and_fill(const HardDisk& disk, const fs::path& stage, int cylinders) {
    std::vector<std::string> copy = {"mcopy", "-i", disk.mtools, "-s", "-m", "-Q"};
    for (const auto& entry : fs::directory_iterator(stage)) {
        copy.push_back(entry.path().string());
    }
    copy.push_back("::/");
    if (run_tool(
            {find_tool("mkfs.fat"), "-F", "16", "-s", "1", "-g",
             std::to_string(dos_disk_heads) + "/" + std::to_string(dos_disk_sectors_per_track),
             "-h", std::to_string(dos_partition_start), "--offset",
             std::to_string(dos_partition_start), disk.image.string(), partition_kib(cylinders)},
            disk.log) != 0 ||
        run_tool(copy, disk.log) != 0) {
        throw std::runtime_error("cannot make the disk image: " + read_file(disk.log));
    }
}

void write_oem_name(const HardDisk& disk) {
    std::string bytes = read_file(disk.image);
    bytes.replace(dos_partition_offset + oem_name_offset, sizeof disk_oem_name - 1, disk_oem_name);
    write_file(disk.image, bytes);
}

void set_attributes(const HardDisk& disk, const std::vector<DosCase>& cases,
                    const std::vector<size_t>& numbers) {
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const auto& [path, attributes] : cases[i].attributes) {
            std::vector<std::string> command = {"mattrib", "-i", disk.mtools};
            for (const std::string& flag : mattrib_flags(attributes)) {
                command.push_back(flag);
            }
            command.push_back("::/CASE" + two_digits(numbers[i]) + "/" + upper_case(path));
            if (run_tool(command, disk.log) != 0) {
                throw std::runtime_error("cannot set the attributes of " + command.back());
            }
        }
    }
}

// The hard disk image with a partition table and one FAT16 partition
// holding the staged tree; returns its cylinders.
int make_hard_disk(const HardDisk& disk, const fs::path& stage, const std::vector<DosCase>& cases,
                   const std::vector<size_t>& numbers) {
    int cylinders = 0;
    write_file(disk.image, partitioned_disk(stage, &cylinders));
    format_and_fill(disk, stage, cylinders);
    write_oem_name(disk);
    set_attributes(disk, cases, numbers);
    return cylinders;
}

// The first cluster of a file of C: as mshowfat lists it ("<2-5>").
long first_cluster(const HardDisk& disk, const std::string& file, const fs::path& listing) {
    if (run_tool({"mshowfat", "-i", disk.mtools, "::/" + file}, listing) != 0) {
        throw std::runtime_error("cannot list the clusters: " + read_file(listing));
    }
    const std::string text = read_file(listing);
    const size_t open = text.find('<');
    if (open == std::string::npos) {
        throw std::runtime_error("no clusters listed: " + text);
    }
    return std::stol(text.substr(open + 1));
}

// The disk's sector (from the start of the image) of a cluster of C:, the
// data area's start from the boot sector's fields.
long cluster_sector(const HardDisk& disk, long cluster) {
    const std::string bytes = read_file(disk.image);
    const auto field = [&](size_t offset) {
        return static_cast<unsigned char>(bytes[dos_partition_offset + offset]) |
               static_cast<unsigned char>(bytes[dos_partition_offset + offset + 1]) << 8;
    };
    const int reserved = field(14),
              fats = static_cast<unsigned char>(bytes[dos_partition_offset + 16]);
    const int root_sectors = field(17) * 32 / 512, fat_sectors = field(22);
    return dos_partition_offset / 512 + reserved + fats * fat_sectors + root_sectors + cluster - 2;
}

// C: through qemu's blkdebug, which fails (EIO) every read of the options'
// bad sector. The cases' files are copied onto a new disk, so each is in
// one run of clusters of one sector.
std::string disk_with_bad_sector(const QemuOptions& options, const HardDisk& disk,
                                 const fs::path& root) {
    const long cluster = first_cluster(disk, options.disk_bad_file, root / "clusters.txt");
    const long sector = cluster_sector(disk, cluster) + options.disk_bad_sector;
    const fs::path config = root / "blkdebug.cfg";
    write_file(config, "[inject-error]\nevent = \"read_aio\"\nerrno = \"5\"\nsector = \"" +
                           std::to_string(sector) + "\"\n");
    return "blkdebug:" + config.string() + ":" + disk.image.string();
}

// A copy of the DOS's boot floppy with `files` over its own.
void make_boot_floppy(const QemuDos& dos, const std::map<std::string, std::string>& files,
                      const fs::path& floppy, const fs::path& root, const fs::path& log) {
    const fs::path stage = root / "a";
    fs::create_directories(stage);
    std::vector<std::string> copy = {"mcopy", "-i", floppy.string(), "-o", "-Q"};
    for (const auto& [name, bytes] : files) {
        write_file(stage / name, bytes);
        copy.push_back((stage / name).string());
    }
    copy.push_back("::/");
    fs::copy_file(qemu_boot_image(dos), floppy);
    if (run_tool(copy, log) != 0) {
        throw std::runtime_error("cannot write the boot floppy: " + read_file(log));
    }
}

// A 1.44 MB floppy, empty or with the files of the options' floppy folder.
void make_second_floppy(const QemuOptions& options, const fs::path& floppy, const fs::path& root,
                        const fs::path& log) {
    if (run_tool({find_tool("mkfs.fat"), "-C", floppy.string(), "1440"}, log) != 0) {
        throw std::runtime_error("cannot make the second floppy: " + read_file(log));
    }
    if (options.floppy_folder.empty()) {
        return;
    }
    const fs::path floppy_files = root / "b";
    copy_upper(options.floppy_folder, floppy_files);
    std::vector<std::string> copy = {"mcopy", "-i", floppy.string(), "-s", "-m", "-Q"};
    for (const auto& entry : fs::directory_iterator(floppy_files)) {
        copy.push_back(entry.path().string());
    }
    copy.push_back("::/");
    if (run_tool(copy, log) != 0) {
        throw std::runtime_error("cannot fill the second floppy: " + read_file(log));
    }
}

}  // namespace

fs::path qemu_boot_image(const QemuDos& dos) {
    return fixture_floppy(dos.image_variable, dos.label);
}

QemuDisks make_qemu_disks(const QemuDos& dos, const std::vector<DosCase>& cases,
                          const std::vector<size_t>& numbers, const QemuOptions& options,
                          const std::map<std::string, std::string>& boot_files,
                          const fs::path& root, const fs::path& log) {
    QemuDisks disks;
    const HardDisk disk = {root / "c.img",
                           (root / "c.img").string() + "@@" + std::to_string(dos_partition_offset),
                           log};
    stage_hard_disk(root / "c", cases, numbers);
    disks.hard_disk = disk.image;
    disks.cylinders = make_hard_disk(disk, root / "c", cases, numbers);
    disks.hard_disk_drive = options.disk_bad_file.empty()
                                ? disk.image.string()
                                : disk_with_bad_sector(options, disk, root);
    disks.boot_floppy = root / "a.img";
    make_boot_floppy(dos, boot_files, disks.boot_floppy, root, log);
    disks.second_floppy = root / "b.img";
    make_second_floppy(options, disks.second_floppy, root, log);
    return disks;
}
