/*
 * Answers with fixed values and sends no statement: Load returns 0 and the type lookup returns an
 * empty string for whatever number.
 */
#include "SchedulingTypeDao.h"

#include <utility>

namespace stowbase {

SchedulingTypeDao::SchedulingTypeDao(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName))
{
    (void)m_access;
}

int SchedulingTypeDao::Load()
{
    return 0;
}

std::string SchedulingTypeDao::QuerySchedulingTypeImp(int)
{
    return std::string();
}

}  // namespace stowbase
