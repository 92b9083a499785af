/*
 * Maintains the channel table, whose rows carry an Id besides the fields of T_Channel. Batch
 * inserts and batch updates number new rows through IdRule, using appendRow for the other columns,
 * while the single update leaves the Id alone. Both queries end in queryChannels, which turns the
 * rows into a list that the caller frees with ReleaseChannelList.
 */
#include "ChannelDao.h"

#include "DaoSupport.h"
#include "IdRule.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

namespace {

const char* const kSelect = "select Guid, Device_Guid, DisplayName, Num, Type from channel";

// Id is left out because the numbered statements append it as the last column themselves.
const char* const kColumns = "Guid, Device_Guid, DisplayName, Num, Type";

// Follows the order of kColumns; appendRows adds the Id after these values when it is given a
// base.
void appendRow(std::string& sql, const T_Channel& c)
{
    dao::Values(sql).text(c.Guid).text(c.Device_Guid).text(c.DisplayName).number(c.Num).number(c.Type);
}

}  // namespace

ChannelDao::ChannelDao(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName)) {}

int ChannelDao::InsertChannelImp(const T_Channel* channels, int count)
{
    if (channels == nullptr || count < 1)
        return -1;
    // The statement depends on the Id base, so it is built by a function that receives it. With
    // base 7 and two channels the rows close with Ids 8 and 9.
    auto build = [&](int base) {
        std::string sql = std::string("insert into channel (") + kColumns + ", Id) values ";
        dao::appendRows(sql, channels, count, appendRow, base);
        return sql;
    };
    return dao::writeResult(IdRule::insertNumbered(m_access, m_dbName, "channel", count, build));
}

int ChannelDao::UpdateChannelImp(const T_Channel* channels, int count)
{
    if (channels == nullptr || count < 1)
        return -1;
    // A row whose key exists keeps its Id and Guid and takes the other four columns; a new one is
    // inserted with the next Id. This depends on a unique key over Guid, as the duplicate clause
    // fires only on a key conflict.
    return dao::replaceNumbered(m_access, m_dbName, "channel", kColumns, {"Guid"}, channels, count, appendRow, -1);
}

int ChannelDao::UpdateChannelImp(const T_Channel& c)
{
    std::string sql = "update channel set Device_Guid = " + SqlText::literal(c.Device_Guid) +
                      ", DisplayName = " + SqlText::literal(c.DisplayName) + ", Num = " + SqlText::quoted(c.Num) +
                      ", Type = " + SqlText::quoted(c.Type) + " where Guid = " + SqlText::literal(c.Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

// Each record picks its own condition: its Guid if set, otherwise its Device_Guid, which removes
// every channel of that device. Records with Guid c1 and with only Device_Guid d2 give "Guid =
// 'c1' or Device_Guid = 'd2'".
int ChannelDao::DeleteChannelImp(const T_Channel* channels, int count)
{
    if (channels == nullptr || count < 1)
        return -1;
    std::string sql = "delete from channel where ";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            sql += " or ";
        if (!channels[i].Guid.empty())
            sql += "Guid = " + SqlText::literal(channels[i].Guid);
        else
            sql += "Device_Guid = " + SqlText::literal(channels[i].Device_Guid);
    }
    return m_access->Execute(m_dbName, sql);
}

int ChannelDao::DeleteChannelImp(const std::string& deviceGuid, std::string channelGuid)
{
    std::string sql;
    if (!deviceGuid.empty())
        sql = "delete from channel where Device_Guid = " + SqlText::literal(deviceGuid);
    else if (!channelGuid.empty())
        sql = "delete from channel where Guid = " + SqlText::literal(channelGuid);
    else
        return -1;
    return m_access->Execute(m_dbName, sql);
}

// The device GUID takes precedence and channelGuid is then ignored; with both empty all channels
// are listed.
T_CHANNEL_LIST* ChannelDao::QueryChannelImp(const std::string& deviceGuid, std::string channelGuid)
{
    std::string sql = kSelect;
    if (!deviceGuid.empty())
        sql += " where Device_Guid = " + SqlText::literal(deviceGuid);
    else if (!channelGuid.empty())
        sql += " where Guid = " + SqlText::literal(channelGuid);
    sql += " order by Num";
    return queryChannels(sql);
}

T_CHANNEL_LIST* ChannelDao::QueryChannelImp(std::string userGuid)
{
    if (userGuid.empty())
        return queryChannels(std::string(kSelect) + " order by Num");
    // A rights row names its camera by the channel's Guid; a channel with
    // several rows of the user is listed once.
    std::string sql =
        "select channel.Guid, channel.Device_Guid, channel.DisplayName, channel.Num, channel.Type from channel "
        "where exists (select 1 from usercameras where usercameras.Camera_Guid = channel.Guid and "
        "usercameras.User_Guid = " +
        SqlText::literal(userGuid) + ") order by channel.Num";
    return queryChannels(sql);
}

// Null is returned only for a failed query; a result without rows gives an empty list, so callers
// can tell the two apart. The result set is released on each path once it exists.
T_CHANNEL_LIST* ChannelDao::queryChannels(const std::string& sql)
{
    stowaccess::ResultSet* rs = m_access->Query(m_dbName, sql);
    if (rs == nullptr)
        return nullptr;
    T_CHANNEL_LIST* list = new T_CHANNEL_LIST;
    if (rs->rowsCount() == 0) {
        stowaccess::DataAccess::ReleaseResulitSet(rs);
        return list;
    }
    list->count = static_cast<int>(rs->rowsCount());
    // A negative count must not reach the array allocation or the caller.
    if (list->count < 0)
        list->count = 0;
    list->items = list->count > 0 ? new T_Channel[list->count] : nullptr;
    // Stops early if next() fails, although count still states the announced number; the remaining
    // items stay as constructed.
    for (int i = 0; i < list->count && rs->next(); ++i)
        SetValue(rs, &list->items[i]);
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    return list;
}

int ChannelDao::SetValue(stowaccess::ResultSet* rs, T_Channel* c)
{
    rs->getString("Guid", c->Guid);
    rs->getString("Device_Guid", c->Device_Guid);
    rs->getString("DisplayName", c->DisplayName);
    rs->getInt("Num", &c->Num);
    rs->getInt("Type", &c->Type);
    return 0;
}

bool ChannelDao::IsExistChannelImp(const T_Channel& c)
{
    std::string sql = "select * from channel";
    if (!c.Device_Guid.empty())
        sql += " where Device_Guid = " + SqlText::literal(c.Device_Guid) + " and Num = " + Itostr(c.Num);
    // A failed query also answers false, so false does not prove that the channel is absent.
    return dao::queryExists(m_access, m_dbName, sql);
}

void ChannelDao::ReleaseChannelList(T_CHANNEL_LIST* list)
{
    dao::releaseList(list);
}

}  // namespace stowbase
