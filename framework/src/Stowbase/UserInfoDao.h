// Table object of table userinfo. Passwords are stored as salted hashes:
// inserts and updates hash the password they are given, whatever it looks
// like, and login and the query by password verify against the hash. Only
// the two calls named for it keep a stored hash or write one as given.
#pragma once

#include "Stowbase.h"
#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class UserInfoDao {
public:
    UserInfoDao(stowaccess::DataAccess* access, std::string dbName);

    // 0 when a row has that user name and its hash verifies the password,
    // kLoginUnverified when the query could not be run, else -1.
    static constexpr int kLoginUnverified = Stowbase::kLoginUnverified;
    int LoginImp(const std::string& userName, const std::string& password);
    int InsertUserInfoImp(const T_UserInfo& user);
    int UpdateUserInfoImp(const T_UserInfo& user);
    // Ours: the update without the Password column, so the stored hash stays.
    int UpdateUserDetailsImp(const T_UserInfo& user);
    // Ours: the insert of a row whose Password is a stored hash (a restored
    // configuration), written as it is; -1 for anything but such a hash.
    int InsertUserWithHashImp(const T_UserInfo& user);
    int DeleteUserInfoImp(std::string guid);
    // Rows matching every non-empty argument, ordered by Id; the password is
    // matched by verifying each row's hash.
    T_UserInfoList* QueryUserInfoImp(std::string guid, std::string userName, std::string password);
    // Ours, beside the query above: every row, where no row gives an empty
    // list and only a failed query gives null, so that callers can tell an
    // empty table from an unreadable one.
    T_UserInfoList* QueryAllUserInfoImp();
    // Ours: the rows of the GUID (all rows for an empty one), ordered by Id,
    // without the Password column, which a user's own account may not read;
    // null for no row or a failed query.
    T_UserInfoList* QueryUserRecordsImp(const std::string& guid);
    static int SetValue(stowaccess::ResultSet* rs, T_UserInfo* user);
    // Sends nothing; nothing in the system asks it.
    bool IsExistUserImp(const T_UserInfo& user);
    void ReleaseUserInfo(T_UserInfoList* list);

private:
    int insertRow(const T_UserInfo& user, const std::string& storedPassword);
    // passwordSet: ", Password = ..." or empty.
    int updateRow(const T_UserInfo& user, const std::string& passwordSet);

    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
