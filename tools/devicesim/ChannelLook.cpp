/*
 * Gives each channel number a fixed colour and tone from one constant table, and maps a measured
 * colour back to a table index. Colour, ColourText and ToneHz all go through lookOf, which folds
 * the channel number into the table, so they agree with each other for a given channel.
 * NearestColour scans the table directly, so it answers an index from 0 to 15: channel 17 comes
 * back as 1.
 */
#include "ChannelLook.h"

#include <cstdio>

namespace devicesim {

namespace {

struct Look {
    Rgb colour;
    int toneHz;
};

// Colours at least 75 apart in RGB, so the nearest entry survives encoding
// and scaling; tones 200 Hz apart below the 4 kHz edge of 8 kHz sampling.
const Look kLooks[] = {
    {{230, 40, 40}, 400},    {{40, 180, 60}, 600},    {{40, 70, 230}, 800},    {{240, 220, 40}, 1000},
    {{210, 50, 210}, 1200},  {{40, 210, 220}, 1400},  {{250, 140, 30}, 1600},  {{120, 40, 160}, 1800},
    {{150, 240, 140}, 2000}, {{120, 60, 20}, 2200},   {{250, 170, 200}, 2400}, {{20, 110, 110}, 2600},
    {{150, 150, 40}, 2800},  {{110, 160, 250}, 3000}, {{30, 30, 100}, 3200},   {{90, 90, 90}, 3400},
};

constexpr int kLookCount = static_cast<int>(sizeof(kLooks) / sizeof(kLooks[0]));

const Look& lookOf(int channel)
{
    // The remainder takes the sign of channel, so a negative one is shifted back into range: -1
    // gives index 15, and 16 gives 0.
    int index = channel % kLookCount;
    return kLooks[index < 0 ? index + kLookCount : index];
}

}  // namespace

int ChannelLook::Count()
{
    return kLookCount;
}

Rgb ChannelLook::Colour(int channel)
{
    return lookOf(channel).colour;
}

std::string ChannelLook::ColourText(int channel)
{
    const Rgb& c = lookOf(channel).colour;
    char text[16];
    std::snprintf(text, sizeof(text), "0x%02X%02X%02X", c.red, c.green, c.blue);
    return text;
}

int ChannelLook::ToneHz(int channel)
{
    return lookOf(channel).toneHz;
}

int ChannelLook::NearestColour(const Rgb& seen, int* distanceSquared)
{
    int best = 0;
    // -1 means nothing measured yet, so the first entry is taken whatever its distance. On a tie
    // the lower index stays, because the comparison is strict.
    int bestDistance = -1;
    for (int i = 0; i < kLookCount; ++i) {
        const Rgb& c = kLooks[i].colour;
        int dr = c.red - seen.red;
        int dg = c.green - seen.green;
        int db = c.blue - seen.blue;
        int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (distanceSquared != nullptr)
        *distanceSquared = bestDistance;
    return best;
}

}  // namespace devicesim
