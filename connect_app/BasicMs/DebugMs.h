// Diagnostics of the cloud networking base. Every line goes to standard
// output through one routine, which a test can redirect.
#pragma once

#include <stddef.h>

extern "C" {

// "[hh:mm:ss.uuuuuu] " in UTC.
void PrintNow(void);
// "pid[%p] " with the calling thread.
void PrintThread(void);
// Each byte as "%02X " and a newline.
void ShowValue(const void* data, int length);
// The bytes from the last to the first, no newline.
void ShowValueNoN(const void* data, int length);

// One whole diagnostic line: the time and thread prefix, then the text made
// from the format (which starts with "%s:%d" for the reporting function and
// line by convention).
void MsDebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line that carries nothing but the function and line.
void MsDebugHere(const char* function, int line);
// Text written as it stands (no prefix).
void MsDebugText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Every piece of output goes to the hook instead of standard output while
// one is set (null restores standard output).
typedef void (*MsDebugHook)(const char* text, void* user);
void MsDebugSetHook(MsDebugHook hook, void* user);

}
