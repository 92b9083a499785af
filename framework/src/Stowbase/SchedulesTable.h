// The statements shared by the three week-schedule tables (onlineschedules,
// recordschedules, speedupschedules). Texts are built whole, whatever their
// length, so a long week schedule is stored and read back complete.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class SchedulesTable {
public:
    // numbered: the insert writes Id by the numbering of new rows.
    SchedulesTable(stowaccess::DataAccess* access, std::string dbName, std::string table, bool numbered);

    int insert(const T_Schedules& schedule);
    int update(const T_Schedules& schedule);
    int remove(const std::string& guid);
    T_SchedulesList* query(const std::string& guid);
    static int setValue(stowaccess::ResultSet* rs, T_Schedules* schedule);
    static void release(T_SchedulesList* list);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
    std::string m_table;
    bool m_numbered;
};

}  // namespace stowbase
