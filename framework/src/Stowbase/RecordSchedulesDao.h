// Table object of table recordschedules.
#pragma once

#include "SchedulesTable.h"
#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

// Ties a SchedulesTable to one table name; a list from QueryRecordSchedulesImp goes back through
// ReleaseRecordSchedules.
class RecordSchedulesDao {
public:
    RecordSchedulesDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertRecordSchedulesImp(const T_Schedules& schedule);
    int UpdateRecordSchedulesImp(const T_Schedules& schedule);
    int DeleteRecordSchedulesImp(std::string guid);
    // An empty guid asks for the whole table.
    T_SchedulesList* QueryRecordSchedulesImp(std::string guid);
    // Uses no state of the object, only the row and record passed in.
    int SetValue(stowaccess::ResultSet* rs, T_Schedules* schedule);
    void ReleaseRecordSchedules(T_SchedulesList* list);

private:
    SchedulesTable m_table;
};

}  // namespace stowbase
