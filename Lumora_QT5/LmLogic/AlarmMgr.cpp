/*
 * Copies each alarm into a bounded vector and then signals; readers share that same vector by
 * pointer.
 */
#include "AlarmMgr.h"

#include <QDebug>

AlarmMgr::AlarmMgr(QObject* parent) : QObject(parent)
{
}

AlarmMgr::~AlarmMgr() = default;

void AlarmMgr::addAlarm(const QD_ALARM_DATA* alarm)
{
    if (alarm == nullptr)
        return;
    qDebug("addAlarm(),size:%d,guid:%s,type:%d", static_cast<int>(_alarms.size()),
           qd::readText(alarm->channelGuid).c_str(), alarm->alarmType);
    // With 200 alarms held the oldest goes first, so the count stays at 200.
    if (_alarms.size() >= MAX_ALARMS)
        _alarms.erase(_alarms.begin());
    _alarms.push_back(*alarm);
    emit alarmDataChanged();
}

std::vector<__tagQdAlarmData>* AlarmMgr::alarmDatas()
{
    return &_alarms;
}
