/*
 * Puts the week schedules of table speedupschedules behind a class of their own: each call passes
 * straight to one SchedulesTable, which builds the statements and reads the rows.
 */
#include "SpeedupSchedulesDao.h"

#include <utility>

namespace stowbase {

// The last argument, false, makes inserts leave the Id column out, unlike those into
// onlineschedules and recordschedules.
SpeedupSchedulesDao::SpeedupSchedulesDao(stowaccess::DataAccess* access, std::string dbName)
    : m_table(access, std::move(dbName), "speedupschedules", false)
{
}

int SpeedupSchedulesDao::InsertSpeedupSchedulesImp(const T_Schedules& schedule)
{
    return m_table.insert(schedule);
}

int SpeedupSchedulesDao::UpdateSpeedupSchedulesImp(const T_Schedules& schedule)
{
    return m_table.update(schedule);
}

int SpeedupSchedulesDao::DeleteSpeedupSchedulesImp(std::string guid)
{
    return m_table.remove(guid);
}

T_SchedulesList* SpeedupSchedulesDao::QuerySpeedupSchedulesImp(std::string guid)
{
    return m_table.query(guid);
}

int SpeedupSchedulesDao::SetValue(stowaccess::ResultSet* rs, T_Schedules* schedule)
{
    return SchedulesTable::setValue(rs, schedule);
}

void SpeedupSchedulesDao::ReleaseSpeedupSchedules(T_SchedulesList* list)
{
    SchedulesTable::release(list);
}

}  // namespace stowbase
