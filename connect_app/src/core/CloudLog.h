// Diagnostic lines of the cloud SDK: "LEVEL: [hh:mm:ss.usec] function:line  "
// and the message, one line at a time through the base library's output
// routine (so a test can capture them). No line ever carries a password.
#pragma once

enum CloudLogLevel { CLOUD_LOG_DEBUG = 0, CLOUD_LOG_WARNING = 1, CLOUD_LOG_ERROR = 2 };

void CloudLogWrite(CloudLogLevel level, const char* function, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The reporting function and line are the caller's.
#define CLOUD_DEBUG(...) CloudLogWrite(CLOUD_LOG_DEBUG, __func__, __LINE__, __VA_ARGS__)
#define CLOUD_WARNING(...) CloudLogWrite(CLOUD_LOG_WARNING, __func__, __LINE__, __VA_ARGS__)
#define CLOUD_ERROR(...) CloudLogWrite(CLOUD_LOG_ERROR, __func__, __LINE__, __VA_ARGS__)
