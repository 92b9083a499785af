// View groups and e-maps through the database: a view group written from
// the shared tree (deleted nodes dropped), from a record tree and deleted,
// and an e-map save sent twice.
#include "mariadb/MariaDbFixture.h"

#include <sharedata/CClient.h>
#include <sharedata/CSystemInfo.h>

#include <gtest/gtest.h>

namespace {

// Sends view groups and an e-map through the client, then checks the outcome by counting rows in a
// scratch database and by reading the client's own tree and map list. SetUp connects the
// CSystemInfo singleton before it creates the client, so the test bodies start with a live
// connection. viewGroup() supplies one flat set of records: one test hands it to SetContent and
// works on the resulting shared tree, another links the same records by pointer into a nested
// record tree. The map test builds its own records on top of empty content.
class Layouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so both
        // releases there can be reached before any client was created.
        ASSERT_TRUE(m_db.ready());
        const auto& s = m_db.settings();
        ASSERT_EQ(0, CSystemInfo::CreateInstence()->ConnectDatabase(s.host.c_str(), static_cast<int>(s.port),
                                                                     s.user.c_str(), s.password.c_str(),
                                                                     m_db.name().c_str()));
        m_client = CClient::CreateInstence();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the client goes before the connection object. The scratch
        // database is a member and so outlives both.
        CClient::ReleaseInstence();
        CSystemInfo::ReleaseInstence();
    }
    std::string count(const std::string& table) { return m_db.scalar("SELECT COUNT(*) AS v FROM " + table, "v"); }

    testing_support::ScratchDatabase m_db;
    CClient* m_client = nullptr;
};

// The rows are tied together by guid alone: the group names vg-1, both views name group-1, and
// each item names its view. No pointers are set, so a caller that needs a nested tree must link
// them itself.
CClientViewGroup viewGroup()
{
    CClientViewGroup group;
    qd::writeText(group.info.guid, "vg-1");
    qd::writeText(group.info.userGuid, "user-1");
    qd::writeText(group.info.name, "Private");
    group.info.viewGroupType = QD_VIEW_GROUP_PRIVATE;
    QD_GROUP_RECORD g;
    qd::zeroFill(g);
    qd::writeText(g.guid, "group-1");
    qd::writeText(g.viewGroupGuid, "vg-1");
    qd::writeText(g.name, "Default");
    group.groups = {g};
    for (const char* guid : {"view-1", "view-2"}) {
        QD_VIEW_RECORD v;
        qd::zeroFill(v);
        qd::writeText(v.guid, guid);
        qd::writeText(v.groupGuid, "group-1");
        // The name repeats the guid because ViewTreeToViewList filters by name; that is how a test
        // can pick out "view-2".
        qd::writeText(v.name, guid);
        v.layoutType = QD_LAYOUT_2X2;
        group.views.push_back(v);
    }
    // Items 0 and 1 land in view-1 and items 2 and 3 in view-2, each pair numbered 0 and 1. Only
    // item 0 is a carousel.
    for (int i = 0; i < 4; ++i) {
        QD_VIEW_ITEM_RECORD item;
        qd::zeroFill(item);
        qd::writeText(item.guid, "item-" + std::to_string(i));
        qd::writeText(item.viewGuid, i < 2 ? "view-1" : "view-2");
        qd::writeText(item.contentGuid, "content-" + std::to_string(i));
        item.itemNumber = i % 2;
        item.itemKind = i == 0 ? QD_CAROUSEL_VIEW_ITEM : QD_CAMERA_VIEW_ITEM;
        qd::writeText(item.channelGuid, "ch-1");
        group.items.push_back(item);
    }
    __tagQdCarouselItem entry;
    qd::zeroFill(entry);
    qd::writeText(entry.Guid, "carousel-1");
    // A carousel entry is joined to its item through the item's contentGuid, not its guid, so this
    // must match the value given to item 0.
    qd::writeText(entry.ItemInfoGuid, "content-0");
    qd::writeText(entry.ChannelGuid, "ch-2");
    entry.ShowTime = 30;
    group.carousels = {entry};
    return group;
}

} // namespace

