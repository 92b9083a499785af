// Logging library: one process-wide log that every library of the system
// writes to. Lines are whole ("[time] [level] function: text"), never
// interleaved between threads, and rotate by size into a fixed number of files.
#pragma once

#include <functional>
#include <string>

// The library is built with hidden visibility; only these entry points leave it.
#define LOGSMITH_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Sets the log file. maxFileSize is the size in bytes at which the file rolls
// over, maxFiles the number of files kept, the current one included; prefix, when not
// empty, starts every line. Before this call lines go to standard error (or to
// the file named by the environment variable WARDEX_LOG_FILE).
// Returns 0, or -1 when the file cannot be opened (lines then stay on stderr).
LOGSMITH_EXPORT int Jw_Set_Log_File(const char* path, int maxFileSize, int maxFiles, const char* prefix);

// Stores the minimum level. The levels the system writes (0, 300, 600, 700)
// are all written whatever the minimum: several libraries share one process
// log, and a threshold would silence one of them.
LOGSMITH_EXPORT void Jw_Set_Log_Level(int level);

// Writes one line: the level, the calling function's name and the printf text.
// Safe from any thread at any time; never fails visibly.
LOGSMITH_EXPORT void Jw_Write_Log(int level, const char* function, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

#ifdef __cplusplus
}

namespace Logsmith {

// Test hook: receives every line as written (level, function, text) in
// addition to the sinks. Pass an empty function to remove it.
using CaptureHook = std::function<void(int level, const std::string& function, const std::string& text)>;
LOGSMITH_EXPORT void SetCaptureHook(CaptureHook hook);

// Flushes the file sink (tests read the file back).
LOGSMITH_EXPORT void Flush();

}  // namespace Logsmith
#endif
