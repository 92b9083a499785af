// The C entry points. Nothing may escape them: callers are C-style code,
// callbacks and static destructors, and a log call never fails visibly.
#include <Logsmith/Logsmith.h>

#include "LogWriter.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Most lines fit here; longer ones are measured and formatted again on the
// heap, so no line is cut.
constexpr int kStackBufferSize = 1024;

std::string formatText(const char* format, va_list args)
{
    if (format == nullptr)
        return std::string();
    char small[kStackBufferSize];
    va_list attempt;
    va_copy(attempt, args);
    int length = std::vsnprintf(small, sizeof small, format, attempt);
    va_end(attempt);
    if (length < 0)
        return std::string("(bad log format) ") + format;
    if (length < kStackBufferSize)
        return std::string(small, static_cast<std::size_t>(length));
    std::vector<char> large(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, args);
    return std::string(large.data(), static_cast<std::size_t>(length));
}

void reportLost(const char* what)
{
    std::fprintf(stderr, "Logsmith: %s\n", what);
}

}  // namespace

extern "C" int Jw_Set_Log_File(const char* path, int maxFileSize, int maxFiles, const char* prefix)
{
    // Boundary: an allocation failure must not reach a C caller.
    try {
        return Logsmith::LogWriter::instance().setFile(path, maxFileSize, maxFiles, prefix);
    } catch (...) {
        reportLost("the log file could not be set");
        return -1;
    }
}

extern "C" void Jw_Set_Log_Level(int level)
{
    try {
        Logsmith::LogWriter::instance().setLevel(level);
    } catch (...) {
        reportLost("the log level could not be set");
    }
}

extern "C" void Jw_Write_Log(int level, const char* function, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Boundary: allocation failures and anything thrown by a capture hook stop
    // here.
    try {
        std::string text = formatText(format, args);
        Logsmith::LogWriter::instance().write(level, function, text);
    } catch (...) {
        reportLost("a log line was lost");
    }
    va_end(args);
}

namespace Logsmith {

void SetCaptureHook(CaptureHook hook)
{
    try {
        LogWriter::instance().setHook(std::move(hook));
    } catch (...) {
        reportLost("the capture hook could not be set");
    }
}

void Flush()
{
    try {
        LogWriter::instance().flush();
    } catch (...) {
        reportLost("the log could not be flushed");
    }
}

}  // namespace Logsmith
