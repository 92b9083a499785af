/*
 * Builds each piece of diagnostic text as a complete string and hands it to emit, the one place
 * that chooses between the hook and standard output. The prefix makers, the formatter and the hex
 * dump only return strings, and the public functions combine them. The hook and its user pointer
 * are the only shared state, held in atomics so that they can be set while other threads print.
 */
#include "DebugMs.h"

#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include <atomic>
#include <string>

namespace {

std::atomic<MsDebugHook> g_hook{nullptr};
std::atomic<void*> g_hookUser{nullptr};

void emit(const std::string& text)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread clears the
    // hook in between. The text lives only for the call; a hook that keeps it must copy it.
    MsDebugHook hook = g_hook.load();
    if (hook != nullptr) {
        hook(text.c_str(), g_hookUser.load());
        return;
    }
    // One stdio call per piece keeps lines of different threads apart.
    fputs(text.c_str(), stdout);
}

std::string format(const char* fmt, va_list args)
{
    char small[512];
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets a copy and args stays fresh for a
    // second pass.
    va_copy(copy, args);
    int n = vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    // The count n excludes the terminator: 511 characters still fit in small, 512 take the second
    // pass.
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    // One extra byte takes the terminator and is cut off again by the resize.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(&big[0], big.size(), fmt, args);
    big.resize(static_cast<size_t>(n));
    return big;
}

std::string nowText()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm fields;
    time_t seconds = tv.tv_sec;
    gmtime_r(&seconds, &fields);
    char text[32];
    snprintf(text, sizeof text, "[%02d:%02d:%02d.%06d] ", fields.tm_hour, fields.tm_min, fields.tm_sec,
             static_cast<int>(tv.tv_usec));
    return text;
}

std::string threadText()
{
    char text[40];
    snprintf(text, sizeof text, "pid[%p] ", reinterpret_cast<void*>(pthread_self()));
    return text;
}

// With reversed set, the bytes 01 02 03 come out as "03 02 01 ".
std::string hexText(const unsigned char* bytes, int length, bool reversed)
{
    std::string text;
    char one[4];
    for (int i = 0; i < length; ++i) {
        unsigned char b = reversed ? bytes[length - 1 - i] : bytes[i];
        snprintf(one, sizeof one, "%02X ", b);
        text += one;
    }
    return text;
}

}  // namespace

extern "C" {

void PrintNow(void) { emit(nowText()); }

void PrintThread(void) { emit(threadText()); }

void ShowValue(const void* data, int length)
{
    if (data == nullptr || length < 0)
        length = 0;
    emit(hexText(static_cast<const unsigned char*>(data), length, false) + "\n");
}

void ShowValueNoN(const void* data, int length)
{
    if (data == nullptr || length < 0)
        length = 0;
    emit(hexText(static_cast<const unsigned char*>(data), length, true));
}

void MsDebugLine(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = nowText() + threadText() + format(fmt, args);
    va_end(args);
    emit(text);
}

void MsDebugHere(const char* function, int line) { MsDebugLine("%s:%d\n", function, line); }

void MsDebugText(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string text = format(fmt, args);
    va_end(args);
    emit(text);
}

void MsDebugSetHook(MsDebugHook hook, void* user)
{
    // Stored before the hook, so a thread that sees the new hook does not pair it with the earlier
    // user pointer.
    g_hookUser.store(user);
    g_hook.store(hook);
}

}
