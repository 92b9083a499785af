/*
 * Turns operations on users and accounts into procedure calls, built as SQL text and sent through
 * an access object that it borrows. Adding or changing a user first hashes the password and packs
 * the rights into one number, and both then join the shared argument list. The procedure calls end
 * in one helper that reduces the outcome to 0 or -1, while the user count runs its own query.
 */
#include "AccountDao.h"

#include "PasswordHash.h"
#include "SqlText.h"

#include <Stowaccess/ResultSet.h>

#include <utility>

namespace stowbase {

namespace {

// The six user-level rights as the procedures take them: one bit each, in
// the order of their columns.
int rightsBits(const T_UserRights& r)
{
    // Any non-zero flag sets its bit: SharedViews and ViewLive alone give 1 + 4 = 5. Reordering
    // this list would assign rights to the wrong columns.
    const int flags[] = {r.SharedViews, r.PrivateViews, r.ViewLive, r.ViewBrowse, r.ViewSetup, r.ManagementAccess};
    int bits = 0;
    for (int i = 0; i < 6; ++i) {
        if (flags[i] != 0)
            bits |= 1 << i;
    }
    return bits;
}

// The arguments the user procedures share, after the GUID.
std::string userArguments(const T_UserInfo& u, const std::string& hash, const T_UserRights& rights)
{
    std::string out = SqlText::literal(u.Guid) + ", " + SqlText::literal(u.UserName) + ", " + SqlText::literal(hash) +
                      ", ";
    SqlText::appendNumber(out, u.Type);
    out += ", " + SqlText::literal(u.UserId) + ", " + SqlText::literal(u.AdsPath) + ", " + SqlText::literal(u.SId) +
           ", " + SqlText::literal(u.SamacCountName) + ", ";
    SqlText::appendNumber(out, rightsBits(rights));
    return out;
}

} // namespace

AccountDao::AccountDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

std::string AccountDao::AccountOf(const std::string& dbName, const std::string& userGuid)
{
    return dbName + "." + userGuid;
}

int AccountDao::call(const std::string& statement)
{
    // Only a negative result is a failure, so a call that reports 0 still succeeds.
    return m_access->Execute(m_dbName, statement) < 0 ? -1 : 0;
}

int AccountDao::CountUsersImp()
{
    stowaccess::ResultSet* rs = m_access->Query(m_dbName, "select Count from usercount");
    int count = -1;
    // No result and no row leave the -1 set above; a failed read puts it back, as getInt may have
    // written to the count.
    if (rs != nullptr && rs->next() && !rs->getInt("Count", &count))
        count = -1;
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    return count;
}

int AccountDao::AddUserImp(const T_UserInfo& user, const T_UserRights& rights)
{
    const std::string hash = PasswordHash::forStorage(user.Password);
    if (hash.empty())
        return -1;
    return call("call user_add(" + userArguments(user, hash, rights) + ")");
}

int AccountDao::ChangeUserImp(const T_UserInfo& user, const T_UserRights& rights)
{
    std::string hash;
    if (!user.Password.empty()) {
        hash = PasswordHash::forStorage(user.Password);
        // A failed hash must stop here: sent on as empty, it would read as "keep the stored hash"
        // and the change would seem to succeed.
        if (hash.empty())
            return -1;
    }
    return call("call user_change(" + userArguments(user, hash, rights) + ")");
}

int AccountDao::DeleteUserImp(const std::string& guid)
{
    return call("call user_delete(" + SqlText::literal(guid) + ")");
}

int AccountDao::LoginAccountImp(const std::string& userName, const std::string& password)
{
    return call("call account_login(" + SqlText::literal(userName) + ", " + SqlText::literal(password) + ")");
}

int AccountDao::SyncAccountsImp()
{
    return call("call accounts_sync()");
}

}  // namespace stowbase
