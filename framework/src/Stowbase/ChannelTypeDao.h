// Table object kept for hosts built against it; it touches no table.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>

#include <string>

namespace stowbase {

class ChannelTypeDao {
public:
    ChannelTypeDao(stowaccess::DataAccess* access, std::string dbName);

    int Load();
    int QueryChannelTypeImp(const std::string& key);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
