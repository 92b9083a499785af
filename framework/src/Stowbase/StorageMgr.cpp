/*
 * Keeps the database name and a data access pointer that it does not own.
 */
#include "StorageMgr.h"

#include <utility>

namespace stowbase {

StorageMgr::StorageMgr(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName))
{
    (void)m_access;
}

StorageMgr::~StorageMgr() = default;

}  // namespace stowbase
