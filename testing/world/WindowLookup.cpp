/*
 * Finds windows of an X display by a part of their title and gives their place relative to the
 * root window. find() repeats the tree walk of search() until a viewable window matches or the
 * time is over, and its result can be handed to geometry(). Both work under a guard that swaps
 * Xlib's error handler, so a window that vanishes midway shows up as a failed return value.
 * Without a connection they return 0 and false.
 */
#include "WindowLookup.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>

namespace wardex_testing {

namespace {

int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

// A window may go while it is looked at: its errors are ignored for the
// time of one look-up instead of ending the program.
class IgnoreErrors {
public:
    // The handler belongs to the whole process, not to one display, so the previous one is kept
    // and put back.
    explicit IgnoreErrors(Display* display) : m_display(display), m_previous(XSetErrorHandler(ignoreError)) {}
    ~IgnoreErrors()
    {
        // Errors may still be on their way from the server. XSync brings them in while they are
        // ignored; later they would reach the restored handler.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    IgnoreErrors(const IgnoreErrors&) = delete;
    IgnoreErrors& operator=(const IgnoreErrors&) = delete;

private:
    Display* m_display;
    XErrorHandler m_previous;
};

} // namespace

void WindowLookup::Closer::operator()(_XDisplay* display) const
{
    XCloseDisplay(display);
}

WindowLookup::WindowLookup(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}

WindowLookup::~WindowLookup() = default;

unsigned long WindowLookup::find(const std::string& title, std::chrono::milliseconds timeout)
{
    if (!m_display)
        return 0;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        IgnoreErrors guard(m_display.get());
        unsigned long window = search(DefaultRootWindow(m_display.get()), title);
        // The search comes before this check, so a timeout of zero still looks once.
        if (window != 0 || std::chrono::steady_clock::now() >= deadline)
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

unsigned long WindowLookup::search(unsigned long parent, const std::string& title)
{
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(m_display.get(), parent, &root, &parentOfParent, &children, &count) == 0)
        return 0;
    // Frees the array on each return below; a null one, from a window without children, is left
    // alone.
    std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
    // Topmost first: the last child is on top.
    for (unsigned int i = count; i-- > 0;) {
        if (shown(children[i]) && windowTitle(m_display.get(), children[i]).find(title) != std::string::npos)
            return children[i];
    }
    // Deeper levels come second, so a matching child wins over a match further down. The descent
    // is what reaches a program's window inside a window manager's frame.
    for (unsigned int i = count; i-- > 0;) {
        unsigned long found = search(children[i], title);
        if (found != 0)
            return found;
    }
    return 0;
}

std::string windowTitle(_XDisplay* display, unsigned long window)
{
    // Qt and most toolkits set the UTF-8 title; the old one is the fallback.
    Atom utf8Name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so at most 4096 bytes are read. Success is also returned
    // when the property is missing or of another type; no items come then, and the title stays
    // empty for the fallback.
    if (XGetWindowProperty(display, window, utf8Name, 0, 1024, False, utf8String, &type, &format, &items, &rest,
                           &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    if (!title.empty())
        return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

// IsViewable asks that the ancestors are mapped too, so a mapped window inside a hidden one does
// not count.
bool WindowLookup::shown(unsigned long window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_display.get(), window, &attributes) != 0 && attributes.map_state == IsViewable;
}

bool WindowLookup::geometry(unsigned long window, WindowGeometry& out)
{
    if (!m_display)
        return false;
    IgnoreErrors guard(m_display.get());
    XWindowAttributes attributes;
    if (XGetWindowAttributes(m_display.get(), window, &attributes) == 0)
        return false;
    Window child = 0;
    int x = 0;
    int y = 0;
    // The attributes give a position relative to the parent, which may be a frame. Translating the
    // window's own corner (0, 0) to the root gives the place on the screen.
    if (XTranslateCoordinates(m_display.get(), window, DefaultRootWindow(m_display.get()), 0, 0, &x, &y, &child) == 0)
        return false;
    out = WindowGeometry{x, y, attributes.width, attributes.height};
    return true;
}

WindowGeometry WindowLookup::screen() const
{
    if (!m_display)
        return {};
    int number = DefaultScreen(m_display.get());
    return WindowGeometry{0, 0, DisplayWidth(m_display.get(), number), DisplayHeight(m_display.get(), number)};
}

} // namespace wardex_testing
