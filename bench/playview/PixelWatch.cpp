/*
 * Polls a small square of one X window from a worker thread until its mean colour is close enough
 * to the wanted one, then notes the time and ends. A window that cannot be read counts as no
 * match, so a watch may start before the window is mapped.
 */
#include "PixelWatch.h"

#include "XReadErrors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>


namespace {

// Half the least distance between two channels' colours, squared.
const int kColourSlack = 37 * 37;
// The watch ends by itself after this.
constexpr auto kLongest = std::chrono::seconds(30);
constexpr int kHalf = 2;

// Off by 20 in each channel gives 1200, within the slack of 1369; off by 30 in two gives 1800,
// outside it.
int distanceSquared(const devicesim::Rgb& a, const devicesim::Rgb& b)
{
    const int r = a.red - b.red;
    const int g = a.green - b.green;
    const int bl = a.blue - b.blue;
    return r * r + g * g + bl * bl;
}

// The mean colour of a small square; false when the window cannot be read
// (not mapped yet, gone).
bool meanColour(Display* display, unsigned long window, int x, int y, devicesim::Rgb* colour)
{
    // The 5 by 5 square must lie inside the window, so the point needs two pixels of room on each
    // side.
    XImage* image = XGetImage(display, window, x - kHalf, y - kHalf, 2 * kHalf + 1, 2 * kHalf + 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    long red = 0;
    long green = 0;
    long blue = 0;
    for (int dy = 0; dy <= 2 * kHalf; ++dy) {
        for (int dx = 0; dx <= 2 * kHalf; ++dx) {
            const unsigned long pixel = XGetPixel(image, dx, dy);
            red += static_cast<long>((pixel & image->red_mask) >> 16);
            green += static_cast<long>((pixel & image->green_mask) >> 8);
            blue += static_cast<long>(pixel & image->blue_mask);
        }
    }
    const long count = (2 * kHalf + 1) * (2 * kHalf + 1);
    *colour = {static_cast<int>(red / count), static_cast<int>(green / count), static_cast<int>(blue / count)};
    XDestroyImage(image);
    return true;
}

} // namespace

PixelWatch::PixelWatch(const std::string& display) : m_display(display)
{
    // Xlib's default handler ends the process on a protocol error, and XGetImage raises one for an
    // unmapped window.
    XReadErrors::ignore();
}

PixelWatch::~PixelWatch()
{
    stop();
}

void PixelWatch::start(unsigned long window, int x, int y, const devicesim::Rgb& colour)
{
    // The old thread must be gone before the flags are cleared, or it could still set m_seen for
    // the earlier colour.
    stop();
    m_stop = false;
    m_seen = false;
    m_thread = std::thread([this, window, x, y, colour] { run(window, x, y, colour); });
}

void PixelWatch::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void PixelWatch::run(unsigned long window, int x, int y, devicesim::Rgb colour)
{
    Display* display = XOpenDisplay(m_display.c_str());
    if (display == nullptr)
        return;
    const auto until = Clock::now() + kLongest;
    while (!m_stop && Clock::now() < until) {
        devicesim::Rgb seen;
        if (meanColour(display, window, x, y, &seen) && distanceSquared(seen, colour) <= kColourSlack) {
            // Written before the atomic m_seen, so a caller that finds seen() true can read
            // seenAt() without a lock.
            m_seenAt = Clock::now();
            m_seen = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XCloseDisplay(display);
}
