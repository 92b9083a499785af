/*
 * Puts the week schedules of table recordschedules behind a class of their own: each call passes
 * straight to one SchedulesTable, which builds the statements and reads the rows.
 */
#include "RecordSchedulesDao.h"

#include <utility>

namespace stowbase {

// The last argument, true, makes inserts write an Id taken from the numbering of new rows.
RecordSchedulesDao::RecordSchedulesDao(stowaccess::DataAccess* access, std::string dbName)
    : m_table(access, std::move(dbName), "recordschedules", true)
{
}

int RecordSchedulesDao::InsertRecordSchedulesImp(const T_Schedules& schedule)
{
    return m_table.insert(schedule);
}

int RecordSchedulesDao::UpdateRecordSchedulesImp(const T_Schedules& schedule)
{
    return m_table.update(schedule);
}

int RecordSchedulesDao::DeleteRecordSchedulesImp(std::string guid)
{
    return m_table.remove(guid);
}

T_SchedulesList* RecordSchedulesDao::QueryRecordSchedulesImp(std::string guid)
{
    return m_table.query(guid);
}

int RecordSchedulesDao::SetValue(stowaccess::ResultSet* rs, T_Schedules* schedule)
{
    return SchedulesTable::setValue(rs, schedule);
}

void RecordSchedulesDao::ReleaseRecordSchedules(T_SchedulesList* list)
{
    SchedulesTable::release(list);
}

}  // namespace stowbase
