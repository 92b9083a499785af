// The texts of an alarm's row in the alarm tables of both clients: number,
// processing status, type, time span, device and channel names.
#pragma once

#include "YqLogicGlobal.h"

#include <qd/QdRecords.h>

#include <QVariant>

class YQLOGIC_EXPORT AlarmCells
{
public:
    // Column 0 to 5; the names come from the shared-data client object,
    // empty while it does not exist or does not know the device.
    static QVariant display(const __tagQdAlarmData& alarm, int column);
};
