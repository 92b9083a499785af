/*
 * Installs, once per process, an X error handler that swallows errors of X_GetImage requests and
 * passes others to the handler that was set before.
 */
#include "XReadErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>

namespace {

XErrorHandler g_previous = nullptr;

int ignoreReadErrors(Display* display, XErrorEvent* error)
{
    if (error->request_code == X_GetImage)
        return 0;
    return g_previous != nullptr ? g_previous(display, error) : 0;
}

} // namespace

void XReadErrors::ignore()
{
    static std::once_flag installed;
    std::call_once(installed, [] { g_previous = XSetErrorHandler(&ignoreReadErrors); });
}
