/*
 * Writes and reads the rows of serverinfo, keyed by Guid. An insert takes its Id from the
 * numbering in IdRule::insertNumbered and queries sort by that Id, while an update leaves both
 * Guid and Id alone. Rows become records through SetValue, which is passed to dao::queryList, and
 * a list obtained here is handed back through ReleaseServerList.
 */
#include "ServerInfoDao.h"

#include "DaoSupport.h"
#include "IdRule.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

ServerInfoDao::ServerInfoDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

int ServerInfoDao::InsertServerImp(const T_ServerInfo& s)
{
    // Makes the whole statement for a given base. One row is asked for, so it takes base + 1, for
    // example Id 13 for a base of 12.
    auto build = [&](int base) {
        return "insert into serverinfo (Guid, DisplayName, PrivateAddress, PrivatePort, EnabledPublic, PublicAddress, "
               "PublicPort, MaxClient, Id) values (" +
               SqlText::literal(s.Guid) + ", " + SqlText::literal(s.DisplayName) + ", " +
               SqlText::literal(s.PrivateAddress) + ", " + Itostr(s.PrivatePort) + ", " + Itostr(s.EnabledPublic) +
               ", " + SqlText::literal(s.PublicAddress) + ", " + Itostr(s.PublicPort) + ", " + Itostr(s.MaxClient) +
               ", " + Itostr(base + 1) + ");";
    };
    return dao::writeResult(IdRule::insertNumbered(m_access, m_dbName, "serverinfo", 1, build));
}

int ServerInfoDao::UpdateServerImp(const T_ServerInfo& s)
{
    std::string sql = "update serverinfo set DisplayName = " + SqlText::literal(s.DisplayName) +
                      ", PrivateAddress = " + SqlText::literal(s.PrivateAddress) +
                      ", PrivatePort = " + SqlText::quoted(s.PrivatePort) +
                      ", EnabledPublic = " + SqlText::quoted(s.EnabledPublic) +
                      ", PublicAddress = " + SqlText::literal(s.PublicAddress) +
                      ", PublicPort = " + SqlText::quoted(s.PublicPort) + ", MaxClient = " + SqlText::quoted(s.MaxClient) +
                      " where Guid = " + SqlText::literal(s.Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

// An empty guid selects rows with an empty Guid, not the whole table. The result of Execute goes
// back as it is, without passing through writeResult.
int ServerInfoDao::DeleteServerImp(std::string guid)
{
    return m_access->Execute(m_dbName, "delete from serverinfo where Guid = " + SqlText::literal(guid));
}

T_ServerInfoList* ServerInfoDao::QueryServerImp(std::string guid)
{
    std::string sql = "select Guid, DisplayName, PrivateAddress, PrivatePort, EnabledPublic, PublicAddress, PublicPort, "
                      "MaxClient from serverinfo";
    // An empty guid drops the condition and lists the whole table.
    if (!guid.empty())
        sql += " where Guid = " + SqlText::literal(guid);
    sql += " order by Id";
    return dao::queryList<T_ServerInfoList, T_ServerInfo>(m_access, m_dbName, sql, SetValue);
}

int ServerInfoDao::SetValue(stowaccess::ResultSet* rs, T_ServerInfo* s)
{
    // These must be set before the reads, or they would overwrite what the row holds. PrivatePort
    // gets no preset here.
    s->EnabledPublic = 0;
    s->PublicPort = 0;
    s->MaxClient = 500;
    rs->getString("Guid", s->Guid);
    rs->getString("DisplayName", s->DisplayName);
    rs->getString("PrivateAddress", s->PrivateAddress);
    rs->getInt("PrivatePort", &s->PrivatePort);
    rs->getInt("EnabledPublic", &s->EnabledPublic);
    rs->getString("PublicAddress", s->PublicAddress);
    rs->getInt("PublicPort", &s->PublicPort);
    rs->getInt("MaxClient", &s->MaxClient);
    return 0;
}

void ServerInfoDao::ReleaseServerList(T_ServerInfoList* list)
{
    dao::releaseList(list);
}

}  // namespace stowbase
