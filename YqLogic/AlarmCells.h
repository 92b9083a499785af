// What the alarm tables of both clients show: the six column headers and an
// alarm's row (number, processing status, type, time span, device and
// channel names).
#pragma once

#include "YqLogicGlobal.h"

#include <qd/QdRecords.h>

#include <QStringList>
#include <QVariant>

class YQLOGIC_EXPORT AlarmCells
{
public:
    // Column 0 to 5; the names come from the shared-data client object,
    // empty while it does not exist or does not know the device.
    static QVariant display(const __tagQdAlarmData& alarm, int column);
    // Translated now, in the tables' context.
    static QStringList headers();
    // Horizontal headers only: text, centred both ways, 150 x 30.
    static QVariant header(const QStringList& headers, int section, Qt::Orientation orientation, int role);
};
