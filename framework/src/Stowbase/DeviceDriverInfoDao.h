// Table object of table devicedriverinfo. The service object does not hold
// one; hosts may make their own.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class DeviceDriverInfoDao {
public:
    DeviceDriverInfoDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertDeviceDriverInfoImp(const T_DeviceDriverInfo& info);
    int UpdateDeviceDriverInfoImp(const T_DeviceDriverInfo& info);
    int DeleteDeviceDriverInfoImp(const std::string& driverKey);
    T_DeviceDriverInfo* QueryDeviceDriverInfoImp(int id);
    static int SetValue(stowaccess::ResultSet* rs, T_DeviceDriverInfo* info);
    void ReleaseChannelConfig(T_DeviceDriverInfo* info);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
