/*
 * Turns the shared day pattern into the recordings of one channel on one day. Files takes the
 * pattern's entries in order and adds dayStart to their offsets to get absolute times. Nothing is
 * kept between calls.
 */
#include "DayCatalogue.h"

#include <DayPattern.h>

#include <cstdio>
#include <ctime>

namespace devicesim {

namespace {

constexpr uint32_t kNormalType = 2;
constexpr uint32_t kAlarmType = 1;

std::string fileName(uint8_t channel, uint32_t dayStart, uint32_t start, bool alarm)
{
    // Widened before adding, so the sum is taken in time_t. gmtime_r then keeps the name
    // independent of the machine's time zone.
    time_t when = static_cast<time_t>(dayStart) + start;
    tm parts{};
    gmtime_r(&when, &parts);
    char name[64];
    std::snprintf(name, sizeof(name), "ch%02u_%04d%02d%02d_%02d%02d%02d_%s.h264", channel + 1u,
                  parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  alarm ? "alarm" : "normal");
    return name;
}

}  // namespace

bool DayCatalogue::ParseDate(const std::string& text, uint32_t& dayStart)
{
    return simcatalogue::DayPattern::ParseDate(text, dayStart);
}

std::vector<Recording> DayCatalogue::Files(uint32_t dayStart, uint8_t channel)
{
    std::vector<Recording> files;
    // Each channel numbers from its own block: channel 2 starts at 2001. Numbers stay unique
    // across channels while the pattern has at most 1000 entries, but they repeat from day to day.
    uint32_t number = static_cast<uint32_t>(channel) * 1000;
    auto add = [&](uint32_t start, uint32_t seconds, bool alarm) {
        Recording file;
        file.channel = channel;
        file.recordType = static_cast<uint16_t>(alarm ? kAlarmType : kNormalType);
        file.fileNumber = ++number;
        file.start = dayStart + start;
        file.stop = dayStart + start + seconds;
        file.name = fileName(channel, dayStart, start, alarm);
        file.paced = true;
        files.push_back(file);
    };
    for (const simcatalogue::DayFile& day : simcatalogue::DayPattern::Files())
        add(day.start, day.seconds, day.alarm);
    return files;
}

}  // namespace devicesim
