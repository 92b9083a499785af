/*
 * Builds and runs the SQL for a schedule table whose name is given at construction. Field values
 * pass through SqlText or become plain decimal text, while the table name is joined in as it
 * stands, so it must be a plain identifier. Reads go through dao::queryList, which is given
 * setValue to fill the records.
 */
#include "SchedulesTable.h"

#include "DaoSupport.h"
#include "IdRule.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

SchedulesTable::SchedulesTable(stowaccess::DataAccess* access, std::string dbName, std::string table, bool numbered)
    : m_access(access), m_dbName(std::move(dbName)), m_table(std::move(table)), m_numbered(numbered)
{
}

int SchedulesTable::insert(const T_Schedules& s)
{
    std::string values = SqlText::literal(s.Guid) + ", " + SqlText::literal(s.Name) + ", " +
                         SqlText::literal(s.Schedules) + ", " + Itostr(s.SchedulesType);
    // Without numbering the statement names no Id column, so the table's own definition decides
    // its value.
    if (!m_numbered) {
        std::string sql = "insert into " + m_table + " (Guid, Name, Schedules, SchedulesType) values (" + values + ");";
        return dao::writeResult(m_access->Insert(m_dbName, sql));
    }
    // The Id is only known once insertNumbered supplies base: a base of 7 writes Id 8.
    auto build = [&](int base) {
        return "insert into " + m_table + " (Guid, Name, Schedules, SchedulesType, Id) values (" + values + ", " +
               Itostr(base + 1) + ");";
    };
    return dao::writeResult(IdRule::insertNumbered(m_access, m_dbName, m_table, 1, build));
}

// Guid is set to the same value the where clause matches, so a row keeps its key; a Guid that
// matches no row changes nothing.
int SchedulesTable::update(const T_Schedules& s)
{
    std::string sql = "update " + m_table + " set Guid = " + SqlText::literal(s.Guid) +
                      ", Name = " + SqlText::literal(s.Name) + ", Schedules = " + SqlText::literal(s.Schedules) +
                      ", SchedulesType = " + SqlText::quoted(s.SchedulesType) +
                      " where Guid = " + SqlText::literal(s.Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

// An empty guid is matched as an empty text here; unlike in query, it does not mean the whole
// table.
int SchedulesTable::remove(const std::string& guid)
{
    return m_access->Execute(m_dbName, "delete from " + m_table + " where Guid = " + SqlText::literal(guid));
}

T_SchedulesList* SchedulesTable::query(const std::string& guid)
{
    std::string sql = "select Guid, Name, Schedules, SchedulesType from " + m_table;
    if (!guid.empty())
        sql += " where Guid = " + SqlText::literal(guid);
    return dao::queryList<T_SchedulesList, T_Schedules>(m_access, m_dbName, sql, setValue);
}

int SchedulesTable::setValue(stowaccess::ResultSet* rs, T_Schedules* s)
{
    rs->getString("Guid", s->Guid);
    rs->getString("Name", s->Name);
    rs->getString("Schedules", s->Schedules);
    rs->getInt("SchedulesType", &s->SchedulesType);
    return 0;
}

void SchedulesTable::release(T_SchedulesList* list)
{
    dao::releaseList(list);
}

}  // namespace stowbase
