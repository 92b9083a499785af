// Table object of table speedupschedules.
#pragma once

#include "SchedulesTable.h"
#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

// Ties a SchedulesTable to one table name; a list from QuerySpeedupSchedulesImp goes back through
// ReleaseSpeedupSchedules.
class SpeedupSchedulesDao {
public:
    SpeedupSchedulesDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertSpeedupSchedulesImp(const T_Schedules& schedule);
    int UpdateSpeedupSchedulesImp(const T_Schedules& schedule);
    int DeleteSpeedupSchedulesImp(std::string guid);
    // An empty guid asks for the whole table.
    T_SchedulesList* QuerySpeedupSchedulesImp(std::string guid);
    // Uses no state of the object, only the row and record passed in.
    int SetValue(stowaccess::ResultSet* rs, T_Schedules* schedule);
    void ReleaseSpeedupSchedules(T_SchedulesList* list);

private:
    SchedulesTable m_table;
};

}  // namespace stowbase
