#include "TimeLineGroovePass.h"

#include "TimeLineDataMgrBase.h"
#include "TimeLineScale.h"

namespace {

const auto kNoType = static_cast<__enumQdRecordType>(0);
const auto kAlarm = static_cast<__enumQdRecordMode>(2);

}  // namespace

bool TimeLineGroovePass::pointStyle(__enumQdRecordType type, __enumQdRecordMode mode, QColor& colour, int& dy)
{
    const int t = static_cast<int>(type);
    const int m = static_cast<int>(mode);
    if (m == 1 && t == 1) {
        colour = QColor(255, 160, 152);
        dy = -2;
    } else if (m == 1 && t == 2) {
        colour = QColor(0, 240, 0);
        dy = 2;
    } else if (m == 1 && t == 5) {
        colour = QColor(0, 128, 0);
        dy = 2;
    } else if (m == 2) {
        colour = QColor(255, 0, 0);
        dy = -2;
    } else {
        return false;
    }
    return true;
}

bool TimeLineGroovePass::alarmQuestionsNeeded(TimeLineDataMgrBase& source, const TimeLineScale& scale,
                                              qint64 middleSecond, int half, const char* channelGuid,
                                              bool perChannel)
{
    // A column of a second or less is covered by its sampled second.
    if (scale.precision() <= 1000)
        return false;
    // One question for the whole view spares the column questions when no
    // alarm is in sight, which is the usual case.
    const TimeLineScale::Seconds first = scale.columnSeconds(middleSecond, half, -1);
    const TimeLineScale::Seconds last = scale.columnSeconds(middleSecond, half, 2 * half + 2);
    return perChannel ? source.alarmInTimeRange(first.begin, last.end, channelGuid)
                      : source.alarmInTimeRange(first.begin, last.end, false);
}

void TimeLineGroovePass::run(TimeLineDataMgrBase& source, const TimeLineScale& scale, qint64 middleSecond,
                             int half, int upperY, int lowerY, bool alarmsToFind, const DrawPoint& draw)
{
    for (int i = 0; i <= half + 1; ++i) {
        const int columns[2] = {half + i + 1, half - i};
        for (int x : columns) {
            const TimeLineScale::Seconds span = scale.columnSeconds(middleSecond, half, x);
            const unsigned int second = span.begin;
            auto type = kNoType;
            auto mode = static_cast<__enumQdRecordMode>(0);
            source.recordTypeAtThisTime(type, mode, second, true);
            draw(x, upperY, type, mode);
            // An alarm at the sampled second is drawn already.
            const bool sampledAlarm = static_cast<int>(mode) == 2;
            const bool currentAlarm =
                alarmsToFind && !sampledAlarm && source.alarmInTimeRange(span.begin, span.end, true);
            if (currentAlarm)
                draw(x, upperY, kNoType, kAlarm);
            const bool currentHasNone = static_cast<int>(type) == 0 && static_cast<int>(mode) == 0;
            if (currentHasNone)
                source.recordTypeAtThisTime(type, mode, second, false);
            draw(x, lowerY, type, mode);
            const bool lowerSampled = static_cast<int>(mode) == 2;
            if (currentAlarm ||
                (alarmsToFind && currentHasNone && !lowerSampled && source.alarmInTimeRange(span.begin, span.end, false)))
                draw(x, lowerY, kNoType, kAlarm);
        }
    }
}
