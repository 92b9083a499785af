/*
 * Builds the SQL text for rows of archiveInfo and sends it over the connection in m_access to the
 * database named by m_dbName. Inserts and updates pass the layer's answer through
 * dao::writeResult, which turns a positive value into 0 and hands back zero or a negative value as
 * it is. Queries fill one record per row through SetValue.
 */
#include "ArchiveInfoDao.h"

#include "DaoSupport.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

ArchiveInfoDao::ArchiveInfoDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

int ArchiveInfoDao::InsertArchiveInfoImp(const T_ArchiveInfo& info)
{
    std::string sql = "insert into archiveInfo (Guid, ArchiveTime) values (" + SqlText::literal(info.Guid) + ", " +
                      SqlText::literal(info.ArchiveTime) + ");";
    return dao::writeResult(m_access->Insert(m_dbName, sql));
}

int ArchiveInfoDao::UpdateArchiveInfoImp(const T_ArchiveInfo& info)
{
    std::string sql = "update archiveInfo set ArchiveTime = " + SqlText::literal(info.ArchiveTime) +
                      " where Guid = " + SqlText::literal(info.Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

// Hands back Execute's value without writeResult, so a positive answer stays positive, unlike
// insert and update.
int ArchiveInfoDao::DeleteArchiveInfoImp(std::string guid)
{
    return m_access->Execute(m_dbName, "delete from archiveInfo where Guid = " + SqlText::literal(guid));
}

T_ArchiveInfoList* ArchiveInfoDao::QueryArchiveInfoImp(std::string guid)
{
    std::string sql = "select Guid, ArchiveTime from archiveInfo";
    // An empty guid drops the condition, so every archive row is listed.
    if (!guid.empty())
        sql += " where Guid = " + SqlText::literal(guid);
    sql += " order by ArchiveTime";
    // Null means a failed query or no row, as NoRow::Null is the default.
    return dao::queryList<T_ArchiveInfoList, T_ArchiveInfo>(m_access, m_dbName, sql, SetValue);
}

int ArchiveInfoDao::SetValue(stowaccess::ResultSet* rs, T_ArchiveInfo* info)
{
    rs->getString("Guid", info->Guid);
    rs->getString("ArchiveTime", info->ArchiveTime);
    return 0;
}

void ArchiveInfoDao::ReleaseArchiveInfoList(T_ArchiveInfoList* list)
{
    dao::releaseList(list);
}

}  // namespace stowbase
