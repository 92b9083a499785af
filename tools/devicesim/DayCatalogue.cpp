#include "DayCatalogue.h"

#include <cstdio>
#include <ctime>

namespace devicesim {

namespace {

constexpr uint32_t kNormalType = 2;
constexpr uint32_t kAlarmType = 1;
constexpr uint32_t kNormalMinutes[] = {50, 30, 10, 1};
constexpr uint32_t kAlarmHours[] = {2, 9, 17};
constexpr uint32_t kAlarmMinute = 55;
constexpr uint32_t kAlarmSeconds = 120;

bool digitsAt(const std::string& text, size_t from, size_t count)
{
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

std::string fileName(uint8_t channel, uint32_t dayStart, uint32_t start, bool alarm)
{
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
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digitsAt(text, 0, 4) || !digitsAt(text, 5, 2) ||
        !digitsAt(text, 8, 2))
        return false;
    tm parts{};
    parts.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    parts.tm_mon = std::stoi(text.substr(5, 2)) - 1;
    parts.tm_mday = std::stoi(text.substr(8, 2));
    tm asked = parts;
    time_t when = timegm(&parts);
    // timegm moves a 31 February on: such a day is refused.
    if (when < 0 || parts.tm_year != asked.tm_year || parts.tm_mon != asked.tm_mon || parts.tm_mday != asked.tm_mday ||
        when > static_cast<time_t>(UINT32_MAX - 86400))
        return false;
    dayStart = static_cast<uint32_t>(when);
    return true;
}

std::vector<Recording> DayCatalogue::Files(uint32_t dayStart, uint8_t channel)
{
    std::vector<Recording> files;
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
    for (uint32_t hour = 0; hour < 24; ++hour) {
        add(hour * 3600, kNormalMinutes[hour % 4] * 60, false);
        for (uint32_t alarmHour : kAlarmHours) {
            if (alarmHour == hour)
                add(hour * 3600 + kAlarmMinute * 60, kAlarmSeconds, true);
        }
    }
    return files;
}

}  // namespace devicesim
