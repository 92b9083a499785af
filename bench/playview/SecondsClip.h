// A clip of 1080p25 whose every second has a flat colour of the channel
// colour table, eight colours in turn, a key frame at every second's start
// and no B-frames: the colour a window shows tells the second it draws.
// Made with the ffmpeg command line on the first run.
#pragma once

#include <ChannelLook.h>

#include <string>

namespace secondsclip {

constexpr int kColours = 8;

std::string path();
// Makes the clip when it is missing; false with the reason.
bool make(std::string* error);
// The colour of a second into the clip (it repeats every kColours seconds).
devicesim::Rgb colourOfSecond(int second);

} // namespace secondsclip
