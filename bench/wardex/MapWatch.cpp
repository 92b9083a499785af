/*
 * Picks the first window mapped under the root window whose title fits. The constructor asks for
 * the events, so they queue up from then on; waitMapped() takes them off one by one, with
 * waitEvent() sleeping while the queue is empty. A window without a fitting title yet is
 * remembered and tested again when its properties change.
 */
#include "MapWatch.h"

#include <WindowLookup.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <set>

namespace {

// Xlib's default handler would end the process on a protocol error; with this one the program
// carries on.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

void MapWatch::Closer::operator()(_XDisplay* display) const
{
    XCloseDisplay(display);
}

MapWatch::MapWatch(const std::string& display) : m_display(XOpenDisplay(display.c_str()))
{
    if (!m_display)
        return;
    // A window may be gone by the time its title is read.
    XSetErrorHandler(ignoreError);
    XSelectInput(m_display.get(), DefaultRootWindow(m_display.get()), SubstructureNotifyMask);
    // Without this round trip the request could still sit in Xlib's buffer when the caller starts
    // the program, and an early map would be missed. False keeps events already queued.
    XSync(m_display.get(), False);
}

MapWatch::~MapWatch() = default;

bool MapWatch::waitEvent(std::chrono::steady_clock::time_point deadline)
{
    while (XPending(m_display.get()) == 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection{ConnectionNumber(m_display.get()), POLLIN, 0};
        // The count of milliseconds was cut down, so one is added: 4.7 ms left gives 4 and a sleep
        // of up to 5.
        poll(&connection, 1, static_cast<int>(left.count()) + 1);
    }
    return true;
}

unsigned long MapWatch::waitMapped(const std::string& title, std::chrono::milliseconds timeout)
{
    if (!m_display)
        return 0;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Mapped windows whose title did not match yet: their title changes
    // are followed.
    std::set<Window> untitled;
    while (waitEvent(deadline)) {
        XEvent event;
        XNextEvent(m_display.get(), &event);
        Window window = 0;
        if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(m_display.get()))
            window = event.xmap.window;
        else if (event.type == PropertyNotify && untitled.count(event.xproperty.window) != 0)
            window = event.xproperty.window;
        if (window == 0)
            continue;
        if (matches(window, title))
            return window;
        if (untitled.insert(window).second) {
            XSelectInput(m_display.get(), window, PropertyChangeMask);
            // The title may have come between the map and the selection.
            if (matches(window, title))
                return window;
        }
    }
    return 0;
}

bool MapWatch::matches(unsigned long window, const std::string& title)
{
    std::string name = wardex_testing::windowTitle(m_display.get(), window);
    // An empty title fits any window that has a name.
    return !name.empty() && name.find(title) != std::string::npos;
}
