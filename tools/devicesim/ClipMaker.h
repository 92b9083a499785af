// Makes the per-channel clips of the simulated device with ffmpeg: for each
// channel a main (1920x1080) and a sub (640x360) stream of a moving picture
// in the channel's colour with its number in large digits, and, on demand,
// channel 0 of a fisheye device as a 180 degree fisheye picture.
#pragma once

#include <string>
#include <vector>

namespace devicesim {

class ClipMaker {
public:
    // Stream type 0 main, 1 sub.
    static std::string ClipName(int channel, int streamType);
    static std::string FisheyeName(int streamType);

    // Runs ffmpeg for every clip missing in dir (each written under a
    // temporary name, then renamed); false with a line on stderr when one
    // could not be made.
    static bool MakeMissing(const std::string& dir, int channels, bool fisheye);

    // The ffmpeg arguments for one clip (without the program name).
    static std::vector<std::string> FfmpegArguments(int channel, int streamType, bool fisheye,
                                                    const std::string& output);
};

}  // namespace devicesim
