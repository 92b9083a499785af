/*
 * Checks a date text and turns it into its UTC midnight, and builds the same file list for any
 * day, with starts counted from midnight.
 */
#include "DayPattern.h"

#include <ctime>

namespace simcatalogue {

namespace {

constexpr uint32_t kNormalMinutes[] = {50, 30, 10, 1};
constexpr uint32_t kAlarmHours[] = {2, 9, 17};
// Later than the longest normal file's 50 minutes, so an alarm file, ending at minute 57, overlaps
// nothing.
constexpr uint32_t kAlarmMinute = 55;
constexpr uint32_t kAlarmSeconds = 120;

// The caller must ensure that from + count lies within the text; ParseDate tests the size first.
bool digitsAt(const std::string& text, size_t from, size_t count)
{
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

}  // namespace

bool DayPattern::ParseDate(const std::string& text, uint32_t& dayStart)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digitsAt(text, 0, 4) || !digitsAt(text, 5, 2) ||
        !digitsAt(text, 8, 2))
        return false;
    tm parts{};
    parts.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    parts.tm_mon = std::stoi(text.substr(5, 2)) - 1;
    parts.tm_mday = std::stoi(text.substr(8, 2));
    // timegm normalises parts in place, so this copy reveals a shift: 2023-02-31 gives tm_mon 2,
    // tm_mday 3 against 1 and 31.
    tm asked = parts;
    time_t when = timegm(&parts);
    // timegm moves a 31 February on: such a day is refused.
    if (when < 0 || parts.tm_year != asked.tm_year || parts.tm_mon != asked.tm_mon || parts.tm_mday != asked.tm_mday ||
        when > static_cast<time_t>(UINT32_MAX - 86400))
        return false;
    // The range check leaves room to add any second of the day without overflowing 32 bits.
    dayStart = static_cast<uint32_t>(when);
    return true;
}

std::vector<DayFile> DayPattern::Files()
{
    std::vector<DayFile> files;
    for (uint32_t hour = 0; hour < 24; ++hour) {
        files.push_back({hour * 3600, kNormalMinutes[hour % 4] * 60, false});
        for (uint32_t alarmHour : kAlarmHours) {
            if (alarmHour == hour)
                files.push_back({hour * 3600 + kAlarmMinute * 60, kAlarmSeconds, true});
        }
    }
    return files;
}

}  // namespace simcatalogue
