/*
 * Writes and reads the ordered channel entries of carousel. Both inserts and both queries share
 * kColumns, with appendRow supplying the values on the way in and SetValue reading the columns on
 * the way out. Updates address one entry by its Guid, while deletes and queries work on whole
 * groups through ItemInfoGuid.
 */
#include "CarouselDao.h"

#include "DaoSupport.h"
#include "SqlText.h"

#include <cstdio>
#include <utility>

namespace stowbase {

namespace {

// Used as the insert's column list and as the select list, so a new column must be added here, in
// appendRow, in SetValue and in the update.
const char* const kColumns = "Guid, ItemInfoGuid, ChannelGuid, ShowTime, nIndex, DisplayName, VideoStreamType";

// The values must follow the order of kColumns, because the insert matches them by position only.
void appendRow(std::string& sql, const T_CarouselInfo& r)
{
    dao::Values(sql)
        .text(r.Guid)
        .text(r.ItemInfoGuid)
        .text(r.ChannelGuid)
        .number(r.ShowTime)
        .number(r.nIndex)
        .text(r.DisplayName)
        .number(r.VideoStreamType);
}

}  // namespace

CarouselDao::CarouselDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

int CarouselDao::InsertCarouselImp(const T_CarouselInfo& record)
{
    // One record is treated as an array of one, giving "insert into carousel (...) values (...);".
    std::string sql = dao::rowsStatement("insert into", "carousel", kColumns, &record, 1, appendRow);
    std::printf("CarouselDao::InsertCarouselImp------------%s\n", sql.c_str());
    return dao::writeResult(m_access->Insert(m_dbName, sql));
}

int CarouselDao::InsertCarouselImp(const T_CarouselInfo* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    return dao::writeResult(
        m_access->Insert(m_dbName, dao::rowsStatement("insert into", "carousel", kColumns, records, count, appendRow)));
}

// The Guid serves only as the condition. Assignments sets the commas, so the text reads
// "ItemInfoGuid = 'a', ChannelGuid = 'b', ShowTime = 5" and so on.
int CarouselDao::UpdateCarouselImp(const T_CarouselInfo& r)
{
    std::string sql = "update carousel set ";
    dao::Assignments(sql)
        .text("ItemInfoGuid", r.ItemInfoGuid)
        .text("ChannelGuid", r.ChannelGuid)
        .number("ShowTime", r.ShowTime)
        .number("nIndex", r.nIndex)
        .text("DisplayName", r.DisplayName)
        .number("VideoStreamType", r.VideoStreamType);
    sql += " where " + dao::term("Guid", r.Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

int CarouselDao::DeleteCarouselImp(const std::string& itemInfoGuid)
{
    // No key would leave no condition and clear the table.
    if (itemInfoGuid.empty())
        return -1;
    return m_access->Execute(m_dbName, "delete from carousel where " + dao::term("ItemInfoGuid", itemInfoGuid));
}

// The keys are joined into one statement: records with ItemInfoGuid a and b give "ItemInfoGuid =
// 'a' or ItemInfoGuid = 'b'". Null or a count below 1 gives -1.
int CarouselDao::DeleteCarouselImp(const T_CarouselInfo* records, int count)
{
    return dao::deleteByKey(m_access, m_dbName, "carousel", "ItemInfoGuid", records, count,
                            &T_CarouselInfo::ItemInfoGuid);
}

T_CarouselInfoList* CarouselDao::QueryCarouselImp(std::string itemInfoGuid)
{
    std::string sql = std::string("select ") + kColumns + " from carousel" +
                      dao::whereIfKey("ItemInfoGuid", itemInfoGuid) + " order by nIndex";
    // With NoRow::EmptyList a null result can only mean that the query failed.
    return dao::queryList<T_CarouselInfoList, T_CarouselInfo>(m_access, m_dbName, sql, SetValue,
                                                              dao::NoRow::EmptyList);
}

// Matches the Guid of each content against ItemInfoGuid. Unlike the single-key query it asks for
// no order, so entries of different contents may come mixed.
T_CarouselInfoList* CarouselDao::QueryCarouselImp(const T_ViewItemInfo* contents, int count)
{
    if (contents == nullptr || count < 1)
        return nullptr;
    std::string sql = std::string("select ") + kColumns + " from carousel where " +
                      dao::orTerms("ItemInfoGuid", contents, count, &T_ViewItemInfo::Guid);
    return dao::queryList<T_CarouselInfoList, T_CarouselInfo>(m_access, m_dbName, sql, SetValue,
                                                              dao::NoRow::EmptyList);
}

void CarouselDao::ReleaseCarouselList(T_CarouselInfoList* list)
{
    dao::releaseList(list);
}

int CarouselDao::SetValue(stowaccess::ResultSet* rs, T_CarouselInfo* r)
{
    rs->getString("Guid", r->Guid);
    rs->getString("ItemInfoGuid", r->ItemInfoGuid);
    rs->getString("ChannelGuid", r->ChannelGuid);
    rs->getInt("ShowTime", &r->ShowTime);
    rs->getInt("nIndex", &r->nIndex);
    rs->getString("DisplayName", r->DisplayName);
    rs->getInt("VideoStreamType", &r->VideoStreamType);
    return 0;
}

}  // namespace stowbase
