/*
 * Formats a time through the reentrant localtime_r; 0 and a time it cannot convert both give
 * fourteen zeros.
 */
#include "Time2LongStr.h"

#include <cstdio>
#include <ctime>

std::string Time2LongStr(long time)
{
    if (time == 0)
        return "00000000000000";
    std::time_t value = static_cast<std::time_t>(time);
    std::tm local{};
    if (localtime_r(&value, &local) == nullptr)
        return "00000000000000";
    char text[32];
    // tm counts years from 1900 and months from 0, so 123 and 10 print as 202311.
    std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}
