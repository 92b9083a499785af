// Table object of table userrights (general rights, one row per user).
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class UserRightsDao {
public:
    UserRightsDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertUserRightsImp(const T_UserRights& rights);
    int UpdateUserRightsImp(const T_UserRights& rights);
    int DeleteUserRightsImp(std::string userGuid);
    T_UserRights* QueryUserRightsImp(std::string userGuid);
    // Every row, for many users at once; an empty list without rows.
    T_UserRightsList* QueryAllUserRightsImp();
    static int SetValue(stowaccess::ResultSet* rs, T_UserRights* rights);
    void ReleaseUserRights(T_UserRights* rights);
    void ReleaseUserRightsList(T_UserRightsList* list);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
