/*
 * Turns device records into SQL for the device table and result rows back into records. Batch
 * inserts get their base number from IdRule, while the single-record update and delete call the
 * connection themselves. Both queries share queryFrom, which passes SetValue on as the row reader.
 * Column list, row writer, row reader and single-record update name the same twenty fields, so a
 * new column has to be added to each.
 */
#include "DeviceDao.h"

#include "DaoSupport.h"
#include "IdRule.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

namespace {

// Also the select list of queryFrom, so the devicevisible view has to offer each of these names.
// Id is left out; the insert adds it at the end.
const char* const kColumns =
    "Guid, ServerGuid, Mac, DriverKey, DisplayName, IPAddress, HttpPort, FtpPort, DefaultHttpPort, "
    "DefaultFtpPort, State, UserName, Password, Com1Driver, Com2Driver, Browsable, VenderType, DeviceType, "
    "DriverType, ChannelCount";

void appendRow(std::string& sql, const T_Device& d)
{
    // Values go by position, so this chain has to keep the order of kColumns. Swapping HttpPort
    // and FtpPort would still give valid SQL but store them crosswise.
    dao::Values(sql)
        .text(d.Guid)
        .text(d.ServerGuid)
        .text(d.Mac)
        .text(d.DriverKey)
        .text(d.DisplayName)
        .text(d.IPAddress)
        .number(d.HttpPort)
        .number(d.FtpPort)
        .number(d.DefaultHttpPort)
        .number(d.DefaultFtpPort)
        .number(d.State)
        .text(d.UserName)
        .text(d.Password)
        .text(d.Com1Driver)
        .text(d.Com2Driver)
        .number(d.Browsable)
        .number(d.VenderType)
        .number(d.DeviceType)
        .number(d.DriverType)
        .number(d.ChannelCount);
}

}  // namespace

DeviceDao::DeviceDao(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName)) {}

int DeviceDao::InsertDeviceImp(const T_Device* devices, int count)
{
    if (devices == nullptr || count < 1)
        return -1;
    // Runs later, inside insertNumbered, once the base is known. Capturing by reference holds
    // because insertNumbered calls it before returning and does not keep it. With base 41 and
    // three devices the rows get Ids 42, 43 and 44.
    auto build = [&](int base) {
        std::string sql = std::string("insert into device (") + kColumns + ", Id) values ";
        dao::appendRows(sql, devices, count, appendRow, base);
        return sql;
    };
    return dao::writeResult(IdRule::insertNumbered(m_access, m_dbName, "device", count, build));
}

int DeviceDao::UpdateDeviceImp(const T_Device* devices, int count)
{
    if (devices == nullptr || count < 1)
        return -1;
    return dao::replaceNumbered(m_access, m_dbName, "device", kColumns, {"Guid"}, devices, count, appendRow, -1);
}

int DeviceDao::UpdateDeviceImp(const T_Device& d)
{
    // Guid only selects the row, so this call cannot change it, and Id is not in the list and
    // stays as it is. A Guid the table lacks changes no row.
    std::string sql = "update device set ServerGuid = " + SqlText::literal(d.ServerGuid) +
                      ", Mac = " + SqlText::literal(d.Mac) + ", DriverKey = " + SqlText::literal(d.DriverKey) +
                      ", DisplayName = " + SqlText::literal(d.DisplayName) +
                      ", IPAddress = " + SqlText::literal(d.IPAddress) + ", HttpPort = " + SqlText::quoted(d.HttpPort) +
                      ", FtpPort = " + SqlText::quoted(d.FtpPort) +
                      ", DefaultHttpPort = " + SqlText::quoted(d.DefaultHttpPort) +
                      ", DefaultFtpPort = " + SqlText::quoted(d.DefaultFtpPort) +
                      ", State = " + SqlText::quoted(d.State) + ", UserName = " + SqlText::literal(d.UserName) +
                      ", Password = " + SqlText::literal(d.Password) +
                      ", Com1Driver = " + SqlText::literal(d.Com1Driver) +
                      ", Com2Driver = " + SqlText::literal(d.Com2Driver) +
                      ", Browsable = " + SqlText::quoted(d.Browsable) +
                      ", VenderType = " + SqlText::quoted(d.VenderType) +
                      ", DeviceType = " + SqlText::quoted(d.DeviceType) +
                      ", DriverType = " + SqlText::quoted(d.DriverType) +
                      ", ChannelCount = " + SqlText::quoted(d.ChannelCount) +
                      " where Guid = " + SqlText::literal(d.Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

int DeviceDao::DeleteDeviceImp(const T_Device* devices, int count)
{
    return dao::deleteByKey(m_access, m_dbName, "device", "Guid", devices, count, &T_Device::Guid);
}

int DeviceDao::DeleteDeviceImp(const std::string& guid)
{
    return m_access->Execute(m_dbName, "delete from device where Guid = " + SqlText::literal(guid));
}

T_DeviceList* DeviceDao::QueryDeviceImp(const std::string& guid)
{
    return queryFrom("device", guid);
}

T_DeviceList* DeviceDao::QueryVisibleDeviceImp(const std::string& guid)
{
    return queryFrom("devicevisible", guid);
}

T_DeviceList* DeviceDao::queryFrom(const char* table, const std::string& guid)
{
    // The table name is joined in unescaped, so it must stay a constant like the two the callers
    // pass; guid goes through SqlText::literal.
    std::string sql = std::string("select ") + kColumns + " from " + table;
    // An empty guid means no filter: every row comes back, sorted by display name.
    if (!guid.empty())
        sql += " where Guid = " + SqlText::literal(guid);
    sql += " order by DisplayName";
    return dao::queryList<T_DeviceList, T_Device>(m_access, m_dbName, sql, SetValue);
}

// Reads by column name, so the order of the select list does not matter here. Static, so it can be
// passed as a plain function.
int DeviceDao::SetValue(stowaccess::ResultSet* rs, T_Device* d)
{
    rs->getString("Guid", d->Guid);
    rs->getString("ServerGuid", d->ServerGuid);
    rs->getString("Mac", d->Mac);
    rs->getString("DriverKey", d->DriverKey);
    rs->getString("DisplayName", d->DisplayName);
    rs->getString("IPAddress", d->IPAddress);
    rs->getInt("HttpPort", &d->HttpPort);
    rs->getInt("FtpPort", &d->FtpPort);
    rs->getInt("DefaultHttpPort", &d->DefaultHttpPort);
    rs->getInt("DefaultFtpPort", &d->DefaultFtpPort);
    rs->getInt("State", &d->State);
    rs->getString("UserName", d->UserName);
    rs->getString("Password", d->Password);
    rs->getString("Com1Driver", d->Com1Driver);
    rs->getString("Com2Driver", d->Com2Driver);
    rs->getInt("Browsable", &d->Browsable);
    rs->getInt("VenderType", &d->VenderType);
    rs->getInt("DeviceType", &d->DeviceType);
    rs->getInt("DriverType", &d->DriverType);
    rs->getInt("ChannelCount", &d->ChannelCount);
    return 0;
}

bool DeviceDao::IsExistDeviceImp(const T_Device& d)
{
    std::string sql = "select * from device";
    // Address and port must both match, so two devices behind one address on ports 80 and 8080
    // count as different.
    if (!d.IPAddress.empty())
        sql += " where IPAddress = " + SqlText::literal(d.IPAddress) + " and HttpPort = " + Itostr(d.HttpPort);
    return dao::queryExists(m_access, m_dbName, sql);
}

void DeviceDao::ReleaseDevice(T_DeviceList* list)
{
    dao::releaseList(list);
}

}  // namespace stowbase
