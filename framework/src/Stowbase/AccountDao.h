// Ours: the database's own accounts and the user writes that must meet its
// rules (schema/rights.sql). Users are added, changed and deleted through
// the procedures that check what the session's account may do and keep the
// users' own accounts in step; the number of users is read through the
// view the pre-login account may read. Holds nothing of its own.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>

#include <string>

namespace stowbase {

class AccountDao {
public:
    AccountDao(stowaccess::DataAccess* access, std::string dbName);

    // The number of stored users; -1 when it cannot be read.
    int CountUsersImp();
    // The user row (its Password the clear password, stored as its hash)
    // with its user-level rights; 0, or -1 when refused or failed.
    int AddUserImp(const T_UserInfo& user, const T_UserRights& rights);
    // An empty Password keeps the stored hash; name and type stay as stored.
    int ChangeUserImp(const T_UserInfo& user, const T_UserRights& rights);
    // The user, his rights and his account.
    int DeleteUserImp(const std::string& guid);
    // For the server host once it verified a login: the user's own account
    // opens with this password.
    int LoginAccountImp(const std::string& userName, const std::string& password);
    // Every user account matches its user again.
    int SyncAccountsImp();
    // The account name of a user of this database.
    static std::string AccountOf(const std::string& dbName, const std::string& userGuid);

private:
    int call(const std::string& statement);

    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
