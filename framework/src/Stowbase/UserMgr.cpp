/*
 * Passes logins to its own user table object, which is built from members initialised before it
 * and deleted by the destructor.
 */
#include "UserMgr.h"

#include <utility>

namespace stowbase {

UserMgr::UserMgr(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName)), m_userInfoDao(new UserInfoDao(m_access, m_dbName))
{
}

UserMgr::~UserMgr()
{
    delete m_userInfoDao;
}

int UserMgr::LoginImp(const std::string& userName, const std::string& password)
{
    return m_userInfoDao->LoginImp(userName, password);
}

}  // namespace stowbase
