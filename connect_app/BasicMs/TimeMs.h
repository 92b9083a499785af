// Clocks and calendar conversion.
#pragma once

#include <stdint.h>
#include <sys/time.h>
#include <time.h>

extern "C" {

// Calendar (wall-clock) time.
int64_t GetNanoSec(void);
void GetNanoSecTmp(int64_t* out);
int64_t GetSysNanoSec(void);
int64_t GetUSec(void);
int64_t GetSysUSec(void);
int64_t GetMSec(void);
int64_t GetSysMSec(void);
int64_t GetSec(void);
int64_t GetSysSec(void);
void GetTimeval(struct timeval* record);
void GetTimespec(struct timespec* record);
void GetSysTimespec(struct timespec* record);
// Nanoseconds of a clock that never steps: for intervals.
int64_t GetMonoNanoSec(void);

int64_t TimespecCmp(const struct timespec* a, const struct timespec* b);
int64_t TimevalCmp(const struct timeval* a, const struct timeval* b);

// Seconds since 1970 for local fields (month 1 to 12), standard time.
int64_t GetTimeFromDate(int year, int month, int day, int hour, int minute, int second);
// UTC fields of a time (month 1 to 12).
void GetDateFromTime(int64_t seconds, int* year, int* month, int* day, int* hour, int* minute, int* second);
// "%d-%d-%d-%d:%d:%d" of the UTC fields of seconds + offset.
void TimeToDateString(int64_t seconds, int64_t offset, char* buffer);

}
