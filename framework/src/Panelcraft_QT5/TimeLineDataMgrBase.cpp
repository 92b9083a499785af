#include "TimeLineDataMgrBase.h"

TimeLineDataMgrBase::TimeLineDataMgrBase(QObject* parent)
    : QObject(parent)
{
}

TimeLineDataMgrBase::~TimeLineDataMgrBase() = default;

bool TimeLineDataMgrBase::recordTypeAtThisTime(__enumQdRecordType&, __enumQdRecordMode&, unsigned int, bool)
{
    return false;
}

bool TimeLineDataMgrBase::recordTypeAtThisTime(__enumQdRecordType&, __enumQdRecordMode&, unsigned int,
                                               const char*)
{
    return false;
}

bool TimeLineDataMgrBase::hasRecordInTimeRange(const QDateTime&, const QDateTime&)
{
    return false;
}

void TimeLineDataMgrBase::lock()
{
}

void TimeLineDataMgrBase::unlock()
{
}

bool TimeLineDataMgrBase::alarmInTimeRange(unsigned int, unsigned int, bool)
{
    return false;
}

bool TimeLineDataMgrBase::alarmInTimeRange(unsigned int, unsigned int, const char*)
{
    return false;
}
