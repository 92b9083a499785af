// Holder kept by the service object; it has no operations of its own.
#pragma once

#include <Stowaccess/DataAccess.h>

#include <string>

namespace stowbase {

class DeviceMgr {
public:
    DeviceMgr(stowaccess::DataAccess* access, std::string dbName);
    ~DeviceMgr();

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
