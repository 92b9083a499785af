/*
 * Reads the wall clock and the monotonic clock as 64-bit counts, and converts between seconds and
 * calendar fields. The microsecond and millisecond calls divide one nanosecond reading, so
 * fractions are cut off. The two calendar directions differ: fields to seconds uses the process's
 * time zone, seconds to fields uses UTC.
 */
#include "TimeMs.h"

#include <stdio.h>
#include <string.h>

namespace {

int64_t clockNs(clockid_t id)
{
    struct timespec ts;
    clock_gettime(id, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

extern "C" {

int64_t GetNanoSec(void) { return clockNs(CLOCK_REALTIME); }

void GetNanoSecTmp(int64_t* out) { *out = GetNanoSec(); }

int64_t GetSysNanoSec(void) { return GetNanoSec(); }

int64_t GetUSec(void) { return GetNanoSec() / 1000; }

int64_t GetSysUSec(void) { return GetUSec(); }

int64_t GetMSec(void) { return GetNanoSec() / 1000000; }

int64_t GetSysMSec(void) { return GetMSec(); }

int64_t GetSec(void) { return static_cast<int64_t>(time(nullptr)); }

int64_t GetSysSec(void) { return GetSec(); }

void GetTimeval(struct timeval* record) { gettimeofday(record, nullptr); }

void GetTimespec(struct timespec* record) { clock_gettime(CLOCK_REALTIME, record); }

void GetSysTimespec(struct timespec* record) { GetTimespec(record); }

int64_t GetMonoNanoSec(void) { return clockNs(CLOCK_MONOTONIC); }

// The sign gives the order, the size the distance in nanoseconds: 5 s 100 ns against 4 s 999999900
// ns gives 1000000000 - 999999800 = 200.
int64_t TimespecCmp(const struct timespec* a, const struct timespec* b)
{
    return (static_cast<int64_t>(a->tv_sec) - b->tv_sec) * 1000000000LL + (a->tv_nsec - b->tv_nsec);
}

int64_t TimevalCmp(const struct timeval* a, const struct timeval* b)
{
    return (static_cast<int64_t>(a->tv_sec) - b->tv_sec) * 1000000LL + (a->tv_usec - b->tv_usec);
}

// mktime carries over fields that are out of range, so month 13 becomes January of the next year.
// A result of -1 can mean failure or the second before 1970.
int64_t GetTimeFromDate(int year, int month, int day, int hour, int minute, int second)
{
    struct tm fields;
    memset(&fields, 0, sizeof fields);
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = 0;
    return static_cast<int64_t>(mktime(&fields));
}

// Null outputs are skipped, so a caller may ask for single fields.
void GetDateFromTime(int64_t seconds, int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    time_t t = static_cast<time_t>(seconds);
    struct tm fields;
    memset(&fields, 0, sizeof fields);
    gmtime_r(&t, &fields);
    if (year != nullptr)
        *year = fields.tm_year + 1900;
    if (month != nullptr)
        *month = fields.tm_mon + 1;
    if (day != nullptr)
        *day = fields.tm_mday;
    if (hour != nullptr)
        *hour = fields.tm_hour;
    if (minute != nullptr)
        *minute = fields.tm_min;
    if (second != nullptr)
        *second = fields.tm_sec;
}

void TimeToDateString(int64_t seconds, int64_t offset, char* buffer)
{
    int y, mo, d, h, mi, s;
    GetDateFromTime(seconds + offset, &y, &mo, &d, &h, &mi, &s);
    // The caller's buffer must fit the text, which for a four-digit year is up to 19 characters
    // and the terminator.
    sprintf(buffer, "%d-%d-%d-%d:%d:%d", y, mo, d, h, mi, s);
}

}
