/*
 * Stores and reads the client's view groups and electronic maps. A view group travels as a flat
 * set of lists (groups, views, items, carousels) whose entries name their parent by GUID; flatten
 * makes that form from a tree, writeViewGroup replaces the stored contents with it and
 * readViewGroup builds it again from the rows. Maps and their items are saved by an edit state on
 * each row, which writeEMaps corrects before it writes. The small conversion functions between
 * record and row carry both directions, and everything goes through the shared database object,
 * fetched anew in each call.
 */
#include "LayoutStore.h"

#include <Stowbase.h>
#include <qd/QdEnums.h>

#include <algorithm>

namespace sharedata {

// Walks the tree once and copies each record into the list of its level. The copies still hold the
// child pointers of the tree, but the row conversions read only a record's own fields, so the
// links that count are the GUIDs set here.
CClientViewGroup LayoutStore::flatten(const __tagQdViewGroup& tree)
{
    CClientViewGroup flat;
    flat.info = tree.info;
    const __tagQdViewGroupData& data = tree.data;
    // At each level a null array ends the loop before it starts, even when the count beside it is
    // not 0.
    for (int g = 0; data.groups != nullptr && g < data.count; ++g) {
        const QD_GROUP_RECORD& group = data.groups[g];
        flat.groups.push_back(group);
        for (int v = 0; group.views != nullptr && v < group.viewCount; ++v) {
            const QD_VIEW_RECORD& view = group.views[v];
            flat.views.push_back(view);
            // The parent GUID is taken from the position in the tree and overwrites what the view
            // itself carried, so a view moved to another group is stored under the new one. Items
            // and carousels are treated alike.
            qd::writeText(flat.views.back().groupGuid, qd::readText(group.guid));
            for (int i = 0; view.items != nullptr && i < view.itemCount; ++i) {
                const QD_VIEW_ITEM_RECORD& item = view.items[i];
                flat.items.push_back(item);
                qd::writeText(flat.items.back().viewGuid, qd::readText(view.guid));
                for (int c = 0; item.carouselItems != nullptr && c < item.carouselCount; ++c) {
                    flat.carousels.push_back(item.carouselItems[c]);
                    // A carousel entry hangs on the content of its cell and not on the cell, hence
                    // contentGuid here; readViewGroup and deleteContents look carousels up by the
                    // same GUID.
                    qd::writeText(flat.carousels.back().ItemInfoGuid, qd::readText(item.contentGuid));
                }
            }
        }
    }
    // Only the link to the view group is set. A group's own parentGroupGuid stays as given, which
    // is how nested groups survive in a flat list.
    for (auto& group : flat.groups)
        qd::writeText(group.viewGroupGuid, qd::readText(flat.info.guid));
    return flat;
}

namespace {

using stowbase::Stowbase;

// The functions ending in Row turn a client record into a table row, those ending in Record do the
// reverse. A new field needs both, or it is lost on the way through the database.
stowbase::T_ViewGroupInfo viewGroupRow(const __tagQdViewGroupInfo& v)
{
    stowbase::T_ViewGroupInfo row;
    row.Guid = qd::readText(v.guid);
    row.UserGuid = qd::readText(v.userGuid);
    row.ReadOnly = v.readOnly;
    row.Name = qd::readText(v.name);
    row.ViewGroupType = v.viewGroupType;
    // The time is signed in the record and unsigned in the row; viewGroupRecord casts it back, so
    // the value survives the round trip.
    row.LastModifiedTime = static_cast<unsigned int>(v.lastModifiedTime);
    row.LastModifiedUser = qd::readText(v.lastModifiedUser);
    return row;
}

stowbase::T_GroupInfo groupRow(const QD_GROUP_RECORD& g)
{
    stowbase::T_GroupInfo row;
    row.GroupGuid = qd::readText(g.guid);
    row.ViewGroupInfoGuid = qd::readText(g.viewGroupGuid);
    row.DisplayName = qd::readText(g.name);
    row.ParentGroupGuid = qd::readText(g.parentGroupGuid);
    return row;
}

stowbase::T_ViewInfo viewRow(const QD_VIEW_RECORD& v)
{
    stowbase::T_ViewInfo row;
    row.ViewGuid = qd::readText(v.guid);
    row.GroupGuid = qd::readText(v.groupGuid);
    row.DisplayName = qd::readText(v.name);
    row.ViewLayoutType = v.layoutType;
    row.ViewScaleType = v.aspect;
    row.ShowTime = v.carouselTime;
    row.EnableCarousel = v.carouselFlag;
    return row;
}

// One item record is stored as two rows: this one for the cell's place in the view, and the one
// from contentRow for what the cell shows.
stowbase::T_ViewItem cellRow(const QD_VIEW_ITEM_RECORD& i)
{
    stowbase::T_ViewItem row;
    row.Guid = qd::readText(i.guid);
    row.ViewInfoGuid = qd::readText(i.viewGuid);
    row.DisplayName = qd::readText(i.itemDisplayName);
    row.ItemNumber = i.itemNumber;
    row.ViewItemType = i.itemKind;
    return row;
}

stowbase::T_ViewItemInfo contentRow(const QD_VIEW_ITEM_RECORD& i)
{
    stowbase::T_ViewItemInfo row;
    row.Guid = qd::readText(i.contentGuid);
    // Ties the content to its cell: the cell's GUID becomes the content's parent, while the
    // content has a GUID of its own.
    row.ViewItemGuid = qd::readText(i.guid);
    row.CameraGuid = qd::readText(i.channelGuid);
    row.Url = qd::readText(i.itemText);
    row.DisplayName = qd::readText(i.itemDisplayName);
    row.VideoStreamType = i.streamType;
    return row;
}

stowbase::T_CarouselInfo carouselRow(const __tagQdCarouselItem& c)
{
    stowbase::T_CarouselInfo row;
    row.Guid = qd::readText(c.Guid);
    row.ItemInfoGuid = qd::readText(c.ItemInfoGuid);
    row.ChannelGuid = qd::readText(c.ChannelGuid);
    row.ShowTime = c.ShowTime;
    row.nIndex = c.nIndex;
    row.DisplayName = qd::readText(c.DisplayName);
    row.VideoStreamType = c.VideoStreamType;
    return row;
}

stowbase::T_EMapInfo mapRow(const __tagQdEMapInfo& m)
{
    stowbase::T_EMapInfo row;
    row.MapGuid = qd::readText(m.mapGuid);
    row.UserGuid = qd::readText(m.userGuid);
    row.ParentMapGuid = qd::readText(m.parentMapGuid);
    row.MapType = m.mapType;
    row.MapName = qd::readText(m.mapName);
    row.Gis_CenterCityName = qd::readText(m.cityName);
    row.Gis_Pos_X = qd::readText(m.posX);
    row.Gis_Pos_Y = qd::readText(m.posY);
    row.Gis_Zoom = m.zoom;
    row.Customize_Image_Path = qd::readText(m.imagePath);
    row.Customize_Image_Size = m.imageSize;
    row.Customize_Image_Type = m.imageType;
    // Not a property of the map but the instruction for writeEMaps: 0 new, 1 changed, 2 deleted.
    row.EditState = m.editState;
    return row;
}

// Leaves editState at the zero from zeroFill. A map read and saved again unchanged thus arrives as
// new, and writeEMaps turns it into a change because it finds it stored.
__tagQdEMapInfo mapRecord(const stowbase::T_EMapInfo& row)
{
    __tagQdEMapInfo m;
    qd::zeroFill(m);
    qd::writeText(m.mapGuid, row.MapGuid);
    qd::writeText(m.userGuid, row.UserGuid);
    qd::writeText(m.parentMapGuid, row.ParentMapGuid);
    m.mapType = static_cast<__enumQdEMapType>(row.MapType);
    qd::writeText(m.mapName, row.MapName);
    qd::writeText(m.cityName, row.Gis_CenterCityName);
    qd::writeText(m.posX, row.Gis_Pos_X);
    qd::writeText(m.posY, row.Gis_Pos_Y);
    m.zoom = row.Gis_Zoom;
    qd::writeText(m.imagePath, row.Customize_Image_Path);
    m.imageSize = row.Customize_Image_Size;
    m.imageType = row.Customize_Image_Type;
    return m;
}

stowbase::T_EMapItemInfo itemRow(const __tagQdEMapItemParam& i)
{
    stowbase::T_EMapItemInfo row;
    row.Guid = qd::readText(i.itemGuid);
    row.MapInfoGuid = qd::readText(i.mapGuid);
    row.MapItemGuid = qd::readText(i.refGuid);
    row.MapItemType = i.itemType;
    row.DisplayName = qd::readText(i.displayName);
    row.Discription = qd::readText(i.description);
    row.MapItemPos_X = qd::readText(i.posX);
    row.MapItemPos_Y = qd::readText(i.posY);
    row.EditState = i.editState;
    return row;
}

// As with maps, the edit state is not filled from the row and stays 0.
__tagQdEMapItemParam itemRecord(const stowbase::T_EMapItemInfo& row)
{
    __tagQdEMapItemParam i;
    qd::zeroFill(i);
    qd::writeText(i.itemGuid, row.Guid);
    qd::writeText(i.mapGuid, row.MapInfoGuid);
    qd::writeText(i.refGuid, row.MapItemGuid);
    i.itemType = static_cast<__enumQdEMapItemType>(row.MapItemType);
    qd::writeText(i.displayName, row.DisplayName);
    qd::writeText(i.description, row.Discription);
    qd::writeText(i.posX, row.MapItemPos_X);
    qd::writeText(i.posY, row.MapItemPos_Y);
    return i;
}

__tagQdViewGroupInfo viewGroupRecord(const stowbase::T_ViewGroupInfo& row)
{
    // Cleared first, so fields that have no column reach the caller as zero and not as leftover
    // memory; the other Record functions do the same.
    __tagQdViewGroupInfo v;
    qd::zeroFill(v);
    qd::writeText(v.guid, row.Guid);
    qd::writeText(v.userGuid, row.UserGuid);
    v.readOnly = static_cast<uint8_t>(row.ReadOnly);
    qd::writeText(v.name, row.Name);
    v.viewGroupType = row.ViewGroupType;
    v.lastModifiedTime = static_cast<int32_t>(row.LastModifiedTime);
    qd::writeText(v.lastModifiedUser, row.LastModifiedUser);
    return v;
}

QD_GROUP_RECORD groupRecord(const stowbase::T_GroupInfo& row)
{
    QD_GROUP_RECORD g;
    qd::zeroFill(g);
    qd::writeText(g.guid, row.GroupGuid);
    qd::writeText(g.viewGroupGuid, row.ViewGroupInfoGuid);
    qd::writeText(g.name, row.DisplayName);
    qd::writeText(g.parentGroupGuid, row.ParentGroupGuid);
    return g;
}

QD_VIEW_RECORD viewRecord(const stowbase::T_ViewInfo& row)
{
    QD_VIEW_RECORD v;
    qd::zeroFill(v);
    qd::writeText(v.guid, row.ViewGuid);
    qd::writeText(v.groupGuid, row.GroupGuid);
    qd::writeText(v.name, row.DisplayName);
    v.layoutType = static_cast<__enumQdViewLayoutType>(row.ViewLayoutType);
    v.aspect = static_cast<__enumQdViewLayoutTypeProperty>(row.ViewScaleType);
    v.carouselTime = row.ShowTime;
    v.carouselFlag = row.EnableCarousel;
    return v;
}

// Puts the two rows of contentRow and cellRow back into one record. The display name comes from
// the cell row, and without a content row the channel, text and stream type stay zero.
QD_VIEW_ITEM_RECORD cellRecord(const stowbase::T_ViewItem& cell, const stowbase::T_ViewItemInfo* content)
{
    QD_VIEW_ITEM_RECORD i;
    qd::zeroFill(i);
    qd::writeText(i.guid, cell.Guid);
    qd::writeText(i.viewGuid, cell.ViewInfoGuid);
    qd::writeText(i.itemDisplayName, cell.DisplayName);
    i.itemNumber = cell.ItemNumber;
    i.itemKind = cell.ViewItemType;
    qd::writeText(i.contentItemGuid, cell.Guid);
    if (content != nullptr) {
        qd::writeText(i.contentGuid, content->Guid);
        qd::writeText(i.channelGuid, content->CameraGuid);
        qd::writeText(i.itemText, content->Url);
        i.streamType = static_cast<__enumQdStreamType>(content->VideoStreamType);
    }
    return i;
}

__tagQdCarouselItem carouselRecord(const stowbase::T_CarouselInfo& row)
{
    __tagQdCarouselItem c;
    qd::zeroFill(c);
    qd::writeText(c.Guid, row.Guid);
    qd::writeText(c.ItemInfoGuid, row.ItemInfoGuid);
    qd::writeText(c.ChannelGuid, row.ChannelGuid);
    c.ShowTime = row.ShowTime;
    c.nIndex = row.nIndex;
    qd::writeText(c.DisplayName, row.DisplayName);
    c.VideoStreamType = row.VideoStreamType;
    return c;
}

// Reduces a database answer to 0 or -1, so that a positive row count does not look like an error
// to callers testing for 0.
int failed(int result)
{
    return result < 0 ? -1 : 0;
}

// Everything below the view group row: carousels, cell contents, cells,
// views and groups, deepest first.
void deleteContents(Stowbase* db, const std::string& viewGroup)
{
    // The rows must go from the bottom up, because each level is found only through the GUIDs of
    // the level above; with the groups deleted first, their views and cells could no longer be
    // reached.
    stowbase::T_GroupInfoList* groups = db->QueryGroupInfo(viewGroup);
    for (int g = 0; groups != nullptr && g < groups->count; ++g) {
        stowbase::T_ViewInfoList* views = db->QueryViewInfo(groups->items[g].GroupGuid);
        for (int v = 0; views != nullptr && v < views->count; ++v) {
            stowbase::T_ViewItemList* cells = db->QueryViewItem(views->items[v].ViewGuid);
            // The content query takes an array of cells, so a view without cells skips it and goes
            // straight to the deletes by view.
            if (cells != nullptr && cells->count > 0) {
                stowbase::T_ViewItemInfoList* contents = db->QueryViewItemInfo(cells->items, cells->count);
                for (int c = 0; contents != nullptr && c < contents->count; ++c)
                    db->DeleteCarousel(contents->items[c].Guid);
                db->ReleaseViewItemInfoList(contents);
                // Each delete is keyed by the parent: contents by cell, cells by view, views by
                // group, groups by view group. One group with two views of four cells each makes
                // eight content deletes, two for cells, one for views and one for groups.
                for (int c = 0; c < cells->count; ++c)
                    db->DeleteViewItemInfo(cells->items[c].Guid);
            }
            db->ReleaseViewItemList(cells);
            db->DeleteViewItem(views->items[v].ViewGuid);
        }
        db->ReleaseViewInfoList(views);
        db->DeleteViewInfo(groups->items[g].GroupGuid);
    }
    db->ReleaseGroupInfoList(groups);
    db->DeleteGroupInfo(viewGroup);
}

// Row cannot be deduced from the arguments and is named at the call; the order of the records is
// kept.
template <typename Row, typename Record, typename Convert>
std::vector<Row> rows(const std::vector<Record>& records, Convert convert)
{
    std::vector<Row> out;
    for (const Record& record : records)
        out.push_back(convert(record));
    return out;
}

} // namespace

// Replaces a view group as a whole. The old contents are removed and the given ones inserted, so a
// view missing from the argument is gone afterwards, and no comparison between old and new is
// needed.
int LayoutStore::writeViewGroup(const CClientViewGroup& viewGroup)
{
    Stowbase* db = Stowbase::GetStowbaseObject();
    std::string guid = qd::readText(viewGroup.info.guid);
    if (db == nullptr || guid.empty())
        return -1;
    deleteContents(db, guid);
    stowbase::T_ViewGroupInfo info = viewGroupRow(viewGroup.info);
    stowbase::T_ViewGroupInfoList* held = db->QueryViewGroupInfo(guid, "", false);
    // Noted before the list is released. The group's own row outlives deleteContents, so a second
    // save finds it and must update instead of inserting.
    bool exists = held != nullptr && held->count > 0;
    db->ReleaseViewGroupInfoList(held);
    int result = failed(exists ? db->UpdateViewGroupInfo(info) : db->InsertViewGroupInfo(info));
    auto groups = rows<stowbase::T_GroupInfo>(viewGroup.groups, groupRow);
    auto views = rows<stowbase::T_ViewInfo>(viewGroup.views, viewRow);
    // Cells and contents come from the same items, so both lists have the same length and order.
    auto cells = rows<stowbase::T_ViewItem>(viewGroup.items, cellRow);
    auto contents = rows<stowbase::T_ViewItemInfo>(viewGroup.items, contentRow);
    auto carousels = rows<stowbase::T_CarouselInfo>(viewGroup.carousels, carouselRow);
    // Parents go in before their children, and each step runs only while the result is still 0: if
    // the views fail, no cells, contents or carousels are written. Empty lists are skipped and do
    // not count as a failure.
    if (result == 0 && !groups.empty())
        result = failed(db->InsertGroupInfo(groups.data(), static_cast<int>(groups.size())));
    if (result == 0 && !views.empty())
        result = failed(db->InsertViewInfo(views.data(), static_cast<int>(views.size())));
    if (result == 0 && !cells.empty())
        result = failed(db->InsertViewItem(cells.data(), static_cast<int>(cells.size())));
    if (result == 0 && !contents.empty())
        result = failed(db->InsertViewItemInfo(contents.data(), static_cast<int>(contents.size())));
    if (result == 0 && !carousels.empty())
        result = failed(db->InsertCarousel(carousels.data(), static_cast<int>(carousels.size())));
    return result;
}

int LayoutStore::deleteViewGroup(const std::string& guid)
{
    Stowbase* db = Stowbase::GetStowbaseObject();
    if (db == nullptr || guid.empty())
        return -1;
    // The contents go before the group's own row, and the answer is that of the last delete.
    deleteContents(db, guid);
    return failed(db->DeleteViewGroupInfo(guid, ""));
}

// A GUID in the key decides alone. Without one the key means all private view groups of its user,
// and with neither the call is refused.
int LayoutStore::deleteViewGroupByKey(const __tagQdViewGroupInfo& key)
{
    std::string guid = qd::readText(key.guid);
    if (!guid.empty())
        return deleteViewGroup(guid);
    Stowbase* db = Stowbase::GetStowbaseObject();
    std::string owner = qd::readText(key.userGuid);
    if (db == nullptr || owner.empty())
        return -1;
    stowbase::T_ViewGroupInfoList* held = db->QueryViewGroupInfo("", owner, false);
    if (held == nullptr)
        return -1;
    // Shared view groups are everybody's, whoever made them.
    int result = 0;
    // Goes on after a failure and remembers it. Of an owner's three view groups with one shared,
    // two are deleted, and the answer is -1 if either delete failed.
    for (int i = 0; i < held->count; ++i) {
        if (held->items[i].ViewGroupType == QD_VIEW_GROUP_PRIVATE)
            result = deleteViewGroup(held->items[i].Guid) < 0 ? -1 : result;
    }
    db->ReleaseViewGroupInfoList(held);
    return result;
}

// Saves maps and items together in three stages: convert to rows, correct the edit states against
// what is stored and what is being deleted, then call the database once for each state that
// occurs. A failed call does not stop the later ones, but the answer is then -1.
int LayoutStore::writeEMaps(const __tagQdEMapInfo* maps, int mapCount, const __tagQdEMapItemParam* items, int itemCount)
{
    Stowbase* db = Stowbase::GetStowbaseObject();
    if (db == nullptr || (maps == nullptr && mapCount > 0) || (items == nullptr && itemCount > 0))
        return -1;
    std::vector<stowbase::T_EMapInfo> mapRows;
    for (int i = 0; i < mapCount; ++i)
        mapRows.push_back(mapRow(maps[i]));
    std::vector<stowbase::T_EMapItemInfo> itemRows;
    for (int i = 0; i < itemCount; ++i)
        itemRows.push_back(itemRow(items[i]));
    // A new map or item that is stored already is written as a change.
    for (auto& row : mapRows) {
        // Only rows marked as new are looked up; changes and deletes keep the state the caller
        // gave them.
        if (row.EditState != 0)
            continue;
        stowbase::T_EMapInfo key;
        key.MapGuid = row.MapGuid;
        stowbase::T_EMapInfoList* held = db->QueryEMapInfo(&key, 1, false);
        if (held != nullptr && held->count > 0)
            row.EditState = 1;
        db->ReleaseEMapInfoList(held);
    }
    if (!itemRows.empty()) {
        // Items are looked up through their maps, so the query gets one map key for each item, and
        // a map with two items is named twice.
        std::vector<stowbase::T_EMapInfo> owners;
        for (const auto& row : itemRows) {
            stowbase::T_EMapInfo owner;
            owner.MapGuid = row.MapInfoGuid;
            owners.push_back(owner);
        }
        stowbase::T_EMapItemInfoList* held = db->QueryEMapItemInfo(owners.data(), static_cast<int>(owners.size()));
        for (auto& row : itemRows) {
            // An item counts as stored when its own GUID is among the items found. If the query
            // gave no list, the states stay as they came.
            for (int i = 0; row.EditState == 0 && held != nullptr && i < held->count; ++i) {
                if (held->items[i].Guid == row.Guid)
                    row.EditState = 1;
            }
        }
        db->ReleaseEMapItemInfoList(held);
    }
    // The items of a map deleted in this save go with it, whatever their
    // own state says.
    for (auto& item : itemRows) {
        // -1 matches none of the states tested below, so the item causes no call by itself. A new
        // item on a map deleted in the same save would otherwise be inserted after its map had
        // gone. This has to happen before the first test of the item states.
        for (const auto& map : mapRows) {
            if (map.EditState == 2 && map.MapGuid == item.MapInfoGuid)
                item.EditState = -1;
        }
    }
    // Tells whether a call is needed at all. The calls below get the whole array with the edit
    // state in each row, not just the rows of their own state.
    auto has = [](const auto& list, int state) {
        return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.EditState == state; });
    };
    int result = 0;
    int maps0 = static_cast<int>(mapRows.size());
    int items0 = static_cast<int>(itemRows.size());
    // failed gives 0 or -1, and -1 has all bits set, so once one call has failed the combined
    // result stays -1. Maps are written before items, so a new item finds its new map stored.
    if (has(mapRows, 0))
        result |= failed(db->InsertEMapInfo(mapRows.data(), maps0));
    if (has(mapRows, 1))
        result |= failed(db->UpdateEMapInfo(mapRows.data(), maps0));
    if (has(mapRows, 2)) {
        // Takes the map rows and so removes stored items that the caller did not list; the call
        // with item rows at the end handles items deleted one by one.
        db->DeleteEMapItemInfo(mapRows.data(), maps0);
        result |= failed(db->DeleteEMapInfo(mapRows.data(), maps0));
    }
    if (has(itemRows, 0))
        result |= failed(db->InsertEMapItemInfo(itemRows.data(), items0));
    if (has(itemRows, 1))
        result |= failed(db->UpdateEMapItemInfo(itemRows.data(), items0));
    if (has(itemRows, 2))
        result |= failed(db->DeleteEMapItemInfo(itemRows.data(), items0));
    return result < 0 ? -1 : 0;
}

