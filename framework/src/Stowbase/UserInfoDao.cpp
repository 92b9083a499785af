/*
 * Turns calls on user records into SQL text for table userinfo and sends it through the shared
 * data access, with string values passed through SqlText::literal. Writes meet in insertRow and
 * updateRow, which take the password part already settled, so the public calls in front of them
 * differ only in whether they hash the password, check that it is a hash already, or leave it out.
 * Reads use SetValue to turn a row into a record. The lists they return belong to the caller until
 * handed to ReleaseUserInfo.
 */
#include "UserInfoDao.h"

#include "DaoSupport.h"
#include "IdRule.h"
#include "PasswordHash.h"
#include "SqlText.h"

#include <utility>
#include <vector>

namespace stowbase {

UserInfoDao::UserInfoDao(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName)) {}

int UserInfoDao::LoginImp(const std::string& userName, const std::string& password)
{
    // One hash per login whatever the table holds: the first account of the
    // name, or a hash of no account when there is none, so that the answer
    // takes as long for an unknown name as for a known one.
    std::string sql =
        "select Guid, Password from userinfo where UserName = " + SqlText::literal(userName) + " order by Id limit 1";
    stowaccess::ResultSet* rs = m_access->Query(m_dbName, sql);
    // Not a refusal: the database did not answer.
    if (rs == nullptr)
        return kLoginUnverified;
    // The hash is copied out so that it outlives the result set, which is released before the slow
    // verification. A stored value that is not a hash counts as not found, so a plain text left in
    // the column can never match.
    std::string stored;
    bool found = rs->rowsCount() != 0 && rs->next() && rs->getString("Password", stored) && PasswordHash::isHash(stored);
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    if (!found) {
        PasswordHash::verifyNone(password);
        return -1;
    }
    // Where several rows share the name, only the one with the lowest Id is tried; a password that
    // fits a later row still gives -1.
    return PasswordHash::verify(stored, password) ? 0 : -1;
}

int UserInfoDao::InsertUserInfoImp(const T_UserInfo& u)
{
    // An empty result means that no hash could be made; the insert stops here, before any SQL is
    // sent.
    std::string stored = PasswordHash::forStorage(u.Password);
    if (stored.empty())
        return -1;
    return insertRow(u, stored);
}

int UserInfoDao::InsertUserWithHashImp(const T_UserInfo& u)
{
    // LoginImp accepts only values that pass isHash, so a row written with anything else could
    // never log in.
    if (!PasswordHash::isHash(u.Password))
        return -1;
    return insertRow(u, u.Password);
}

int UserInfoDao::insertRow(const T_UserInfo& u, const std::string& stored)
{
    // The number comes from insertNumbered, which calls this with a base; the row takes base + 1,
    // so a base of 41 gives Id 42. The queries sort by that Id.
    auto build = [&](int base) {
        std::string sql = "insert into userinfo (Guid, UserId, AdsPath, UserName, Password, Type, SId, SamacCountName, Id) "
                          "values (" +
                          SqlText::literal(u.Guid) + ", " + SqlText::literal(u.UserId) + ", " +
                          SqlText::literal(u.AdsPath) + ", " + SqlText::literal(u.UserName) + ", " +
                          SqlText::literal(stored) + ", " + Itostr(u.Type) + ", " + SqlText::literal(u.SId) + ", " +
                          SqlText::literal(u.SamacCountName) + ", " + Itostr(base + 1) + ");";
        return sql;
    };
    return dao::writeResult(IdRule::insertNumbered(m_access, m_dbName, "userinfo", 1, build));
}

int UserInfoDao::UpdateUserInfoImp(const T_UserInfo& u)
{
    std::string stored = PasswordHash::forStorage(u.Password);
    if (stored.empty())
        return -1;
    return updateRow(u, ", Password = " + SqlText::literal(stored));
}

int UserInfoDao::UpdateUserDetailsImp(const T_UserInfo& u)
{
    return updateRow(u, "");
}

