/*
 * Answers 0 from both calls without sending a statement; the constructor merely stores the
 * connection and database name.
 */
#include "ChannelTypeDao.h"

#include <utility>

namespace stowbase {

ChannelTypeDao::ChannelTypeDao(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName))
{
    (void)m_access;
}

int ChannelTypeDao::Load()
{
    return 0;
}

int ChannelTypeDao::QueryChannelTypeImp(const std::string&)
{
    return 0;
}

}  // namespace stowbase
