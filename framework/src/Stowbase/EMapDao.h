// Table object of the electronic maps (mapinfo) and the items placed on them
// (mapitemparam). The batch calls take one array of records marked with
// their EditState and each picks the records of its own state: the inserts
// 0, the replaces 1, the deletes 2, so one array can be handed to all of
// them. Queries that succeed without a row give a list of count 0.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <string>

namespace stowbase {

class CEMapDao {
public:
    CEMapDao(stowaccess::DataAccess* access, std::string dbName);

    // Maps: LastTime is the time of the call, taken once, not the records'.
    // Nothing of the state: the insert and the replace give 0, the delete -1.
    int InsertEMapInfoImp(const T_EMapInfo* records, int count);
    int UpdateEMapInfoImp(const T_EMapInfo* records, int count);
    int DeleteEMapInfoImp(const T_EMapInfo* records, int count);
    // Per record its user's maps, or without a user key the map itself; the
    // flag changes nothing. Null and nothing sent when no record gives a key.
    T_EMapInfoList* QueryEMapInfoImp(const T_EMapInfo* records, int count, bool flag);
    void ReleaseEMapInfo(T_EMapInfoList* list);

    // Items: nothing of the state gives -1 for every call.
    int InsertEMapItemInfoImp(const T_EMapItemInfo* records, int count);
    int UpdateEMapItemInfoImp(const T_EMapItemInfo* records, int count);
    // Every item of each map in state 2.
    int DeleteEMapItemInfoImp(const T_EMapInfo* maps, int count);
    int DeleteEMapItemInfoImp(const T_EMapItemInfo* records, int count);
    // The items of the given maps, whatever their state.
    T_EMapItemInfoList* QueryEMapItemInfoImp(const T_EMapInfo* maps, int count);
    void ReleaseEMapItemInfoListImp(T_EMapItemInfoList* list);

    static int SetMapInfoValue(stowaccess::ResultSet* rs, T_EMapInfo* record);
    static int SetMapItemValue(stowaccess::ResultSet* rs, T_EMapItemInfo* record);

private:
    stowaccess::DataAccess* m_access;
    std::string m_dbName;
};

}  // namespace stowbase