// Appends only the heads of the view groups; readViewGroup fetches the contents of one of them. An
// empty user GUID is passed on to the query and not refused, unlike in eMaps.
bool LayoutStore::viewGroups(const std::string& userGuid, std::vector<__tagQdViewGroupInfo>& out)
{
    Stowbase* db = Stowbase::GetStowbaseObject();
    if (db == nullptr)
        return false;
    stowbase::T_ViewGroupInfoList* held = db->QueryViewGroupInfo("", userGuid, true);
    if (held == nullptr)
        return false;
    for (int i = 0; i < held->count; ++i)
        out.push_back(viewGroupRecord(held->items[i]));
    db->ReleaseViewGroupInfoList(held);
    return true;
}

// Collects the same flat form that flatten makes, going down level by level. Entries are appended
// without clearing, so the lists in out should be empty at the start; if the view group is not
// found, out is not touched.
bool LayoutStore::readViewGroup(const std::string& guid, CClientViewGroup& out)
{
    Stowbase* db = Stowbase::GetStowbaseObject();
    if (db == nullptr || guid.empty())
        return false;
    stowbase::T_ViewGroupInfoList* held = db->QueryViewGroupInfo(guid, "", true);
    bool found = held != nullptr && held->count > 0;
    // Copied out before the release, since the row belongs to the list.
    if (found)
        out.info = viewGroupRecord(held->items[0]);
    db->ReleaseViewGroupInfoList(held);
    if (!found)
        return false;
    stowbase::T_GroupInfoList* groups = db->QueryGroupInfo(guid);
    // From here on a missing list counts as an empty level, so a view group without groups or
    // views still returns true.
    for (int g = 0; groups != nullptr && g < groups->count; ++g) {
        out.groups.push_back(groupRecord(groups->items[g]));
        stowbase::T_ViewInfoList* views = db->QueryViewInfo(groups->items[g].GroupGuid);
        for (int v = 0; views != nullptr && v < views->count; ++v) {
            out.views.push_back(viewRecord(views->items[v]));
            stowbase::T_ViewItemList* cells = db->QueryViewItem(views->items[v].ViewGuid);
            for (int c = 0; cells != nullptr && c < cells->count; ++c) {
                // Asked for one cell at a time, so the content is known to belong to this cell; of
                // several contents the first is used.
                stowbase::T_ViewItemInfoList* contents = db->QueryViewItemInfo(&cells->items[c], 1);
                const stowbase::T_ViewItemInfo* content
                    = contents != nullptr && contents->count > 0 ? &contents->items[0] : nullptr;
                out.items.push_back(cellRecord(cells->items[c], content));
                stowbase::T_CarouselInfoList* carousels
                    = content != nullptr ? db->QueryCarousel(content->Guid) : nullptr;
                for (int k = 0; carousels != nullptr && k < carousels->count; ++k)
                    out.carousels.push_back(carouselRecord(carousels->items[k]));
                db->ReleaseCarouselList(carousels);
                // content points into this list and is needed for the carousel query, so the list
                // is released last.
                db->ReleaseViewItemInfoList(contents);
            }
            db->ReleaseViewItemList(cells);
        }
        db->ReleaseViewInfoList(views);
    }
    db->ReleaseGroupInfoList(groups);
    return true;
}

