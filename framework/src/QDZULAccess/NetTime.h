// Small process-wide helpers of the protocol client.
#pragma once

#include <cstdint>
#include <cstdio>

namespace netaccess_zul {

// Calendar time in milliseconds, in steps of 1000.
uint64_t GetNowTime();

// Milliseconds of a clock that never steps (not the calendar time): every
// interval the channels measure uses it, so a wall clock set back or forward
// neither silences a live stream nor hides a dead one.
uint64_t GetMonotonicTime();

// Length of an open file in bytes, its position kept; 0 for null.
long GetFileLength(FILE* file);

// Formats into 1024 bytes and prints to standard output.
int writelog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace netaccess_zul
