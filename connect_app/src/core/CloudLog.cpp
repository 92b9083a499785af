/*
 * Builds one diagnostic line from a UTC time stamp, the caller's position and a printf-style
 * message, then hands it over in a single output call. Short messages are formatted on the stack
 * and longer ones in a string of the exact size.
 */
#include "CloudLog.h"

#include <stdarg.h>
#include <stdio.h>
#include <sys/time.h>
#include <time.h>

#include <string>

#include "DebugMs.h"

namespace {

const char* levelWord(CloudLogLevel level)
{
    switch (level) {
    case CLOUD_LOG_WARNING:
        return "WARNING";
    case CLOUD_LOG_ERROR:
        return "ERROR";
    default:
        return "DEBUG";
    }
}

}  // namespace

void CloudLogWrite(CloudLogLevel level, const char* function, int line, const char* format, ...)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm fields;
    time_t seconds = tv.tv_sec;
    gmtime_r(&seconds, &fields);
    char prefix[160];
    // A prefix longer than 159 characters is cut, never overrun.
    snprintf(prefix, sizeof prefix, "%s: [%02d:%02d:%02d.%ld] %s:%d  ", levelWord(level), fields.tm_hour, fields.tm_min,
             fields.tm_sec, static_cast<long>(tv.tv_usec), function, line);
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets a copy and args stays fresh for a
    // second pass.
    va_copy(copy, args);
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string message;
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        message.assign(small, static_cast<size_t>(n));
    } else if (n >= 0) {
        // The extra byte holds vsnprintf's terminator and is cut off again below. A 511-character
        // message still fits the stack buffer; one of 512 comes here.
        message.resize(static_cast<size_t>(n) + 1);
        vsnprintf(&message[0], message.size(), format, args);
        message.resize(static_cast<size_t>(n));
    }
    va_end(args);
    // One output call per line keeps the lines of different threads apart.
    MsDebugText("%s%s", prefix, message.c_str());
}
