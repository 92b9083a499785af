// Table object kept for hosts built against it; it touches no table.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>

#include <string>

namespace stowbase {

class SchedulingTypeDao {
public:
    SchedulingTypeDao(stowaccess::DataAccess* access, std::string dbName);

    int Load();
    std::string QuerySchedulingTypeImp(int type);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
