/*
 * Writes, reads and deletes rows of devicedriverinfo. The Id picks the row for update and query,
 * while delete goes by DriverKey. A queried record is handed to the caller, who gives it back
 * through ReleaseChannelConfig.
 */
#include "DeviceDriverInfoDao.h"

#include "DaoSupport.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

DeviceDriverInfoDao::DeviceDriverInfoDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

int DeviceDriverInfoDao::InsertDeviceDriverInfoImp(const T_DeviceDriverInfo& info)
{
    // Id comes from the record, not from IdRule, so picking the number is up to the caller.
    std::string sql = "insert into devicedriverinfo (Id, DriverKey, DriverName, DriverType, Source) values (" +
                      Itostr(info.Id) + ", " + SqlText::literal(info.DriverKey) + ", " +
                      SqlText::literal(info.DriverName) + ", " + Itostr(info.DriverType) + ", " +
                      SqlText::literal(info.Source) + ");";
    return dao::writeResult(m_access->Insert(m_dbName, sql));
}

int DeviceDriverInfoDao::UpdateDeviceDriverInfoImp(const T_DeviceDriverInfo& info)
{
    // Id appears only in the where clause, so a record cannot be renumbered here; its DriverKey
    // can be changed.
    std::string sql = "update devicedriverinfo set DriverKey = " + SqlText::literal(info.DriverKey) +
                      ", DriverName = " + SqlText::literal(info.DriverName) +
                      ", DriverType = " + SqlText::quoted(info.DriverType) +
                      ", Source = " + SqlText::literal(info.Source) + " where Id = " + SqlText::quoted(info.Id);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

int DeviceDriverInfoDao::DeleteDeviceDriverInfoImp(const std::string& driverKey)
{
    // Removes every row with this key, however many there are.
    return m_access->Execute(m_dbName, "delete from devicedriverinfo where DriverKey = " + SqlText::literal(driverKey));
}

T_DeviceDriverInfo* DeviceDriverInfoDao::QueryDeviceDriverInfoImp(int id)
{
    std::string sql = "select Id, DriverKey, DriverName, DriverType, Source from devicedriverinfo where Id = " +
                      SqlText::quoted(id);
    return dao::querySingle<T_DeviceDriverInfo>(m_access, m_dbName, sql, SetValue);
}

int DeviceDriverInfoDao::SetValue(stowaccess::ResultSet* rs, T_DeviceDriverInfo* info)
{
    // Each name read here has to stand in the select list of QueryDeviceDriverInfoImp.
    rs->getInt("Id", &info->Id);
    rs->getString("DriverKey", info->DriverKey);
    rs->getString("DriverName", info->DriverName);
    rs->getInt("DriverType", &info->DriverType);
    rs->getString("Source", info->Source);
    return 0;
}

void DeviceDriverInfoDao::ReleaseChannelConfig(T_DeviceDriverInfo* info)
{
    dao::releaseRecord(info);
}

}  // namespace stowbase
