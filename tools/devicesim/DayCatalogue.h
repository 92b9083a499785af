// The recordings of one device-local day that every channel of the program
// lists with --recordings: a fixed pattern of normal files of varying
// length with gaps between them, and a few alarm files in those gaps.
//
// Every hour h (0..23) starts a normal file at h:00:00 lasting 50, 30, 10
// or 1 minute(s) for h % 4 = 0, 1, 2, 3; the rest of the hour is a gap.
// Alarm files of 2 minutes start at 02:55, 09:55 and 17:55. Normal files
// have record type 2, alarm files 1 (the types the access plug-in asks for
// normal and alarm recordings). File numbers are channel * 1000 + n
// (n from 1, in time order), so they are unique on the device.
#pragma once

#include "DeviceSim.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devicesim {

class DayCatalogue {
public:
    // The device's time of the day's 00:00:00 (device times count local
    // wall-clock seconds as if they were UTC); false for a text that is not
    // a real YYYY-MM-DD date.
    static bool ParseDate(const std::string& text, uint32_t& dayStart);
    // The day's files of one channel, in time order, all paced.
    static std::vector<Recording> Files(uint32_t dayStart, uint8_t channel);
};

}  // namespace devicesim
