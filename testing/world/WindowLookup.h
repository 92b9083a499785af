// Top-level windows of an X display found by title, and where they are:
// what a test needs to aim screenshots and clicks at the program it runs.
#pragma once

#include <chrono>
#include <memory>
#include <string>

// Xlib's connection, as its header declares it.
struct _XDisplay;

namespace wardex_testing {

struct WindowGeometry {
    // Position on the screen and size, in pixels.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A window's title as toolkits set it (UTF-8 first, the old property as
// the fallback); empty when it has none or is gone.
std::string windowTitle(_XDisplay* display, unsigned long window);

class WindowLookup {
public:
    explicit WindowLookup(const std::string& display);
    ~WindowLookup();
    WindowLookup(const WindowLookup&) = delete;
    WindowLookup& operator=(const WindowLookup&) = delete;

    bool connected() const { return m_display != nullptr; }
    // The first shown window whose title holds title, waiting up to timeout
    // for it; 0 when none appeared.
    unsigned long find(const std::string& title, std::chrono::milliseconds timeout);
    // The window's place on the screen; false when it is gone.
    bool geometry(unsigned long window, WindowGeometry& out);
    // The whole screen.
    WindowGeometry screen() const;

private:
    unsigned long search(unsigned long parent, const std::string& title);
    bool shown(unsigned long window);

    struct Closer {
        void operator()(_XDisplay* display) const;
    };
    std::unique_ptr<_XDisplay, Closer> m_display;
};

} // namespace wardex_testing
