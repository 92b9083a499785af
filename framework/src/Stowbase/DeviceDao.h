// Table object of table device.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class DeviceDao {
public:
    DeviceDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertDeviceImp(const T_Device* devices, int count);
    int UpdateDeviceImp(const T_Device* devices, int count);
    int UpdateDeviceImp(const T_Device& device);
    int DeleteDeviceImp(const T_Device* devices, int count);
    int DeleteDeviceImp(const std::string& guid);
    T_DeviceList* QueryDeviceImp(const std::string& guid);
    // Ours: the same rows from the view that shows a device's password only
    // to whom may read it (schema/rights.sql); empty passwords elsewhere.
    T_DeviceList* QueryVisibleDeviceImp(const std::string& guid);
    static int SetValue(stowaccess::ResultSet* rs, T_Device* device);
    bool IsExistDeviceImp(const T_Device& device);
    void ReleaseDevice(T_DeviceList* list);

private:
    T_DeviceList* queryFrom(const char* table, const std::string& guid);

    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
