/*
 * Samples one pixel in each of several X windows over and over from a worker thread, and logs a
 * change when a pixel matches another clip colour than the last one matched there. start hands
 * over the points, the thread appends to a log guarded by a mutex, and changesSince copies from it
 * during the watch or after stop. The log lasts until the next start.
 */
#include "ClockWatch.h"

#include "SecondsClip.h"
#include "XReadErrors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Half the least distance between two of the clip's colours, squared.
const int kColourSlack = 37 * 37;
// The watch ends by itself after this.
constexpr auto kLongest = std::chrono::minutes(10);
constexpr auto kPass = std::chrono::milliseconds(2);

int distanceSquared(const devicesim::Rgb& a, const devicesim::Rgb& b)
{
    const int r = a.red - b.red;
    const int g = a.green - b.green;
    const int bl = a.blue - b.blue;
    return r * r + g * g + bl * bl;
}

// The clip colour at the point, or -1 (no picture, between colours, the
// window not readable).
int colourAt(Display* display, const ClockWatch::Point& point)
{
    XImage* image = XGetImage(display, point.window, point.x, point.y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return -1;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    // The shifts fit only a visual with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    const devicesim::Rgb seen{static_cast<int>((pixel & image->red_mask) >> 16),
                              static_cast<int>((pixel & image->green_mask) >> 8),
                              static_cast<int>(pixel & image->blue_mask)};
    XDestroyImage(image);
    for (int i = 0; i < secondsclip::kColours; ++i) {
        if (distanceSquared(seen, secondsclip::colourOfSecond(i)) <= kColourSlack)
            return i;
    }
    return -1;
}

} // namespace

ClockWatch::ClockWatch(const std::string& display) : m_display(display)
{
    XReadErrors::ignore();
}

ClockWatch::~ClockWatch()
{
    stop();
}

void ClockWatch::start(std::vector<Point> points)
{
    // The old thread is joined first: assigning to a joinable std::thread terminates the program.
    stop();
    m_stop = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changes.clear();
    }
    m_thread = std::thread([this, points = std::move(points)] { run(points); });
}

void ClockWatch::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

std::vector<ClockWatch::Change> ClockWatch::changesSince(Clock::time_point from) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Change> changes;
    for (const Change& change : m_changes) {
        if (change.at >= from)
            changes.push_back(change);
    }
    return changes;
}

double ClockWatch::delayMs(const Change& change)
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(change.at.time_since_epoch()).count();
    const long long second = ms / 1000;
    // With eight colours, colour 4 seen at 13250 ms has second 13 and (13 - 4) % 8 = 1, so sent is
    // 12 and the delay 1250 ms. Adding colours keeps the remainder from going negative.
    const long long colours = secondsclip::kColours;
    // The latest second at or before the change whose colour it shows.
    const long long sent = second - ((second - change.colour) % colours + colours) % colours;
    return static_cast<double>(ms - sent * 1000) +
           duration<double, std::milli>(change.at.time_since_epoch() - milliseconds(ms)).count();
}

void ClockWatch::run(std::vector<Point> points)
{
    Display* display = XOpenDisplay(m_display.c_str());
    if (display == nullptr)
        return;
    // -1 matches no colour, so the first one read at a point is logged too, however long it has
    // been showing.
    std::vector<int> shown(points.size(), -1);
    const auto until = Clock::now() + kLongest;
    while (!m_stop && Clock::now() < until) {
        const auto pass = Clock::now();
        for (size_t i = 0; i < points.size(); ++i) {
            const int colour = colourAt(display, points[i]);
            // A failed read leaves shown alone, so the same colour coming back is no change.
            if (colour < 0 || colour == shown[i])
                continue;
            shown[i] = colour;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_changes.push_back({i, colour, Clock::now()});
        }
        std::this_thread::sleep_until(pass + kPass);
    }
    XCloseDisplay(display);
}
