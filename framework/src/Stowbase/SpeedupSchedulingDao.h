// Table object kept for hosts built against it; it touches no table.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>

#include <string>

namespace stowbase {

class SpeedupSchedulingDao {
public:
    SpeedupSchedulingDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertSpeedupSchedulingImp(const T_SpeedupScheduling& record);
    int UpdateSpeedupSchedulingImp(const T_SpeedupScheduling& record);
    int DeleteSpeedupSchedulingImp(const std::string& guid);
    T_SpeedupScheduling QuerySpeedupSchedulingImp(const std::string& guid);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
