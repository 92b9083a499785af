// Table objects of the view layout chain: view groups (viewgroupinfo), their
// groups (groupinfo), the views of a group (viewinfo), the cells of a view
// (viewitem) and the content of a cell (viewiteminfo). Each issues
// statements on its own table only: deleting a parent touches no child.
// Queries that succeed without a row give a list of count 0.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class ViewGroupInfoDao {
public:
    ViewGroupInfoDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertViewGroupInfoImp(const T_ViewGroupInfo& record);
    int InsertViewGroupInfoImp(const T_ViewGroupInfo* records, int count);
    int UpdateViewGroupInfoImp(const T_ViewGroupInfo& record);
    // By every non-empty key (AND); -1 and nothing sent when both are empty.
    int DeleteViewGroupInfoImp(std::string guid, std::string userGuid);
    // By every non-empty key (AND), with the rows of type 1 added when
    // includeType1; every row without a key. Ordered by ViewGroupType.
    T_ViewGroupInfoList* QueryViewGroupInfoImp(std::string guid, std::string userGuid, bool includeType1);
    void ReleaseViewGroupInfoList(T_ViewGroupInfoList* list);
    static int SetValue(stowaccess::ResultSet* rs, T_ViewGroupInfo* record);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

class GroupInfoDao {
public:
    GroupInfoDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertGroupInfoImp(const T_GroupInfo& record);
    int InsertGroupInfoImp(const T_GroupInfo* records, int count);
    int UpdateGroupInfoImp(const T_GroupInfo& record);
    // Every group of the view group; -1 and nothing sent for an empty key.
    int DeleteGroupInfoImp(std::string viewGroupGuid);
    // Every group of each record's view group.
    int DeleteGroupInfoImp(const T_GroupInfo* records, int count);
    // The groups of the view group (every group for an empty key), by Id.
    T_GroupInfoList* QueryGroupInfoImp(std::string viewGroupGuid);
    void ReleaseGroupInfoList(T_GroupInfoList* list);
    static int SetValue(stowaccess::ResultSet* rs, T_GroupInfo* record);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

class ViewInfoDao {
public:
    ViewInfoDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertViewInfoImp(const T_ViewInfo& record);
    int InsertViewInfoImp(const T_ViewInfo* records, int count);
    int UpdateViewInfoImp(const T_ViewInfo& record);
    // Every view of the group; -1 and nothing sent for an empty key.
    int DeleteViewInfoImp(std::string groupGuid);
    // Every view of each record's group.
    int DeleteViewInfoImp(const T_ViewInfo* records, int count);
    // The views of the group (every view for an empty key), by Id.
    T_ViewInfoList* QueryViewInfoImp(std::string groupGuid);
    void ReleaseViewInfoList(T_ViewInfoList* list);
    static int SetValue(stowaccess::ResultSet* rs, T_ViewInfo* record);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

class ViewItemDao {
public:
    ViewItemDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertViewItemImp(const T_ViewItem& record);
    int InsertViewItemImp(const T_ViewItem* records, int count);
    int UpdateViewItemImp(const T_ViewItem& record);
    // Every cell of the view; -1 and nothing sent for an empty key.
    int DeleteViewItemImp(std::string viewGuid);
    // Every cell of each record's view.
    int DeleteViewItemImp(const T_ViewItem* records, int count);
    // The cells of the view (every cell for an empty key), by Id.
    T_ViewItemList* QueryViewItemImp(std::string viewGuid);
    void ReleaseViewItemList(T_ViewItemList* list);
    static int SetValue(stowaccess::ResultSet* rs, T_ViewItem* record);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

class ViewItemInfoDao {
public:
    ViewItemInfoDao(stowaccess::DataAccess* access, std::string dbName);

    int InsertViewItemInfoImp(const T_ViewItemInfo& record);
    int InsertViewItemInfoImp(const T_ViewItemInfo* records, int count);
    // Keyed by the cell (ViewItemGuid); Guid is never changed.
    int UpdateViewItemInfoImp(const T_ViewItemInfo& record);
    // The contents of the cell; an empty key takes the contents of no cell.
    int DeleteViewItemInfoImp(std::string viewItemGuid);
    int DeleteViewItemInfoImp(const T_ViewItemInfo* records, int count);
    // The first content of the cell (of the table for an empty key) as one
    // new record; null when the query fails or finds no row.
    T_ViewItemInfo* QueryViewItemInfoImp(std::string viewItemGuid);
    // The contents of the given cells; null and nothing sent without cells.
    T_ViewItemInfoList* QueryViewItemInfoImp(const T_ViewItem* cells, int count);
    void ReleaseViewItemInfo(T_ViewItemInfo* record);
    void ReleaseViewItemInfoList(T_ViewItemInfoList* list);
    static int SetValue(stowaccess::ResultSet* rs, T_ViewItemInfo* record);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
