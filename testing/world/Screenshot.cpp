/*
 * Takes a whole screen, a window or a rectangle of an X display as one PNG, with one ffmpeg run
 * per shot. A window shot looks up the window's geometry and then takes the rectangle path, which
 * cuts it to the screen; a whole-screen shot goes straight to the grab. A failed step gives an
 * empty path.
 */
#include "Screenshot.h"

#include "Artefacts.h"
#include "ProgramRun.h"

#include <algorithm>
#include <cstdio>

namespace wardex_testing {

namespace {

constexpr std::chrono::seconds kGrabTime{60};

std::string grab(const std::string& display, const WindowGeometry& area, const std::string& name)
{
    std::string path = Artefacts::path(name + ".png");
    // A rectangle wholly off the screen arrives here with a width or height of zero or less after
    // the cut, and ends as an empty path without running ffmpeg.
    if (path.empty() || area.width <= 0 || area.height <= 0)
        return {};
    // Without this, a failed grab would leave an earlier picture of the same name to be mistaken
    // for the new one.
    std::remove(path.c_str());
    std::string input = display + "+" + std::to_string(area.x) + "," + std::to_string(area.y);
    std::string size = std::to_string(area.width) + "x" + std::to_string(area.height);
    // One frame, without the pointer, so that shots of one state compare.
    int status = ProgramRun::run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "x11grab",
                                  "-draw_mouse", "0", "-video_size", size, "-i", input, "-frames:v", "1", path},
                                 kGrabTime);
    if (status != 0) {
        std::fprintf(stderr, "Screenshot: ffmpeg ended with %d for %s\n", status, path.c_str());
        return {};
    }
    return path;
}

} // namespace

std::string Screenshot::ofScreen(const std::string& display, const std::string& name)
{
    WindowLookup lookup(display);
    if (!lookup.connected())
        return {};
    return grab(display, lookup.screen(), name);
}

std::string Screenshot::ofWindow(const std::string& display, unsigned long window, const std::string& name)
{
    WindowLookup lookup(display);
    WindowGeometry geometry;
    if (!lookup.geometry(window, geometry))
        return {};
    return ofArea(display, geometry, name);
}

std::string Screenshot::ofArea(const std::string& display, const WindowGeometry& area, const std::string& name)
{
    WindowLookup lookup(display);
    if (!lookup.connected())
        return {};
    // x11grab refuses a rectangle that leaves the screen.
    WindowGeometry screen = lookup.screen();
    WindowGeometry cut;
    cut.x = std::max(area.x, 0);
    cut.y = std::max(area.y, 0);
    // The right edge comes from the uncut area: x -10 and width 100 on a 1920 wide screen give
    // min(90, 1920) - 0 = 90.
    cut.width = std::min(area.x + area.width, screen.width) - cut.x;
    cut.height = std::min(area.y + area.height, screen.height) - cut.y;
    return grab(display, cut, name);
}

} // namespace wardex_testing