TEST_F(Layouts, ViewGroupFromTheSharedTree)
{
    CClientContent content;
    qd::writeText(content.user.guid, "user-1");
    content.viewGroups = {viewGroup()};
    m_client->SetContent(content);
    CTreeNodeInfo* vg = m_client->GetViewGroupTree()->GetChildrenNode()[0];
    ASSERT_EQ(0, m_client->SetViewGroup(vg));
    EXPECT_EQ("1", count("viewgroupinfo"));
    EXPECT_EQ("2", count("viewinfo"));
    EXPECT_EQ("4", count("viewitem"));
    EXPECT_EQ("4", count("viewiteminfo"));
    EXPECT_EQ("1", count("carousel"));
    // The second view goes: its rows leave, and so does its node.
    CTreeNodeInfo* second = CTreeNodeInfo::ViewTreeToViewList(vg, "view-2", TreeNodeType_View)[0];
    // Marking does not detach the node; it stays in the tree until the next SetViewGroup has
    // dropped its rows.
    CTreeNodeInfo::SetNodeStatus(second, TreeNodeStatus_Deleted);
    ASSERT_EQ(0, m_client->SetViewGroup(vg));
    EXPECT_EQ("1", count("viewinfo"));
    // view-2 held two of the four items, so 4 - 2 = 2 remain.
    EXPECT_EQ("2", count("viewitem"));
    EXPECT_EQ("1", count("viewgroupinfo")) << "written again, not twice";
    EXPECT_EQ(1u, CTreeNodeInfo::ViewTreeToViewList(vg, "", TreeNodeType_View).size());
    // The list above would leave out a node that is merely marked, so the null parent is what
    // proves the detachment. The pointer can still be read because a dropped node is not freed at
    // once.
    EXPECT_EQ(nullptr, second->GetParentNode());
}

TEST_F(Layouts, ViewGroupRecordTreeAndItsDelete)
{
    CClientViewGroup flat = viewGroup();
    std::vector<QD_VIEW_ITEM_RECORD> items = {flat.items[0], flat.items[1]};
    // Borrowed storage: flat, items, view and group must stay alive and unresized until the last
    // call that takes the tree.
    items[0].carouselItems = flat.carousels.data();
    items[0].carouselCount = 1;
    QD_VIEW_RECORD view = flat.views[0];
    view.items = items.data();
    view.itemCount = 2;
    QD_GROUP_RECORD group = flat.groups[0];
    group.views = &view;
    group.viewCount = 1;
    __tagQdViewGroup tree;
    qd::zeroFill(tree);
    tree.info = flat.info;
    tree.data.groups = &group;
    tree.data.count = 1;
    ASSERT_EQ(0, CSystemInfo::GetInstence()->SetViewGroupData(&tree));
    EXPECT_EQ("2", count("viewitem"));
    EXPECT_EQ("1", count("carousel"));
    ASSERT_EQ(0, m_client->DeleteViewGroupData(&tree));
    for (const char* table : {"viewgroupinfo", "groupinfo", "viewinfo", "viewitem", "viewiteminfo", "carousel"})
        EXPECT_EQ("0", count(table)) << table;
}

TEST_F(Layouts, NewMapSavedTwiceIsOneRow)
{
    __tagQdEMapInfo map;
    qd::zeroFill(map);
    qd::writeText(map.mapGuid, "map-1");
    qd::writeText(map.userGuid, "user-1");
    qd::writeText(map.mapName, "Floor 1");
    map.mapType = QD_EMAP_PICTURE;
    // The state stays 0 for both of the first saves, so the second one presents the map as new
    // again.
    map.editState = 0;
    __tagQdEMapItemParam item;
    qd::zeroFill(item);
    qd::writeText(item.itemGuid, "mi-1");
    qd::writeText(item.mapGuid, "map-1");
    qd::writeText(item.refGuid, "ch-1");
    item.itemType = QD_EMAP_ITEM_CAMERA;
    __tagQdUserEMapInfo save;
    qd::zeroFill(save);
    // The save refers to the local map by address, so later changes to its name or state reach the
    // next SetEMapInfo without rebuilding anything.
    save.maps = &map;
    save.mapCount = 1;
    save.items = &item;
    save.itemCount = 1;
    CClientContent content;
    m_client->SetContent(content);
    ASSERT_EQ(0, m_client->SetEMapInfo(&save));
    qd::writeText(map.mapName, "Floor one");
    ASSERT_EQ(0, m_client->SetEMapInfo(&save)) << "the same new map sent again";
    EXPECT_EQ("1", count("mapinfo"));
    EXPECT_EQ("1", count("mapitemparam"));
    EXPECT_EQ("Floor one", m_db.scalar("SELECT MapName AS v FROM mapinfo", "v"));
    ASSERT_EQ(1, m_client->GetEMapInfo()->mapCount);
    // With state 2 the same call removes the map, and its item goes too although the save still
    // lists it.
    map.editState = 2;
    ASSERT_EQ(0, m_client->SetEMapInfo(&save));
    EXPECT_EQ("0", count("mapinfo"));
    EXPECT_EQ("0", count("mapitemparam")) << "items go with their map";
    EXPECT_EQ(0, m_client->GetEMapInfo()->mapCount);
}
