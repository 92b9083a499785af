// Holder of the login check; owns a user table object of its own.
#pragma once

#include "UserInfoDao.h"

#include <Stowaccess/DataAccess.h>

#include <string>

namespace stowbase {

class UserMgr {
public:
    UserMgr(stowaccess::DataAccess* access, std::string dbName);
    ~UserMgr();
    UserMgr(const UserMgr&) = delete;
    UserMgr& operator=(const UserMgr&) = delete;

    int LoginImp(const std::string& userName, const std::string& password);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
    UserInfoDao* m_userInfoDao;
};

}  // namespace stowbase
