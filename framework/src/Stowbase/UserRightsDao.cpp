/*
 * Keeps the general rights of users in table userrights, with User_Guid as the only key. Each call
 * builds one SQL statement and sends it through the shared data access, and SetValue fills the
 * records for both the single and the full query. A single record goes back through
 * ReleaseUserRights, a list through ReleaseUserRightsList.
 */
#include "UserRightsDao.h"

#include "DaoSupport.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

UserRightsDao::UserRightsDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

int UserRightsDao::InsertUserRightsImp(const T_UserRights& r)
{
    // Values follow the column list by position. A further right has to be added here, in the
    // update, in both selects and in SetValue.
    std::string sql = "insert into userrights (User_Guid, SharedViews, PrivateViews, ViewLive, ViewBrowse, ViewSetup, "
                      "ManagementAccess) values (" +
                      SqlText::literal(r.User_Guid) + ", " + Itostr(r.SharedViews) + ", " + Itostr(r.PrivateViews) +
                      ", " + Itostr(r.ViewLive) + ", " + Itostr(r.ViewBrowse) + ", " + Itostr(r.ViewSetup) + ", " +
                      Itostr(r.ManagementAccess) + ");";
    return dao::writeResult(m_access->Insert(m_dbName, sql));
}

int UserRightsDao::UpdateUserRightsImp(const T_UserRights& r)
{
    // All six rights are written at once, so a caller who changes one must fill in the present
    // values of the others, or they are overwritten.
    std::string sql = "update userrights set SharedViews = " + SqlText::quoted(r.SharedViews) +
                      ", PrivateViews = " + SqlText::quoted(r.PrivateViews) +
                      ", ViewLive = " + SqlText::quoted(r.ViewLive) + ", ViewBrowse = " + SqlText::quoted(r.ViewBrowse) +
                      ", ViewSetup = " + SqlText::quoted(r.ViewSetup) +
                      ", ManagementAccess = " + SqlText::quoted(r.ManagementAccess) +
                      " where User_Guid = " + SqlText::literal(r.User_Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

int UserRightsDao::DeleteUserRightsImp(std::string userGuid)
{
    // The condition is always part of the statement, so an empty GUID does not clear the table.
    return m_access->Execute(m_dbName, "delete from userrights where User_Guid = " + SqlText::literal(userGuid));
}

T_UserRights* UserRightsDao::QueryUserRightsImp(std::string userGuid)
{
    std::string sql = "select User_Guid, SharedViews, PrivateViews, ViewLive, ViewBrowse, ViewSetup, ManagementAccess "
                      "from userrights where User_Guid = " +
                      SqlText::literal(userGuid);
    return dao::querySingle<T_UserRights>(m_access, m_dbName, sql, SetValue);
}

T_UserRightsList* UserRightsDao::QueryAllUserRightsImp()
{
    return dao::queryList<T_UserRightsList, T_UserRights>(
        m_access, m_dbName,
        "select User_Guid, SharedViews, PrivateViews, ViewLive, ViewBrowse, ViewSetup, ManagementAccess from userrights",
        SetValue, dao::NoRow::EmptyList);
}

int UserRightsDao::SetValue(stowaccess::ResultSet* rs, T_UserRights* r)
{
    // Reads by column name, and returns 0 without looking at whether a column could be read.
    rs->getString("User_Guid", r->User_Guid);
    rs->getInt("SharedViews", &r->SharedViews);
    rs->getInt("PrivateViews", &r->PrivateViews);
    rs->getInt("ViewLive", &r->ViewLive);
    rs->getInt("ViewBrowse", &r->ViewBrowse);
    rs->getInt("ViewSetup", &r->ViewSetup);
    rs->getInt("ManagementAccess", &r->ManagementAccess);
    return 0;
}

void UserRightsDao::ReleaseUserRights(T_UserRights* rights)
{
    dao::releaseRecord(rights);
}

void UserRightsDao::ReleaseUserRightsList(T_UserRightsList* list)
{
    dao::releaseList(list);
}

}  // namespace stowbase
