/*
 * Stores a tree of views in five tables, one class for each: a view group holds groups, a group
 * holds views, a view holds cells, and a cell has its content. Every level below the first carries
 * the GUID of its parent, and queries and deletes go by that parent key. No delete here sends
 * anything for the tables below it, so a caller who removes a branch must read the child GUIDs
 * first and clear each level itself. Inserts pair a column list with an append function, and
 * SetValue reads the same columns back by name.
 */
#include "ViewGroup.h"

#include "DaoSupport.h"
#include "SqlText.h"

#include <utility>

namespace stowbase {

namespace {

// Serves both the insert and the select. The order must match appendViewGroup, since values go in
// by position; a new column also needs a line in the update and in SetValue.
const char* const kViewGroupColumns =
    "Guid, UserGuid, ReadOnly, Name, ViewGroupType, LastModifiedTime, LastModifiedUser";
// Id is missing here and in the lists for views and cells because their inserts go through
// dao::insertNumbered; their queries add Id by hand.
const char* const kGroupColumns = "GroupGuid, ViewGroupInfoGuid, DisplayName, ParentGroupGuid";
const char* const kViewColumns =
    "ViewGuid, GroupGuid, DisplayName, ViewLayoutType, ViewScaleType, ShowTime, EnableCarousel";
const char* const kCellColumns = "Guid, ViewInfoGuid, DisplayName, ItemNumber, ViewItemType";
// This table is written without numbering, so its queries have no Id to sort by.
const char* const kContentColumns = "Guid, ViewItemGuid, CameraGuid, Url, DisplayName, VideoStreamType";

// Handed to dao::rowsStatement as the callback that writes the values of one record, in the order
// of kViewGroupColumns.
void appendViewGroup(std::string& sql, const T_ViewGroupInfo& r)
{
    dao::Values(sql)
        .text(r.Guid)
        .text(r.UserGuid)
        .number(r.ReadOnly)
        .text(r.Name)
        .number(r.ViewGroupType)
        .number(r.LastModifiedTime)
        .text(r.LastModifiedUser);
}

void appendGroup(std::string& sql, const T_GroupInfo& r)
{
    dao::Values(sql).text(r.GroupGuid).text(r.ViewGroupInfoGuid).text(r.DisplayName).text(r.ParentGroupGuid);
}

void appendView(std::string& sql, const T_ViewInfo& r)
{
    dao::Values(sql)
        .text(r.ViewGuid)
        .text(r.GroupGuid)
        .text(r.DisplayName)
        .number(r.ViewLayoutType)
        .number(r.ViewScaleType)
        .number(r.ShowTime)
        .number(r.EnableCarousel);
}

// A cell with Guid c1, ViewInfoGuid v1, name Door, ItemNumber 3 and ViewItemType 1 adds these five
// values in just this order, as kCellColumns names them.
void appendCell(std::string& sql, const T_ViewItem& r)
{
    dao::Values(sql).text(r.Guid).text(r.ViewInfoGuid).text(r.DisplayName).number(r.ItemNumber).number(r.ViewItemType);
}

void appendContent(std::string& sql, const T_ViewItemInfo& r)
{
    dao::Values(sql).text(r.Guid).text(r.ViewItemGuid).text(r.CameraGuid).text(r.Url).text(r.DisplayName).number(
        r.VideoStreamType);
}

// A delete by one parent key; -1 and nothing sent for an empty key, which
// would take no condition and clear the table.
int deleteByParent(stowaccess::DataAccess* access, const std::string& db, const char* table, const char* column,
                   const std::string& key)
{
    if (key.empty())
        return -1;
    // Table and column become part of the SQL as they stand, so they must be fixed names, as all
    // callers pass; only the key is data.
    return access->Execute(db, std::string("delete from ") + table + " where " + dao::term(column, key));
}

// The AND of the non-empty keys; "" for none.
std::string viewGroupKeys(const std::string& guid, const std::string& userGuid)
{
    // A user GUID alone gives just its own term, because " and " is added only when a GUID term
    // stands before it. The query and the delete of view groups share this, but read an empty
    // result differently: every row for the query, a refusal for the delete.
    std::string keys;
    if (!guid.empty())
        keys = dao::term("Guid", guid);
    if (!userGuid.empty())
        keys += (keys.empty() ? "" : " and ") + dao::term("UserGuid", userGuid);
    return keys;
}

}  // namespace

// ---- viewgroupinfo ----

ViewGroupInfoDao::ViewGroupInfoDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

// One record is treated as an array of one, so both overloads build their statement in the same
// place.
int ViewGroupInfoDao::InsertViewGroupInfoImp(const T_ViewGroupInfo& record)
{
    return InsertViewGroupInfoImp(&record, 1);
}

int ViewGroupInfoDao::InsertViewGroupInfoImp(const T_ViewGroupInfo* records, int count)
{
    // An insert without rows would have no values to list, so an empty batch is refused before any
    // SQL is built.
    if (records == nullptr || count < 1)
        return -1;
    // All records go into a single statement, and so to the database in one call.
    return dao::writeResult(m_access->Insert(
        m_dbName, dao::rowsStatement("insert into", "viewgroupinfo", kViewGroupColumns, records, count, appendViewGroup)));
}

int ViewGroupInfoDao::UpdateViewGroupInfoImp(const T_ViewGroupInfo& r)
{
    // Every column but the key is written, so the record must be complete: a field left at its
    // default replaces what is stored.
    std::string sql = "update viewgroupinfo set ";
    dao::Assignments(sql)
        .text("UserGuid", r.UserGuid)
        .number("ReadOnly", r.ReadOnly)
        .text("Name", r.Name)
        .number("ViewGroupType", r.ViewGroupType)
        .number("LastModifiedTime", r.LastModifiedTime)
        .text("LastModifiedUser", r.LastModifiedUser);
    sql += " where " + dao::term("Guid", r.Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

int ViewGroupInfoDao::DeleteViewGroupInfoImp(std::string guid, std::string userGuid)
{
    std::string keys = viewGroupKeys(guid, userGuid);
    // One key is enough: a user GUID alone removes all view groups of that user.
    if (keys.empty())
        return -1;
    return m_access->Execute(m_dbName, "delete from viewgroupinfo where " + keys);
}

T_ViewGroupInfoList* ViewGroupInfoDao::QueryViewGroupInfoImp(std::string guid, std::string userGuid, bool includeType1)
{
    std::string sql = std::string("select ") + kViewGroupColumns + " from viewgroupinfo";
    std::string keys = viewGroupKeys(guid, userGuid);
    // With includeType1 the rows of type 1 come along whoever owns them, and a row that meets both
    // conditions still appears once. Without keys there is no condition at all, so type 1 is
    // included even when the flag is false.
    if (!keys.empty())
        sql += includeType1 ? " where (" + keys + ") or ViewGroupType = 1" : " where " + keys;
    // Rows of the same type come in no fixed order among themselves.
    sql += " order by ViewGroupType";
    return dao::queryList<T_ViewGroupInfoList, T_ViewGroupInfo>(m_access, m_dbName, sql, SetValue, dao::NoRow::EmptyList);
}

void ViewGroupInfoDao::ReleaseViewGroupInfoList(T_ViewGroupInfoList* list)
{
    dao::releaseList(list);
}

int ViewGroupInfoDao::SetValue(stowaccess::ResultSet* rs, T_ViewGroupInfo* r)
{
    rs->getString("Guid", r->Guid);
    rs->getString("UserGuid", r->UserGuid);
    rs->getInt("ReadOnly", &r->ReadOnly);
    rs->getString("Name", r->Name);
    rs->getInt("ViewGroupType", &r->ViewGroupType);
    // getUInt returns the value instead of filling a pointer, so a time above 2147483647 is not
    // forced through a signed int.
    r->LastModifiedTime = rs->getUInt("LastModifiedTime");
    rs->getString("LastModifiedUser", r->LastModifiedUser);
    return 0;
}

// ---- groupinfo ----

GroupInfoDao::GroupInfoDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

int GroupInfoDao::InsertGroupInfoImp(const T_GroupInfo& record)
{
    return InsertGroupInfoImp(&record, 1);
}

int GroupInfoDao::InsertGroupInfoImp(const T_GroupInfo* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    // The numbered insert supplies the Id by which QueryGroupInfoImp sorts.
    return dao::insertNumbered(m_access, m_dbName, "groupinfo", kGroupColumns, records, count, appendGroup);
}

int GroupInfoDao::UpdateGroupInfoImp(const T_GroupInfo& r)
{
    // A new ViewGroupInfoGuid or ParentGroupGuid moves the group to another place in the tree. Its
    // Id stays, and with it its position in the query order.
    std::string sql = "update groupinfo set ";
    dao::Assignments(sql)
        .text("ViewGroupInfoGuid", r.ViewGroupInfoGuid)
        .text("DisplayName", r.DisplayName)
        .text("ParentGroupGuid", r.ParentGroupGuid);
    sql += " where " + dao::term("GroupGuid", r.GroupGuid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

// The key is that of the parent, so this removes all groups of one view group. Read their
// GroupGuids beforehand if their views are to go too, since those rows are the link to them.
int GroupInfoDao::DeleteGroupInfoImp(std::string viewGroupGuid)
{
    return deleteByParent(m_access, m_dbName, "groupinfo", "ViewGroupInfoGuid", viewGroupGuid);
}

int GroupInfoDao::DeleteGroupInfoImp(const T_GroupInfo* records, int count)
{
    // Only ViewGroupInfoGuid is taken from each record; GroupGuid plays no part. Passing a single
    // group therefore deletes its siblings in the same view group as well.
    return dao::deleteByKey(m_access, m_dbName, "groupinfo", "ViewGroupInfoGuid", records, count,
                            &T_GroupInfo::ViewGroupInfoGuid);
}

T_GroupInfoList* GroupInfoDao::QueryGroupInfoImp(std::string viewGroupGuid)
{
    // An empty GUID leaves out the condition and returns the groups of all view groups, while the
    // delete by the same key refuses it.
    std::string sql = std::string("select ") + kGroupColumns + ", Id from groupinfo" +
                      dao::whereIfKey("ViewGroupInfoGuid", viewGroupGuid) + " order by Id";
    return dao::queryList<T_GroupInfoList, T_GroupInfo>(m_access, m_dbName, sql, SetValue, dao::NoRow::EmptyList);
}

void GroupInfoDao::ReleaseGroupInfoList(T_GroupInfoList* list)
{
    dao::releaseList(list);
}

// The Id that the query selects is not copied, so callers know the order only from the position in
// the list.
int GroupInfoDao::SetValue(stowaccess::ResultSet* rs, T_GroupInfo* r)
{
    rs->getString("GroupGuid", r->GroupGuid);
    rs->getString("ViewGroupInfoGuid", r->ViewGroupInfoGuid);
    rs->getString("DisplayName", r->DisplayName);
    rs->getString("ParentGroupGuid", r->ParentGroupGuid);
    return 0;
}

// ---- viewinfo ----

ViewInfoDao::ViewInfoDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

int ViewInfoDao::InsertViewInfoImp(const T_ViewInfo& record)
{
    return InsertViewInfoImp(&record, 1);
}

int ViewInfoDao::InsertViewInfoImp(const T_ViewInfo* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    // As with groups, the numbering supplies the Id that keeps the views in order when they are
    // read back.
    return dao::insertNumbered(m_access, m_dbName, "viewinfo", kViewColumns, records, count, appendView);
}

int ViewInfoDao::UpdateViewInfoImp(const T_ViewInfo& r)
{
    // Writing another GroupGuid moves the view to that group; ViewGuid only picks the row, so the
    // cells that refer to it stay attached.
    std::string sql = "update viewinfo set ";
    dao::Assignments(sql)
        .text("GroupGuid", r.GroupGuid)
        .text("DisplayName", r.DisplayName)
        .number("ViewLayoutType", r.ViewLayoutType)
        .number("ViewScaleType", r.ViewScaleType)
        .number("ShowTime", r.ShowTime)
        .number("EnableCarousel", r.EnableCarousel);
    sql += " where " + dao::term("ViewGuid", r.ViewGuid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

// Removes every view of the group, not one view, and leaves their cells in place.
int ViewInfoDao::DeleteViewInfoImp(std::string groupGuid)
{
    return deleteByParent(m_access, m_dbName, "viewinfo", "GroupGuid", groupGuid);
}

int ViewInfoDao::DeleteViewInfoImp(const T_ViewInfo* records, int count)
{
    // The records name groups here, not views: each one's GroupGuid is used and its ViewGuid
    // ignored, so all views of those groups go.
    return dao::deleteByKey(m_access, m_dbName, "viewinfo", "GroupGuid", records, count, &T_ViewInfo::GroupGuid);
}

T_ViewInfoList* ViewInfoDao::QueryViewInfoImp(std::string groupGuid)
{
    // An empty group GUID returns the views of all groups.
    std::string sql = std::string("select ") + kViewColumns + ", Id from viewinfo" +
                      dao::whereIfKey("GroupGuid", groupGuid) + " order by Id";
    return dao::queryList<T_ViewInfoList, T_ViewInfo>(m_access, m_dbName, sql, SetValue, dao::NoRow::EmptyList);
}

void ViewInfoDao::ReleaseViewInfoList(T_ViewInfoList* list)
{
    dao::releaseList(list);
}

int ViewInfoDao::SetValue(stowaccess::ResultSet* rs, T_ViewInfo* r)
{
    rs->getString("ViewGuid", r->ViewGuid);
    rs->getString("GroupGuid", r->GroupGuid);
    rs->getString("DisplayName", r->DisplayName);
    rs->getInt("ViewLayoutType", &r->ViewLayoutType);
    rs->getInt("ViewScaleType", &r->ViewScaleType);
    rs->getInt("ShowTime", &r->ShowTime);
    rs->getInt("EnableCarousel", &r->EnableCarousel);
    return 0;
}

// ---- viewitem ----

ViewItemDao::ViewItemDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

int ViewItemDao::InsertViewItemImp(const T_ViewItem& record)
{
    return InsertViewItemImp(&record, 1);
}

// Needs at least one record; the cells of a view can be passed together and are numbered in one
// call.
int ViewItemDao::InsertViewItemImp(const T_ViewItem* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    return dao::insertNumbered(m_access, m_dbName, "viewitem", kCellColumns, records, count, appendCell);
}

int ViewItemDao::UpdateViewItemImp(const T_ViewItem& r)
{
    // ItemNumber can be changed here without touching Id, so a cell that moves within its view
    // keeps its place in the query result.
    std::string sql = "update viewitem set ";
    dao::Assignments(sql)
        .text("ViewInfoGuid", r.ViewInfoGuid)
        .text("DisplayName", r.DisplayName)
        .number("ItemNumber", r.ItemNumber)
        .number("ViewItemType", r.ViewItemType);
    sql += " where " + dao::term("Guid", r.Guid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

// Clears all cells of one view. Their contents hang on the cell GUIDs, so those have to be read
// before this call to delete the contents too.
int ViewItemDao::DeleteViewItemImp(std::string viewGuid)
{
    return deleteByParent(m_access, m_dbName, "viewitem", "ViewInfoGuid", viewGuid);
}

int ViewItemDao::DeleteViewItemImp(const T_ViewItem* records, int count)
{
    // Matches by the view of each record, not by the cell's own Guid; one cell passed in stands
    // for all cells of its view.
    return dao::deleteByKey(m_access, m_dbName, "viewitem", "ViewInfoGuid", records, count, &T_ViewItem::ViewInfoGuid);
}

T_ViewItemList* ViewItemDao::QueryViewItemImp(std::string viewGuid)
{
    // Sorted by Id, not by ItemNumber; a caller who needs the cells by their number has to sort
    // them or look at the field.
    std::string sql = std::string("select ") + kCellColumns + ", Id from viewitem" +
                      dao::whereIfKey("ViewInfoGuid", viewGuid) + " order by Id";
    return dao::queryList<T_ViewItemList, T_ViewItem>(m_access, m_dbName, sql, SetValue, dao::NoRow::EmptyList);
}

void ViewItemDao::ReleaseViewItemList(T_ViewItemList* list)
{
    dao::releaseList(list);
}

int ViewItemDao::SetValue(stowaccess::ResultSet* rs, T_ViewItem* r)
{
    rs->getString("Guid", r->Guid);
    rs->getString("ViewInfoGuid", r->ViewInfoGuid);
    rs->getString("DisplayName", r->DisplayName);
    rs->getInt("ItemNumber", &r->ItemNumber);
    rs->getInt("ViewItemType", &r->ViewItemType);
    return 0;
}

// ---- viewiteminfo ----

ViewItemInfoDao::ViewItemInfoDao(stowaccess::DataAccess* access, std::string dbName)
    : m_access(access), m_dbName(std::move(dbName))
{
}

int ViewItemInfoDao::InsertViewItemInfoImp(const T_ViewItemInfo& record)
{
    return InsertViewItemInfoImp(&record, 1);
}

int ViewItemInfoDao::InsertViewItemInfoImp(const T_ViewItemInfo* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    // A plain insert without numbering, unlike the three levels above.
    return dao::writeResult(m_access->Insert(
        m_dbName, dao::rowsStatement("insert into", "viewiteminfo", kContentColumns, records, count, appendContent)));
}

int ViewItemInfoDao::UpdateViewItemInfoImp(const T_ViewItemInfo& r)
{
    std::string sql = "update viewiteminfo set ";
    dao::Assignments(sql)
        .text("ViewItemGuid", r.ViewItemGuid)
        .text("CameraGuid", r.CameraGuid)
        .text("Url", r.Url)
        .text("DisplayName", r.DisplayName)
        .quoted("VideoStreamType", r.VideoStreamType);
    // The row is found by its cell, not by its own Guid, which the update neither uses nor
    // changes. The assignment of ViewItemGuid therefore writes the value that the condition has
    // just matched.
    sql += " where " + dao::term("ViewItemGuid", r.ViewItemGuid);
    return dao::writeResult(m_access->Update(m_dbName, sql));
}

int ViewItemInfoDao::DeleteViewItemInfoImp(std::string viewItemGuid)
{
    return m_access->Execute(m_dbName, "delete from viewiteminfo where " + dao::term("ViewItemGuid", viewItemGuid));
}

int ViewItemInfoDao::DeleteViewItemInfoImp(const T_ViewItemInfo* records, int count)
{
    // Takes the ViewItemGuid of each record, so contents are removed by the cell they belong to.
    return dao::deleteByKey(m_access, m_dbName, "viewiteminfo", "ViewItemGuid", records, count,
                            &T_ViewItemInfo::ViewItemGuid);
}

T_ViewItemInfo* ViewItemInfoDao::QueryViewItemInfoImp(std::string viewItemGuid)
{
    std::string sql =
        std::string("select ") + kContentColumns + " from viewiteminfo" + dao::whereIfKey("ViewItemGuid", viewItemGuid);
    // A cell without content gives null rather than an empty record, so callers must check before
    // they read it.
    return dao::querySingle<T_ViewItemInfo>(m_access, m_dbName, sql, SetValue, dao::NoRow::Null);
}

// Fetches the contents of many cells with one query: for cells a, b and c the condition has three
// terms on ViewItemGuid joined by "or". Cells without content have no row and the order is not
// fixed, so match results to cells by ViewItemGuid, never by index. Without cells the result is
// null and nothing is sent; with cells but no content it is an empty list.
T_ViewItemInfoList* ViewItemInfoDao::QueryViewItemInfoImp(const T_ViewItem* cells, int count)
{
    if (cells == nullptr || count < 1)
        return nullptr;
    std::string sql = std::string("select ") + kContentColumns + " from viewiteminfo where " +
                      dao::orTerms("ViewItemGuid", cells, count, &T_ViewItem::Guid);
    return dao::queryList<T_ViewItemInfoList, T_ViewItemInfo>(m_access, m_dbName, sql, SetValue,
                                                              dao::NoRow::EmptyList);
}

// For the record of the single query; the list of the query by cells goes to
// ReleaseViewItemInfoList instead.
void ViewItemInfoDao::ReleaseViewItemInfo(T_ViewItemInfo* record)
{
    dao::releaseRecord(record);
}

void ViewItemInfoDao::ReleaseViewItemInfoList(T_ViewItemInfoList* list)
{
    dao::releaseList(list);
}

int ViewItemInfoDao::SetValue(stowaccess::ResultSet* rs, T_ViewItemInfo* r)
{
    rs->getString("Guid", r->Guid);
    rs->getString("ViewItemGuid", r->ViewItemGuid);
    rs->getString("CameraGuid", r->CameraGuid);
    rs->getString("Url", r->Url);
    rs->getString("DisplayName", r->DisplayName);
    rs->getInt("VideoStreamType", &r->VideoStreamType);
    return 0;
}

}  // namespace stowbase
