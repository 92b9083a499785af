// Screenshots of an X display taken with ffmpeg's x11grab, kept as PNG
// files in the running test's artefact folder.
#pragma once

#include "WindowLookup.h"

#include <string>

namespace wardex_testing {

class Screenshot {
public:
    // The whole screen of display into <artefacts>/<name>.png; the file's
    // path, or empty when it could not be taken.
    static std::string ofScreen(const std::string& display, const std::string& name);
    // The window's rectangle (cut to the screen) into <artefacts>/<name>.png.
    static std::string ofWindow(const std::string& display, unsigned long window, const std::string& name);
    // A rectangle of the screen into <artefacts>/<name>.png.
    static std::string ofArea(const std::string& display, const WindowGeometry& area, const std::string& name);
};

} // namespace wardex_testing
