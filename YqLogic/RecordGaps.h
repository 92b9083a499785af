// What of a time range no recording covers: an export says so, and says it
// at once when nothing of the range is recorded. Times are seconds since
// 1970; both ends of a range and of a recording are included.
#pragma once

#include "YqLogicGlobal.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class YQLOGIC_EXPORT RecordGaps
{
public:
    using Span = std::pair<uint32_t, uint32_t>;

    // The stretches of [start, stop] outside every recording, in time
    // order; recordings may overlap and come in any order, one whose stop
    // lies before its start covers nothing.
    static std::vector<Span> leftOut(uint32_t start, uint32_t stop, const std::vector<Span>& recordings);
    // True when the stretches are the whole range: nothing is recorded.
    static bool wholeRange(uint32_t start, uint32_t stop, const std::vector<Span>& gaps);
    // "HH:mm:ss - HH:mm:ss" in local time, a date in front where the
    // stretch starts on another day than the first one, joined by ", ".
    static QString text(const std::vector<Span>& gaps);
};
