#include "stdafx.h"

#include <stdarg.h>
#include <stdio.h>

namespace netaccess_p2p {

// Prints through "%s", so percent signs in the finished text stay literal; returns printf's
// result.
int writelog(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return printf("%s", text);
}

}  // namespace netaccess_p2p
