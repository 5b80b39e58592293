// A moment of the local clock as a time_t, for the tests that give host
// files a stamp and read it back as DOS's local date and time.
#pragma once

#include <time.h>

// The time_t of the local date and time (month 1 to 12), daylight saving
// time as the system has it on that day.
inline time_t local_time(int year, int month, int day, int hour, int minute, int second) {
    tm moment{};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_sec = second;
    moment.tm_isdst = -1;
    return mktime(&moment);
}
