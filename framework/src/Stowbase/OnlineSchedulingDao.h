// Table object kept for hosts built against it; it touches no table.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>

#include <string>

namespace stowbase {

class OnlineSchedulingDao {
public:
    OnlineSchedulingDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertOnlineSchedulingImp(const T_OnlineScheduling& record);
    int UpdateOnlineSchedulingImp(const T_OnlineScheduling& record);
    int DeleteOnlineSchedulingImp(std::string guid);
    T_OnlineScheduling QueryOnlineSchedulingImp(std::string guid);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
