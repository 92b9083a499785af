/*
 * Answers each call with a fixed result and sends no statement: writes return 0 whatever they are
 * given and a query returns a value-initialised record, so a 0 does not show that a row changed.
 */
#include "OnlineSchedulingDao.h"

#include <utility>

namespace stowbase {

OnlineSchedulingDao::OnlineSchedulingDao(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName))
{
    (void)m_access;
}

int OnlineSchedulingDao::InsertOnlineSchedulingImp(const T_OnlineScheduling&)
{
    return 0;
}

int OnlineSchedulingDao::UpdateOnlineSchedulingImp(const T_OnlineScheduling&)
{
    return 0;
}

int OnlineSchedulingDao::DeleteOnlineSchedulingImp(std::string)
{
    return 0;
}

T_OnlineScheduling OnlineSchedulingDao::QueryOnlineSchedulingImp(std::string)
{
    return T_OnlineScheduling();
}

}  // namespace stowbase