// Reads the user's maps and then all their items with one query. Items carry the GUID of their
// map, which is the only link between the two output lists.
bool LayoutStore::eMaps(const std::string& userGuid, std::vector<__tagQdEMapInfo>& maps,
                        std::vector<__tagQdEMapItemParam>& items)
{
    Stowbase* db = Stowbase::GetStowbaseObject();
    if (db == nullptr || userGuid.empty())
        return false;
    stowbase::T_EMapInfo key;
    key.UserGuid = userGuid;
    stowbase::T_EMapInfoList* held = db->QueryEMapInfo(&key, 1, false);
    if (held == nullptr)
        return false;
    for (int i = 0; i < held->count; ++i)
        maps.push_back(mapRecord(held->items[i]));
    // The item query takes the map rows as its keys, so it is skipped when there are none, and the
    // maps are released only after it. If it gives no list, the maps are still returned, without
    // items.
    if (held->count > 0) {
        stowbase::T_EMapItemInfoList* found = db->QueryEMapItemInfo(held->items, held->count);
        for (int i = 0; found != nullptr && i < found->count; ++i)
            items.push_back(itemRecord(found->items[i]));
        db->ReleaseEMapItemInfoList(found);
    }
    db->ReleaseEMapInfoList(held);
    return true;
}

} // namespace sharedata
