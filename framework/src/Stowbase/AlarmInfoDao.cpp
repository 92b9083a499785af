/*
 * Stores, changes, deletes and reads alarm records by building SQL text and running it through a
 * borrowed access object. Deleting and the simple query share one helper that builds the condition
 * from the GUIDs given, while the paged query builds its own from the request's channels and
 * filters. Both queries fill their records through the same row reader. The lists they return are
 * heap objects that the caller gives back through ReleaseAlarmInfo.
 */
#include "AlarmInfoDao.h"

#include "DaoSupport.h"
#include "SqlText.h"

#include <algorithm>
#include <utility>

namespace stowbase {

namespace {

// Has to name every column that SetValue reads. It ends without a space, so what is appended must
// begin with one.
const char* const kSelect =
    "select Guid, DeviceGuid, ChannelGuid, AlarmLevel, AlarmMethod, BeginTime, EndTime, AlarmContent, AlarmSource, SN "
    "from alarminfo";

}  // namespace

CAlarmInfoDao::CAlarmInfoDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

// SN is not among the inserted columns, so its value comes from the database.
int CAlarmInfoDao::InsertAlarmInfoImp(const T_AlarmInfo& a)
{
    std::string sql = "insert into alarminfo (Guid, DeviceGuid, ChannelGuid, AlarmLevel, AlarmMethod, BeginTime, EndTime, "
                      "AlarmContent, AlarmSource) values (" +
                      SqlText::literal(a.Guid) + ", " + SqlText::literal(a.DeviceGuid) + ", " +
                      SqlText::literal(a.ChannelGuid) + ", " + Itostr(a.AlarmLevel) + ", " + Itostr(a.AlarmMethod) +
                      ", " + SqlText::literal(a.BeginTime) + ", " + SqlText::literal(a.EndTime) + ", " +
                      SqlText::literal(a.AlarmContent) + ", " + SqlText::literal(a.AlarmSource) + ");";
    return dao::writeResult(m_access->Insert(m_dbName, sql));
}

// Overwrites every column in the list, so the caller must pass a complete record and not just the
// changed fields. The GUID only selects the row.
int CAlarmInfoDao::UpdateAlarmInfoImp(const T_AlarmInfo& a)
{
    std::string sql = "update alarminfo set DeviceGuid = " + SqlText::literal(a.DeviceGuid) +
                      ", ChannelGuid = " + SqlText::literal(a.ChannelGuid) +
                      ", AlarmLevel = " + SqlText::quoted(a.AlarmLevel) +
                      ", AlarmMethod = " + SqlText::quoted(a.AlarmMethod) +
                      ", BeginTime = " + SqlText::literal(a.BeginTime) + ", EndTime = " + SqlText::literal(a.EndTime) +
                      ", AlarmContent = " + SqlText::literal(a.AlarmContent) +
                      ", AlarmSource = " + SqlText::literal(a.AlarmSource) + " where Guid = " + SqlText::literal(a.Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

// Builds the condition with its leading space, ready to append. With both GUIDs it gives " where
// Guid = ... and ChannelGuid = ...", with one of them just that part, and with none an empty
// string.
std::string CAlarmInfoDao::keys(const std::string& guid, const std::string& channelGuid)
{
    std::string where;
    if (!guid.empty())
        where = "Guid = " + SqlText::literal(guid);
    if (!channelGuid.empty())
        where += (where.empty() ? "" : " and ") + std::string("ChannelGuid = ") + SqlText::literal(channelGuid);
    return where.empty() ? where : " where " + where;
}

int CAlarmInfoDao::DeleteAlarmInfoImp(const std::string& guid, std::string channelGuid)
{
    std::string where = keys(guid, channelGuid);
    // An empty condition would delete the whole table.
    if (where.empty())
        return -1;
    return m_access->Execute(m_dbName, "delete from alarminfo" + where);
}

T_AlarmInfoList* CAlarmInfoDao::QueryAlarmInfoImp(const std::string& guid, std::string channelGuid)
{
    // Here, unlike in the delete, two empty GUIDs are allowed and select every alarm.
    std::string sql = kSelect + keys(guid, channelGuid) + " order by SN";
    return dao::queryList<T_AlarmInfoList, T_AlarmInfo>(m_access, m_dbName, sql, SetValue);
}

T_AlarmInfoList* CAlarmInfoDao::QueryAlarmInfoImp(const T_SearchAlarmParam* param, int& total)
{
    // Without a channel the parentheses below would stay empty and the SQL would be invalid.
    if (param == nullptr || param->ChannelList.count <= 0 || param->ChannelList.items == nullptr)
        return nullptr;
    // The parentheses keep the channels together: "and" binds tighter than "or", so without them
    // the other filters would apply to the last channel only.
    std::string sql = std::string(kSelect) + " where (";
    for (int i = 0; i < param->ChannelList.count; ++i) {
        if (i > 0)
            sql += " or ";
        sql += "ChannelGuid = " + SqlText::literal(param->ChannelList.items[i].Guid);
    }
    sql += ") and AlarmLevel = " + Itostr(param->AlarmLevel) + " and AlarmMethod = " + SqlText::quoted(param->AlarmMethod) +
           " and BeginTime = " + SqlText::literal(param->BeginTime) + " and EndTime = " + SqlText::literal(param->EndTime) +
           " order by SN;";

    stowaccess::ResultSet* rs = m_access->Query(m_dbName, sql);
    // Null means that the request or the query failed; a query that finds nothing returns a list
    // object instead. Total is left untouched in both cases.
    if (rs == nullptr)
        return nullptr;
    T_AlarmInfoList* list = new T_AlarmInfoList;
    int64_t rows = static_cast<int64_t>(rs->rowsCount());
    if (rows == 0 || param->LastRow < param->FirstRow) {
        stowaccess::DataAccess::ReleaseResulitSet(rs);
        return list;
    }
    total = static_cast<int>(rows);
    // Clips the page to the rows that exist. With 25 rows, a request for 20..29 gives first 20,
    // last 24 and a count of 5; a request for 30..39 gives last 24 below first 30, so the count is
    // 0 and no array is allocated.
    int64_t first = std::max<int64_t>(param->FirstRow, 0);
    int64_t last = std::min<int64_t>(param->LastRow, rows - 1);
    list->count = last >= first ? static_cast<int>(last - first + 1) : 0;
    list->items = list->count > 0 ? new T_AlarmInfo[list->count] : nullptr;
    int filled = 0;
    // Rows before the page are stepped over one by one. The test on filled stops the loop before
    // it could write past the array. With FirstRow -3 and LastRow 4, row 0 already qualifies and
    // five rows are stored.
    for (int64_t row = 0; filled < list->count && row <= param->LastRow && rs->next(); ++row) {
        if (row >= param->FirstRow)
            SetValue(rs, &list->items[filled++]);
    }
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    return list;
}

// Static, so queryList can take it as its row function. It reads the current row by column name,
// so the order of the columns in the select does not matter.
int CAlarmInfoDao::SetValue(stowaccess::ResultSet* rs, T_AlarmInfo* a)
{
    rs->getString("Guid", a->Guid);
    rs->getString("DeviceGuid", a->DeviceGuid);
    rs->getString("ChannelGuid", a->ChannelGuid);
    rs->getInt("AlarmLevel", &a->AlarmLevel);
    rs->getInt("AlarmMethod", &a->AlarmMethod);
    rs->getString("BeginTime", a->BeginTime);
    rs->getString("EndTime", a->EndTime);
    rs->getString("AlarmContent", a->AlarmContent);
    rs->getString("AlarmSource", a->AlarmSource);
    a->SN = rs->getUInt("SN");
    return 0;
}

// Takes lists from either query.
void CAlarmInfoDao::ReleaseAlarmInfo(T_AlarmInfoList* list)
{
    dao::releaseList(list);
}

}  // namespace stowbase
