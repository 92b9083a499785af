/*
 * Keeps the settings rows of channelproperty, identified by Channel_Guid. Batch insert and batch
 * replace differ only in the leading words and the connection call, and both get their text from
 * rows(). A single record can also be updated in place, and a query gives one record rather than a
 * list, to be freed through ReleaseChannelConfig.
 */
#include "ChannelConfigDao.h"

#include "DaoSupport.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

namespace {

// The order must equal the column list in rows(), since values are matched by position.
void appendRow(std::string& sql, const T_ChannelConfig& c)
{
    dao::Values(sql)
        .text(c.Channel_Guid)
        .number(c.Hidden)
        .number(c.Disabled)
        .number(c.Preview)
        .number(c.HalfSize)
        .number(c.DeviceIndex)
        .number(c.DBRepairStrateqy)
        .number(c.LiveStreamIndex)
        .number(c.LiveStreamSettings);
}

}  // namespace

ChannelConfigDao::ChannelConfigDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

// Composes the whole statement from head, the fixed columns and one bracketed group per config:
// two configs with "insert into" give "insert into channelproperty (...) values (...),(...);".
// Callers check for null and a count below 1 first, because without a row the text would end after
// "values ".
std::string ChannelConfigDao::rows(const char* head, const T_ChannelConfig* configs, int count) const
{
    std::string sql = std::string(head) +
                      " channelproperty (Channel_Guid, Hidden, Disabled, Preview, HalfSize, DeviceIndex, "
                      "DBRepairStrateqy, LiveStreamIndex, LiveStreamSettings) values ";
    dao::appendRows(sql, configs, count, appendRow);
    return sql;
}

int ChannelConfigDao::InsertChannelConfigImp(const T_ChannelConfig* configs, int count)
{
    if (configs == nullptr || count < 1)
        return -1;
    return dao::writeResult(m_access->Insert(m_dbName, rows("insert into", configs, count)));
}

// A replace writes complete rows: a row with the same unique key is removed and inserted anew, and
// a channel without a row gets one. Any column left out of rows() would therefore fall back to its
// default.
int ChannelConfigDao::UpdateChannelConfigImp(const T_ChannelConfig* configs, int count)
{
    if (configs == nullptr || count < 1)
        return -1;
    return dao::writeResult(m_access->Execute(m_dbName, rows("replace into", configs, count)));
}

// Changes an existing row only; unlike the batch form it does not create one. The numbers are sent
// as string literals, for example Hidden = '1'.
int ChannelConfigDao::UpdateChannelConfigImp(const T_ChannelConfig& c)
{
    std::string sql = "update channelproperty set Hidden = " + SqlText::quoted(c.Hidden) +
                      ", Disabled = " + SqlText::quoted(c.Disabled) + ", Preview = " + SqlText::quoted(c.Preview) +
                      ", HalfSize = " + SqlText::quoted(c.HalfSize) +
                      ", DeviceIndex = " + SqlText::quoted(c.DeviceIndex) +
                      ", DBRepairStrateqy = " + SqlText::quoted(c.DBRepairStrateqy) +
                      ", LiveStreamIndex = " + SqlText::quoted(c.LiveStreamIndex) +
                      ", LiveStreamSettings = " + SqlText::quoted(c.LiveStreamSettings) +
                      " where Channel_Guid = " + SqlText::literal(c.Channel_Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

int ChannelConfigDao::DeleteChannelConfigImp(const T_ChannelConfig* configs, int count)
{
    return dao::deleteByKey(m_access, m_dbName, "channelproperty", "Channel_Guid", configs, count, &T_ChannelConfig::Channel_Guid);
}

// The condition is present even for an empty GUID, so the table is not cleared by one; it then
// matches only rows whose Channel_Guid is empty.
int ChannelConfigDao::DeleteChannelConfigImp(const std::string& channelGuid)
{
    return m_access->Execute(m_dbName, "delete from channelproperty where Channel_Guid = " + SqlText::literal(channelGuid));
}

T_ChannelConfig* ChannelConfigDao::QueryChannelConfigImp(const std::string& channelGuid)
{
    std::string sql =
        "select Channel_Guid, Hidden, Disabled, Preview, HalfSize, DeviceIndex, DBRepairStrateqy, LiveStreamIndex, "
        "LiveStreamSettings from channelproperty where Channel_Guid = " +
        SqlText::literal(channelGuid) + " order by Channel_Guid";
    // Without a row querySingle still returns a new record, left at its defaults, so null means a
    // failed query and not a channel without settings. If several rows match, only the first is
    // read.
    return dao::querySingle<T_ChannelConfig>(m_access, m_dbName, sql, SetValue);
}

int ChannelConfigDao::SetValue(stowaccess::ResultSet* rs, T_ChannelConfig* c)
{
    rs->getString("Channel_Guid", c->Channel_Guid);
    rs->getInt("Hidden", &c->Hidden);
    rs->getInt("Disabled", &c->Disabled);
    rs->getInt("Preview", &c->Preview);
    rs->getInt("HalfSize", &c->HalfSize);
    rs->getInt("DeviceIndex", &c->DeviceIndex);
    rs->getInt("DBRepairStrateqy", &c->DBRepairStrateqy);
    rs->getInt("LiveStreamIndex", &c->LiveStreamIndex);
    rs->getInt("LiveStreamSettings", &c->LiveStreamSettings);
    return 0;
}

void ChannelConfigDao::ReleaseChannelConfig(T_ChannelConfig* config)
{
    dao::releaseRecord(config);
}

}  // namespace stowbase
