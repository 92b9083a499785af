/*
 * Puts the week schedules of table onlineschedules behind a class of their own: each call passes
 * straight to one SchedulesTable, which builds the statements and reads the rows.
 */
#include "OnlineSchedulesDao.h"

#include <utility>

namespace stowbase {

// The last argument, true, makes inserts write an Id taken from the numbering of new rows.
OnlineSchedulesDao::OnlineSchedulesDao(stowaccess::DataAccess* access, std::string dbName)
    : m_table(access, std::move(dbName), "onlineschedules", true)
{
}

int OnlineSchedulesDao::InsertOnlineSchedulesImp(const T_Schedules& schedule)
{
    return m_table.insert(schedule);
}

int OnlineSchedulesDao::UpdateOnlineSchedulesImp(const T_Schedules& schedule)
{
    return m_table.update(schedule);
}

int OnlineSchedulesDao::DeleteOnlineSchedulesImp(std::string guid)
{
    return m_table.remove(guid);
}

T_SchedulesList* OnlineSchedulesDao::QueryOnlineSchedulesImp(std::string guid)
{
    return m_table.query(guid);
}

int OnlineSchedulesDao::SetValue(stowaccess::ResultSet* rs, T_Schedules* schedule)
{
    return SchedulesTable::setValue(rs, schedule);
}

void OnlineSchedulesDao::ReleaseOnlineSchedules(T_SchedulesList* list)
{
    SchedulesTable::release(list);
}

}  // namespace stowbase
