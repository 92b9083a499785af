// Table object of table onlineschedules.
#pragma once

#include "SchedulesTable.h"
#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

// Ties a SchedulesTable to one table name; a list from QueryOnlineSchedulesImp goes back through
// ReleaseOnlineSchedules.
class OnlineSchedulesDao {
public:
    OnlineSchedulesDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertOnlineSchedulesImp(const T_Schedules& schedule);
    int UpdateOnlineSchedulesImp(const T_Schedules& schedule);
    int DeleteOnlineSchedulesImp(std::string guid);
    // An empty guid asks for the whole table.
    T_SchedulesList* QueryOnlineSchedulesImp(std::string guid);
    // Uses no state of the object, only the row and record passed in.
    int SetValue(stowaccess::ResultSet* rs, T_Schedules* schedule);
    void ReleaseOnlineSchedules(T_SchedulesList* list);

private:
    SchedulesTable m_table;
};

}  // namespace stowbase
