/*
 * Keeps the connection pointer and the database name and runs no statement.
 */
#include "DeviceMgr.h"

#include <utility>

namespace stowbase {

DeviceMgr::DeviceMgr(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName))
{
    (void)m_access;
}

DeviceMgr::~DeviceMgr() = default;

}  // namespace stowbase
