// How each channel of the simulated device names itself: the flat colour of
// its picture and the pitch of its sound. The clips are made from this table
// and tests check decoded pixels and measured pitch against it.
#pragma once

#include <string>

namespace devicesim {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

class ChannelLook {
public:
    // Looks repeat after this many channels.
    static int Count();
    static Rgb Colour(int channel);
    // "0xRRGGBB", as ffmpeg's colour source takes it.
    static std::string ColourText(int channel);
    // Within the band of 8 kHz sampling, 200 Hz apart.
    static int ToneHz(int channel);
    // The table's channel whose colour lies nearest, and the squared distance.
    static int NearestColour(const Rgb& seen, int* distanceSquared = nullptr);
};

}  // namespace devicesim
