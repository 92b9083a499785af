/*
 * Stores the access object and database name it is built with and sends no statement.
 */
#include "SchedulesMgr.h"

#include <utility>

namespace stowbase {

SchedulesMgr::SchedulesMgr(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName))
{
    (void)m_access;
}

SchedulesMgr::~SchedulesMgr() = default;

}  // namespace stowbase
