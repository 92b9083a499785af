// Table object kept for hosts built against it; it touches no table.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>

#include <string>

namespace stowbase {

class DeviceTypeDao {
public:
    DeviceTypeDao(stowaccess::DataAccess* access, std::string dbName);

    int Load();
    int QueryDeviceTypeDaoImp(int type);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
