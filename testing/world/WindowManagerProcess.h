// A window manager on a test's X display, as an operator's desktop has one:
// windows get frames, placement and focus as on a desktop. Openbox, when it
// is installed; stopped at scope end.
#pragma once

#include "ProgramRun.h"
#include "XvfbServer.h"

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

namespace wardex_testing {

class WindowManagerProcess {
public:
    static bool installed() { return !findProgram("openbox").empty(); }

    // True once a window manager has taken the display's root window.
    bool start(const std::string& display)
    {
        ProgramOptions options;
        options.environment = {"DISPLAY=" + display};
        if (!m_run.start({findProgram("openbox"), "--sm-disable"}, options))
            return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until && m_run.running()) {
            if (managed(display))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    // A window manager selects the root window's substructure redirect; a
    // second client asking for it is refused, which is how it is told.
    static bool managed(const std::string& display)
    {
        Display* x = XOpenDisplay(display.c_str());
        if (x == nullptr)
            return false;
        XWindowAttributes attributes;
        bool taken = XGetWindowAttributes(x, DefaultRootWindow(x), &attributes) != 0 &&
                     (attributes.all_event_masks & SubstructureRedirectMask) != 0;
        XCloseDisplay(x);
        return taken;
    }

    ProgramRun m_run;
};

} // namespace wardex_testing
