// Writes a decoded picture as a JPEG file (libavcodec's mjpeg encoder).
#pragma once

#include "FfmpegPtr.h"

#include <string>

namespace avplayer {

class JpegWriter {
public:
    // Scales frame to width by height (0 keeps the frame's own) and writes
    // it to path. Returns 0, or -1 when encoding or writing fails.
    static int write(const AVFrame* frame, const std::string& path, int width = 0, int height = 0);
};

} // namespace avplayer
