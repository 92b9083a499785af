/*
 * Stores the pointer and database name it is given and answers 0 without querying anything.
 */
#include "DeviceTypeDao.h"

#include <utility>

namespace stowbase {

DeviceTypeDao::DeviceTypeDao(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName))
{
    (void)m_access;
}

int DeviceTypeDao::Load()
{
    return 0;
}

int DeviceTypeDao::QueryDeviceTypeDaoImp(int)
{
    return 0;
}

}  // namespace stowbase
