/*
 * Answers each call with a fixed result and sends no statement: writes return 0 whatever they are
 * given and a query returns a value-initialised record, so a 0 does not show that a row changed.
 */
#include "SpeedupSchedulingDao.h"

#include <utility>

namespace stowbase {

SpeedupSchedulingDao::SpeedupSchedulingDao(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName))
{
    (void)m_access;
}

int SpeedupSchedulingDao::InsertSpeedupSchedulingImp(const T_SpeedupScheduling&)
{
    return 0;
}

int SpeedupSchedulingDao::UpdateSpeedupSchedulingImp(const T_SpeedupScheduling&)
{
    return 0;
}

int SpeedupSchedulingDao::DeleteSpeedupSchedulingImp(const std::string&)
{
    return 0;
}

T_SpeedupScheduling SpeedupSchedulingDao::QuerySpeedupSchedulingImp(const std::string&)
{
    return T_SpeedupScheduling();
}

}  // namespace stowbase
