// The recordings of one device-local day that every channel of the program
// lists with --recordings: the day pattern of the simulated recorders
// (DayPattern). Normal files have record type 2, alarm files 1 (the types
// the access plug-in asks for normal and alarm recordings). File numbers
// are channel * 1000 + n (n from 1, in time order), so they are unique on
// the device.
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
