// The recordings of one day that the simulated device and the simulated
// cloud camera list on every channel: a fixed pattern of normal files of
// varying length with gaps between them, and a few alarm files in those
// gaps.
//
// Every hour h (0..23) starts a normal file at h:00:00 lasting 50, 30, 10
// or 1 minute(s) for h % 4 = 0, 1, 2, 3; the rest of the hour is a gap.
// Alarm files of 2 minutes start at 02:55, 09:55 and 17:55. The files come
// in time order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simcatalogue {

struct DayFile {
    uint32_t start = 0;    // seconds into the day
    uint32_t seconds = 0;
    bool alarm = false;
};

class DayPattern {
public:
    // Seconds since 1970 of the day's 00:00:00 UTC; false for a text that
    // is not a real YYYY-MM-DD date.
    static bool ParseDate(const std::string& text, uint32_t& dayStart);
    static std::vector<DayFile> Files();
};

}  // namespace simcatalogue
