/*
 * Builds the statements for maps and their items from record arrays. Small function objects choose
 * the records, row functions write the values, and the dao helpers combine the two. Deletes and
 * queries are built from OR-joined key terms, and without a term nothing is sent. Queries fill
 * records through the two static readers, and each kind of list has its own release call. Map and
 * item statements are sent separately, so a caller that removes a map also has to call the item
 * delete.
 */
#include "EMapDao.h"

#include "DaoSupport.h"
#include "SqlText.h"

#include <ctime>
#include <utility>

namespace stowbase {

namespace {

const int kNew = 0;
const int kChanged = 1;
const int kDeleted = 2;

const char* const kMapColumns =
    "MapGuid, UserGuid, ParentMapGuid, MapType, MapName, Gis_CenterCityName, Gis_Pos_X, Gis_Pos_Y, Gis_Zoom, "
    "Customize_Image_Path, Customize_Image_Size, Customize_Image_Type, LastTime";
const char* const kItemColumns =
    "Guid, MapInfoGuid, MapItemGuid, MapItemType, DisplayName, Discription, MapItemPos_X, MapItemPos_Y";

// Picks records by EditState alone, for the inserts and replaces, which write a row whether or not
// its key is filled.
struct InState {
    int state;
    template <class Record>
    bool operator()(const Record& r) const
    {
        return r.EditState == state;
    }
};

// In the state and holding a key: the records that give a delete term.
template <class Record>
struct KeyedInState {
    int state;
    std::string Record::*key;
    bool operator()(const Record& r) const { return r.EditState == state && !(r.*key).empty(); }
};

// Whole seconds since 1970, once per call, as an unsigned 32-bit number.
unsigned int now()
{
    return static_cast<unsigned int>(std::time(nullptr));
}

// The returned function keeps its own copy of lastTime, so it stays valid after mapRow has
// returned, and every row of one batch carries the same stamp.
auto mapRow(unsigned int lastTime)
{
    return [lastTime](std::string& sql, const T_EMapInfo& m) {
        dao::Values(sql)
            .text(m.MapGuid)
            .text(m.UserGuid)
            .text(m.ParentMapGuid)
            .number(m.MapType)
            .text(m.MapName)
            .text(m.Gis_CenterCityName)
            .text(m.Gis_Pos_X)
            .text(m.Gis_Pos_Y)
            .number(m.Gis_Zoom)
            .text(m.Customize_Image_Path)
            .number(m.Customize_Image_Size)
            .number(m.Customize_Image_Type)
            .number(lastTime);
    };
}

void itemRow(std::string& sql, const T_EMapItemInfo& i)
{
    // Values go by position and must follow the order of kItemColumns.
    dao::Values(sql)
        .text(i.Guid)
        .text(i.MapInfoGuid)
        .text(i.MapItemGuid)
        .number(i.MapItemType)
        .text(i.DisplayName)
        .text(i.Discription)
        .text(i.MapItemPos_X)
        .text(i.MapItemPos_Y);
}

// One DELETE of the OR-joined terms; -1 and nothing sent without a term.
int deleteTerms(stowaccess::DataAccess* access, const std::string& db, const char* table, const std::string& terms)
{
    // Without this guard the text would end in a bare where, which the server rejects.
    if (terms.empty())
        return -1;
    return access->Execute(db, std::string("delete from ") + table + " where " + terms);
}

}  // namespace

CEMapDao::CEMapDao(stowaccess::DataAccess* access, std::string dbName) : m_access(access), m_dbName(std::move(dbName)) {}

int CEMapDao::InsertEMapInfoImp(const T_EMapInfo* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    // now() is evaluated before insertNumbered starts, so a wait inside it does not move the
    // stamp. The 0 is the answer when no record is in state 0; the item calls pass -1 there.
    return dao::insertNumbered(m_access, m_dbName, "mapinfo", kMapColumns, records, count, mapRow(now()), 0,
                               InState{kNew});
}

int CEMapDao::UpdateEMapInfoImp(const T_EMapInfo* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    return dao::replaceNumbered(m_access, m_dbName, "mapinfo", kMapColumns, {"MapGuid"}, records, count, mapRow(now()),
                                0, InState{kChanged});
}

int CEMapDao::DeleteEMapInfoImp(const T_EMapInfo* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    // A record marked deleted but with an empty MapGuid adds no term; if no term is left,
    // deleteTerms answers -1.
    KeyedInState<T_EMapInfo> deleted{kDeleted, &T_EMapInfo::MapGuid};
    return deleteTerms(m_access, m_dbName, "mapinfo",
                       dao::orTerms("MapGuid", records, count, &T_EMapInfo::MapGuid, deleted));
}

T_EMapInfoList* CEMapDao::QueryEMapInfoImp(const T_EMapInfo* records, int count, bool)
{
    if (records == nullptr || count < 1)
        return nullptr;
    std::string terms;
    // Three records, one with user u1 and map m1, one with map m2 only and one with neither, give
    // two terms: UserGuid u1 or MapGuid m2. The user key wins, so m1 is not asked for by itself.
    for (int i = 0; i < count; ++i) {
        const T_EMapInfo& m = records[i];
        if (m.UserGuid.empty() && m.MapGuid.empty())
            continue;
        // terms is empty only until the first term is added, so skipped records at the start leave
        // no leading or.
        terms += terms.empty() ? "" : " or ";
        terms += m.UserGuid.empty() ? dao::term("MapGuid", m.MapGuid) : dao::term("UserGuid", m.UserGuid);
    }
    if (terms.empty())
        return nullptr;
    // Id is named for the sort; SetMapInfoValue does not read it.
    std::string sql = std::string("select ") + kMapColumns + ", Id from mapinfo where " + terms + " order by Id";
    return dao::queryList<T_EMapInfoList, T_EMapInfo>(m_access, m_dbName, sql, SetMapInfoValue, dao::NoRow::EmptyList);
}

void CEMapDao::ReleaseEMapInfo(T_EMapInfoList* list)
{
    dao::releaseList(list);
}

int CEMapDao::InsertEMapItemInfoImp(const T_EMapItemInfo* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    return dao::insertNumbered(m_access, m_dbName, "mapitemparam", kItemColumns, records, count, itemRow, -1,
                               InState{kNew});
}

int CEMapDao::UpdateEMapItemInfoImp(const T_EMapItemInfo* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    return dao::replaceNumbered(m_access, m_dbName, "mapitemparam", kItemColumns, {"Guid"}, records, count, itemRow,
                                -1, InState{kChanged});
}

int CEMapDao::DeleteEMapItemInfoImp(const T_EMapInfo* maps, int count)
{
    if (maps == nullptr || count < 1)
        return -1;
    // Works on map records, not items: a map's MapGuid is matched with the MapInfoGuid of its
    // items. The same array can also go to DeleteEMapInfoImp, which removes the maps themselves.
    KeyedInState<T_EMapInfo> deleted{kDeleted, &T_EMapInfo::MapGuid};
    return deleteTerms(m_access, m_dbName, "mapitemparam",
                       dao::orTerms("MapInfoGuid", maps, count, &T_EMapInfo::MapGuid, deleted));
}

int CEMapDao::DeleteEMapItemInfoImp(const T_EMapItemInfo* records, int count)
{
    if (records == nullptr || count < 1)
        return -1;
    // Here the item's own Guid and EditState decide, so single items can go while their map stays.
    KeyedInState<T_EMapItemInfo> deleted{kDeleted, &T_EMapItemInfo::Guid};
    return deleteTerms(m_access, m_dbName, "mapitemparam",
                       dao::orTerms("Guid", records, count, &T_EMapItemInfo::Guid, deleted));
}

T_EMapItemInfoList* CEMapDao::QueryEMapItemInfoImp(const T_EMapInfo* maps, int count)
{
    if (maps == nullptr || count < 1)
        return nullptr;
    // Maps without a key are filtered out, since an empty MapGuid would ask for items that belong
    // to no map.
    std::string terms =
        dao::orTerms("MapInfoGuid", maps, count, &T_EMapInfo::MapGuid, [](const T_EMapInfo& m) { return !m.MapGuid.empty(); });
    if (terms.empty())
        return nullptr;
    // There is no order by, so the items come in whatever order the server gives.
    std::string sql = std::string("select ") + kItemColumns + " from mapitemparam where " + terms;
    return dao::queryList<T_EMapItemInfoList, T_EMapItemInfo>(m_access, m_dbName, sql, SetMapItemValue,
                                                              dao::NoRow::EmptyList);
}

void CEMapDao::ReleaseEMapItemInfoListImp(T_EMapItemInfoList* list)
{
    dao::releaseList(list);
}

int CEMapDao::SetMapInfoValue(stowaccess::ResultSet* rs, T_EMapInfo* m)
{
    rs->getString("MapGuid", m->MapGuid);
    rs->getString("UserGuid", m->UserGuid);
    rs->getString("ParentMapGuid", m->ParentMapGuid);
    rs->getInt("MapType", &m->MapType);
    rs->getString("MapName", m->MapName);
    rs->getString("Gis_CenterCityName", m->Gis_CenterCityName);
    rs->getString("Gis_Pos_X", m->Gis_Pos_X);
    rs->getString("Gis_Pos_Y", m->Gis_Pos_Y);
    rs->getInt("Gis_Zoom", &m->Gis_Zoom);
    rs->getString("Customize_Image_Path", m->Customize_Image_Path);
    rs->getInt("Customize_Image_Size", &m->Customize_Image_Size);
    rs->getInt("Customize_Image_Type", &m->Customize_Image_Type);
    // mapRow writes this as unsigned 32-bit seconds; it is read back through the 64-bit getter.
    m->LastTime = rs->getUInt64("LastTime");
    return 0;
}

int CEMapDao::SetMapItemValue(stowaccess::ResultSet* rs, T_EMapItemInfo* i)
{
    rs->getString("Guid", i->Guid);
    rs->getString("MapInfoGuid", i->MapInfoGuid);
    rs->getString("MapItemGuid", i->MapItemGuid);
    rs->getInt("MapItemType", &i->MapItemType);
    rs->getString("DisplayName", i->DisplayName);
    rs->getString("Discription", i->Discription);
    rs->getString("MapItemPos_X", i->MapItemPos_X);
    rs->getString("MapItemPos_Y", i->MapItemPos_Y);
    return 0;
}

}  // namespace stowbase
