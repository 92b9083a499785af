// Collects the alarms handed to it, at most 200, oldest first, and announces
// every addition. GUI thread only.
#pragma once

#include "LmLogicGlobal.h"

#include <qd/QdRecords.h>

#include <QObject>

#include <vector>

class LMLOGIC_EXPORT AlarmMgr : public QObject
{
    Q_OBJECT

public:
    static constexpr size_t MAX_ALARMS = 200;

    explicit AlarmMgr(QObject* parent = nullptr);
    ~AlarmMgr() override;

    void addAlarm(const QD_ALARM_DATA* alarm);
    // The collected alarms in arrival order; the manager keeps them. A
    // model showing them is brought up to date by storing the vector again.
    std::vector<__tagQdAlarmData>* alarmDatas();

signals:
    void alarmDataChanged();

private:
    std::vector<__tagQdAlarmData> _alarms;
};
