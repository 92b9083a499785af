// Table object of table alarminfo (class CAlarmInfoDao).
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class CAlarmInfoDao {
public:
    CAlarmInfoDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertAlarmInfoImp(const T_AlarmInfo& alarm);
    int UpdateAlarmInfoImp(const T_AlarmInfo& alarm);
    // By alarm GUID and/or channel GUID; both empty is refused with -1.
    int DeleteAlarmInfoImp(const std::string& guid, std::string channelGuid);
    T_AlarmInfoList* QueryAlarmInfoImp(const std::string& guid, std::string channelGuid);
    // One page (FirstRow..LastRow, counted from 0) of the alarms of the
    // request's channels, in SN order; total receives the number of all
    // matching rows when there is one and the page is not reversed.
    T_AlarmInfoList* QueryAlarmInfoImp(const T_SearchAlarmParam* param, int& total);
    static int SetValue(stowaccess::ResultSet* rs, T_AlarmInfo* alarm);
    void ReleaseAlarmInfo(T_AlarmInfoList* list);

private:
    static std::string keys(const std::string& guid, const std::string& channelGuid);

    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
