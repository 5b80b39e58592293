// DOS's packed date and time words and the host's times, in local time
// (stamp_packing.cpp).
#pragma once

#include <time.h>

#include "dos/layouts.h"

// The stamp of a host time; times before 1980 or after 2107, which DOS
// cannot hold, come out as the first or last stamp DOS has.
FileStamp host_pack_stamp(time_t when);
// The host time of a stamp; false when a field is out of range (month 0 or
// 13, hour 24 and the like), which no host time matches.
bool host_unpack_stamp(FileStamp stamp, time_t* when);