int UserInfoDao::updateRow(const T_UserInfo& u, const std::string& passwordSet)
{
    // passwordSet brings its own leading comma because it lands between UserName and Type; left
    // empty, the statement is still well formed. Guid only picks the row and is not written.
    std::string sql = "update userinfo set UserId = " + SqlText::literal(u.UserId) +
                      ", AdsPath = " + SqlText::literal(u.AdsPath) + ", UserName = " + SqlText::literal(u.UserName) +
                      passwordSet + ", Type = " + SqlText::quoted(u.Type) +
                      ", SId = " + SqlText::literal(u.SId) + ", SamacCountName = " + SqlText::literal(u.SamacCountName) +
                      " where Guid = " + SqlText::literal(u.Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

int UserInfoDao::DeleteUserInfoImp(std::string guid)
{
    // The condition is written whatever the GUID is, so an empty one does not widen the delete to
    // all rows, unlike in the queries below.
    return m_access->Execute(m_dbName, "delete from userinfo where Guid = " + SqlText::literal(guid));
}

T_UserInfoList* UserInfoDao::QueryUserInfoImp(std::string guid, std::string userName, std::string password)
{
    std::string sql = "select Guid, UserId, AdsPath, UserName, Password, Type, SId, SamacCountName from userinfo";
    // Both arguments give "Guid = ... and UserName = ...", one alone gives its term without "and",
    // and none leaves out the where clause.
    std::string where;
    if (!guid.empty())
        where += "Guid = " + SqlText::literal(guid);
    if (!userName.empty())
        where += (where.empty() ? "" : " and ") + std::string("UserName = ") + SqlText::literal(userName);
    if (!where.empty())
        sql += " where " + where;
    sql += " order by Id";

    if (password.empty())
        return dao::queryList<T_UserInfoList, T_UserInfo>(m_access, m_dbName, sql, SetValue);

    // The salt makes equal passwords differ in each row, so SQL cannot compare them; the rows are
    // fetched and verified one by one. Each costs a full hash, so a GUID or name that narrows the
    // query matters.
    stowaccess::ResultSet* rs = m_access->Query(m_dbName, sql);
    if (rs == nullptr)
        return nullptr;
    std::vector<T_UserInfo> matching;
    while (rs->next()) {
        T_UserInfo user;
        SetValue(rs, &user);
        if (PasswordHash::verify(user.Password, password))
            matching.push_back(user);
    }
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    // No match gives null, just as a failed query does.
    if (matching.empty())
        return nullptr;
    T_UserInfoList* list = new T_UserInfoList;
    list->count = static_cast<int>(matching.size());
    list->items = new T_UserInfo[matching.size()];
    for (size_t i = 0; i < matching.size(); ++i)
        list->items[i] = matching[i];
    return list;
}

T_UserInfoList* UserInfoDao::QueryAllUserInfoImp()
{
    std::string sql = "select Guid, UserId, AdsPath, UserName, Password, Type, SId, SamacCountName from userinfo"
                      " order by Id";
    return dao::queryList<T_UserInfoList, T_UserInfo>(m_access, m_dbName, sql, SetValue, dao::NoRow::EmptyList);
}

T_UserInfoList* UserInfoDao::QueryUserRecordsImp(const std::string& guid)
{
    std::string sql = "select Guid, UserId, AdsPath, UserName, Type, SId, SamacCountName from userinfo";
    if (!guid.empty())
        sql += " where Guid = " + SqlText::literal(guid);
    sql += " order by Id";
    return dao::queryList<T_UserInfoList, T_UserInfo>(m_access, m_dbName, sql, SetValue);
}

// Columns are fetched by name, so their order in a select is free but their names must stay. The
// results of the reads are not looked at, and the return value is 0 for every row.
int UserInfoDao::SetValue(stowaccess::ResultSet* rs, T_UserInfo* u)
{
    rs->getString("Guid", u->Guid);
    rs->getString("UserId", u->UserId);
    rs->getString("AdsPath", u->AdsPath);
    rs->getString("UserName", u->UserName);
    rs->getString("Password", u->Password);
    rs->getInt("Type", &u->Type);
    rs->getString("SId", u->SId);
    rs->getString("SamacCountName", u->SamacCountName);
    return 0;
}

bool UserInfoDao::IsExistUserImp(const T_UserInfo&)
{
    return false;
}

void UserInfoDao::ReleaseUserInfo(T_UserInfoList* list)
{
    dao::releaseList(list);
}

}  // namespace stowbase
