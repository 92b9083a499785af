// One pass over a time line's two recording grooves: column by column from
// the middle outwards, the upper groove shows the recording of the current
// channel at the column's second and the lower one, where the upper has
// none, any other recording, each with the alarms within the column's span
// on top. Also the colour of each kind of point. The source is locked by the
// caller around the pass; GUI thread only.
#pragma once

#include "PanelcraftGlobal.h"

#include <qd/QdEnums.h>

#include <QColor>
#include <QtGlobal>

#include <functional>

class TimeLineDataMgrBase;
class TimeLineScale;

class PANELCRAFT_EXPORT TimeLineGroovePass
{
public:
    // Draws one point of a groove at column x and height y.
    using DrawPoint = std::function<void(int x, int y, __enumQdRecordType type, __enumQdRecordMode mode)>;

    // The colour of a point of the type and mode and its shift from the
    // groove's middle; false for a point not drawn at all.
    static bool pointStyle(__enumQdRecordType type, __enumQdRecordMode mode, QColor& colour, int& dy);

    // Whether a pass must ask for alarms within each column: false when
    // columns are a second wide or no alarm is in view at all (asked for any
    // channel, or for the channel channelGuid when perChannel is set).
    static bool alarmQuestionsNeeded(TimeLineDataMgrBase& source, const TimeLineScale& scale, qint64 middleSecond,
                                     int half, const char* channelGuid, bool perChannel);

    // Columns 0 to 2 * half + 1 of a view centred on middleSecond; the
    // grooves' middles at upperY and lowerY. alarmsToFind: whether a
    // column's span may hold alarms its sampled second does not show.
    static void run(TimeLineDataMgrBase& source, const TimeLineScale& scale, qint64 middleSecond, int half,
                    int upperY, int lowerY, bool alarmsToFind, const DrawPoint& draw);
};
