/*
 * Clock, file-length and print helpers for the protocol client.
 */
#include "NetTime.h"

#include <cstdarg>
#include <ctime>

namespace netaccess_zul {

uint64_t GetNowTime()
{
    // time() counts whole seconds, so 1.9 s reads as 1000.
    return static_cast<uint64_t>(time(nullptr)) * 1000u;
}

uint64_t GetMonotonicTime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Both parts are cut to whole milliseconds: 2 s and 1999999 ns give 2001.
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

long GetFileLength(FILE* file)
{
    if (file == nullptr)
        return 0;
    long position = ftell(file);
    fseek(file, 0, SEEK_SET);
    long start = ftell(file);
    fseek(file, 0, SEEK_END);
    long end = ftell(file);
    // Puts the caller's position back after the seeks to both ends.
    fseek(file, position, SEEK_SET);
    return end - start;
}

int writelog(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters plus the terminator.
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // The fixed "%s" keeps percent signs in the finished text from being read as conversions.
    return printf("%s", line);
}

}  // namespace netaccess_zul
