// DOS's packed date and time words from and to the host's times, in local
// time as DOS keeps them.
#include "host/dos/stamp_packing.h"

namespace {

constexpr int first_dos_year = 1980;
constexpr int last_dos_year = first_dos_year + 127;

uint16_t pack_date(int year, int month, int day) {
    return static_cast<uint16_t>((year - first_dos_year) << 9 | month << 5 | day);
}

uint16_t pack_time(int hour, int minute, int second) {
    return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

}  // namespace

FileStamp host_pack_stamp(time_t when) {
    tm local;
    if (localtime_r(&when, &local) == nullptr || local.tm_year + 1900 < first_dos_year) {
        return {pack_time(0, 0, 0), pack_date(first_dos_year, 1, 1)};
    }
    if (local.tm_year + 1900 > last_dos_year) {
        return {pack_time(23, 59, 58), pack_date(last_dos_year, 12, 31)};
    }
    return {pack_time(local.tm_hour, local.tm_min, local.tm_sec),
            pack_date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)};
}

bool host_unpack_stamp(FileStamp stamp, time_t* when) {
    tm local{};
    local.tm_year = first_dos_year + (stamp.date >> 9) - 1900;
    local.tm_mon = (stamp.date >> 5 & 0x0F) - 1;
    local.tm_mday = stamp.date & 0x1F;
    local.tm_hour = stamp.time >> 11;
    local.tm_min = stamp.time >> 5 & 0x3F;
    local.tm_sec = (stamp.time & 0x1F) * 2;
    local.tm_isdst = -1;
    if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday == 0 || local.tm_hour > 23 ||
        local.tm_min > 59 || local.tm_sec > 59) {
        return false;
    }
    const int day = local.tm_mday, month = local.tm_mon;
    const time_t result = mktime(&local);
    // A day past the month's end (31 April) is normalised by mktime: refuse
    // it. An hour that a clock change skips is taken as mktime moves it.
    if (result == static_cast<time_t>(-1) || local.tm_mday != day || local.tm_mon != month) {
        return false;
    }
    *when = result;
    return true;
}
