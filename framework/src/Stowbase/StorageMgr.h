// Holder kept by the service object; it has no operations of its own.
#pragma once

#include <Stowaccess/DataAccess.h>

#include <string>

namespace stowbase {

class StorageMgr {
public:
    StorageMgr(stowaccess::DataAccess* access, std::string dbName);
    ~StorageMgr();

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
