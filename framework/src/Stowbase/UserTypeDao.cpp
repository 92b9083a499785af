/*
 * Sends nothing to the database: loading returns 0, and the type query an empty string whatever
 * number it gets.
 */
#include "UserTypeDao.h"

#include <utility>

namespace stowbase {

UserTypeDao::UserTypeDao(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName))
{
    (void)m_access;
}

int UserTypeDao::Load()
{
    return 0;
}

std::string UserTypeDao::QueryDeviceTypeDaoImp(int)
{
    return std::string();
}

}  // namespace stowbase
