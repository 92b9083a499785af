// The view group models over CClient's view-group tree, written to a
// scratch database of the test server: rows announced when groups, views
// and pasted copies arrive, names cut to their fields, fresh keys for a
// pasted copy, the list model's working copy with its save and give-up,
// and saves the database refuses.
#include "ClientContent.h"
#include "ViewGroupListModel.h"
#include "ViewGroupModel.h"

#include "mariadb/MariaDbFixture.h"
#include "mariadb/OwnAccount.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <sharedata/CSystemInfo.h>

#include <gtest/gtest.h>

#include <set>

namespace {

// The record is zeroed before its fields are set, so whatever is not named here is zero. The group
// key must match a group in the same view group for the view to find its place.
QD_VIEW_RECORD viewRecord(const char* guid, const char* group, const char* name, int layout)
{
    QD_VIEW_RECORD v;
    qd::zeroFill(v);
    qd::writeText(v.guid, guid);
    qd::writeText(v.groupGuid, group);
    qd::writeText(v.name, name);
    v.layoutType = static_cast<__enumQdViewLayoutType>(layout);
    return v;
}

// The vectors are taken by value and moved in, so callers can pass brace lists.
CClientViewGroup viewGroup(const char* guid, int type, std::vector<QD_GROUP_RECORD> groups,
                           std::vector<QD_VIEW_RECORD> views)
{
    CClientViewGroup vg;
    qd::writeText(vg.info.guid, guid);
    qd::writeText(vg.info.userGuid, "user-1");
    vg.info.viewGroupType = type;
    vg.groups = std::move(groups);
    vg.views = std::move(views);
    return vg;
}

QD_GROUP_RECORD groupRecord(const char* guid, const char* name)
{
    QD_GROUP_RECORD g;
    qd::zeroFill(g);
    qd::writeText(g.guid, guid);
    qd::writeText(g.name, name);
    return g;
}

// A shared view group with the group "Lobby" (views "Lobby 1", "Lobby 2")
// and a private one with the group "Mine" (view "Desk").
CClientContent viewContent()
{
    // The view groups are added to a device content of the shared test helper. Their order
    // matters, since the tests rely on shared being row 0 and private row 1.
    CClientContent content = yqtest::deviceContent(1, 1);
    content.viewGroups.push_back(viewGroup("vg-shared", QD_VIEW_GROUP_SHARED, {groupRecord("g-lobby", "Lobby")},
                                           {viewRecord("v-l1", "g-lobby", "Lobby 1", QD_LAYOUT_1X1),
                                            viewRecord("v-l2", "g-lobby", "Lobby 2", QD_LAYOUT_2X2)}));
    content.viewGroups.push_back(viewGroup("vg-private", QD_VIEW_GROUP_PRIVATE, {groupRecord("g-mine", "Mine")},
                                           {viewRecord("v-desk", "g-mine", "Desk", QD_LAYOUT_1X1)}));
    return content;
}

// Numbers are listed in child order, so a comparison checks the order of the cells as well as
// their count.
std::vector<int> cellIndexes(CTreeNodeInfo* view)
{
    std::vector<int> cells;
    for (CTreeNodeInfo* item : view->GetChildrenNode())
        cells.push_back(item->GetViewItem()->itemNumber);
    return cells;
}

// Collects the node's own key and those of everything below it, view items included. Equal keys
// collapse in the set, so its size equals the number of nodes only when all keys differ.
std::set<std::string> subtreeGuids(CTreeNodeInfo* node)
{
    std::set<std::string> guids{node->GetGuid()};
    for (CTreeNodeInfo* child : node->GetChildrenNode()) {
        std::set<std::string> below = subtreeGuids(child);
        guids.insert(below.begin(), below.end());
    }
    return guids;
}

// The models keep the tree node in the index's internal pointer. An invalid index gives null, so
// callers check validity first.
CTreeNodeInfo* nodeOf(const QModelIndex& index)
{
    return static_cast<CTreeNodeInfo*>(index.internalPointer());
}

// Sets up a scratch database, a connected and logged-in system, and a client holding the content
// above. That content is in memory only: the view tables stay empty until a model saves.
class ViewGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ready()) << "no test database (is the mariadb fixture running?)";
        connectDatabase();
        m_client = std::make_unique<yqtest::TestClient>(viewContent());
    }
    void TearDown() override
    {
        // Taken down in the reverse of the setup order: the client first, then the system object.
        // Releasing the latter makes the next test connect anew.
        m_client.reset();
        CSystemInfo::ReleaseInstence();
    }

    // As the client connects, then as a logged-in Super User's own account.
    void connectDatabase()
    {
        ASSERT_TRUE(testing_support::connectAsClient(m_db));
        ASSERT_TRUE(testing_support::logInAsStoredUser(m_db, "user-super", "super", QD_USER_SUPER, "models"));
    }
    // Reads the result column by the name v, which is why the queries below alias their value to
    // it. The value comes back as text, so counts are compared with strings.
    std::string scalar(const std::string& sql) { return m_db.scalar(sql, "v"); }

    testing_support::ScratchDatabase m_db;
    std::unique_ptr<yqtest::TestClient> m_client;
};

} // namespace

TEST_F(ViewGroups, TreeModelAnnouncesNewGroupsViewsAndPastes)
{
    ViewGroupModel model;
    // Checks the model's structure and signals while the test runs and aborts on the first
    // inconsistency, so a row announced wrongly fails even where no line here looks at it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.reSetViewGroupTreeNode(m_client->viewTree());
    ASSERT_EQ(2, model.rowCount());
    QModelIndex shared = model.index(0, 0);
    QModelIndex privateGroup = model.index(1, 0);
    EXPECT_EQ(QStringLiteral("Shared"), model.data(shared).toString());
    EXPECT_EQ(QStringLiteral("Private"), model.data(privateGroup).toString());
    // A view group can be neither selected nor renamed; groups can be renamed, and views both.
    EXPECT_EQ(Qt::ItemIsEnabled, model.flags(shared));
    QModelIndex lobby = model.index(0, 0, shared);
    EXPECT_EQ(Qt::ItemIsEditable | Qt::ItemIsEnabled, model.flags(lobby)) << "a group is not selectable";
    EXPECT_EQ(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled, model.flags(model.index(0, 0, lobby)));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QModelIndex group = model.newGroup(privateGroup);
    ASSERT_TRUE(group.isValid());
    ASSERT_EQ(1, inserted.count());
    EXPECT_EQ(privateGroup, inserted[0][0].toModelIndex());
    // The private view group already holds "Mine" at row 0, so the new group is announced at row
    // 1.
    EXPECT_EQ(1, inserted[0][1].toInt());
    EXPECT_EQ(QStringLiteral("New group"), model.data(group).toString());
    // 36 characters is the length of a GUID in text form without braces.
    EXPECT_EQ(36u, std::strlen(nodeOf(group)->GetGuid()));

    QModelIndex view = model.newView(group, QD_LAYOUT_2X3, QD_ASPECT_16_9);
    ASSERT_TRUE(view.isValid());
    ASSERT_EQ(2, inserted.count());
    EXPECT_EQ(group, inserted[1][0].toModelIndex());
    EXPECT_EQ(QStringLiteral("New view(2x3)"), model.data(view).toString());
    const QD_VIEW_RECORD* record = nodeOf(view)->GetViewInfo();
    EXPECT_EQ(QD_LAYOUT_2X3, record->layoutType);
    EXPECT_EQ(QD_ASPECT_16_9, record->aspect);
    // A view arrives complete with its cells: 2x3 gives six items, numbered from 0 to 5.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), cellIndexes(nodeOf(view)));
    EXPECT_EQ(0, model.rowCount(view)) << "view items never appear";
    EXPECT_FALSE(model.newGroup(view).isValid()) << "a view holds no groups";
    EXPECT_FALSE(model.newView(privateGroup, QD_LAYOUT_1X1, QD_ASPECT_4_3).isValid()) << "views go into groups";
    EXPECT_FALSE(model.newView(QModelIndex(), QD_LAYOUT_1X1, QD_ASPECT_4_3).isValid());
    // The three refused calls announced no rows; the count is still the one group and the one
    // view.
    EXPECT_EQ(2, inserted.count());

    // Copy and paste: the copy joins with keys of its own, once.
    EXPECT_EQ(nullptr, model.copy(shared)) << "a view group is never copied";
    ASSERT_NE(nullptr, model.copy(view));
    // The view was copied from the private side and goes into a group of the shared one, so a
    // paste is not tied to where the copy was taken.
    QModelIndex pasted = model.paste(lobby);
    ASSERT_TRUE(pasted.isValid());
    ASSERT_EQ(3, inserted.count());
    EXPECT_EQ(lobby, inserted[2][0].toModelIndex());
    EXPECT_EQ(QStringLiteral("New view(2x3)"), model.data(pasted).toString());
    std::set<std::string> original = subtreeGuids(nodeOf(view));
    std::set<std::string> copy = subtreeGuids(nodeOf(pasted));
    // One view and its six items make seven keys, all different. The loop then checks that none of
    // them occurs in the original, since items need fresh keys as much as the view does.
    EXPECT_EQ(7u, copy.size());
    for (const std::string& guid : copy)
        EXPECT_EQ(0u, original.count(guid)) << "the pasted copy shares the key " << guid;
    EXPECT_FALSE(model.paste(lobby).isValid()) << "the clipboard is empty after a paste";

    EXPECT_FALSE(model.findByGUID(QString(), QModelIndex()).isValid());
    EXPECT_EQ(view, model.findByGUID(QString::fromLatin1(nodeOf(view)->GetGuid()), QModelIndex()));
    // The key belongs to an existing group, so the search does reach the tree but passes over
    // nodes that are not views.
    EXPECT_FALSE(model.findByGUID(QStringLiteral("g-lobby"), QModelIndex()).isValid()) << "only views are found";

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.del(shared);
    EXPECT_EQ(2, model.rowCount()) << "a view group is never deleted";
    model.del(pasted);
    // The lobby is back to the two views it began with.
    EXPECT_EQ(2, model.rowCount(lobby));
    // Two calls of del, two resets: deletion is announced by resetting the model.
    EXPECT_EQ(2, reset.count());
}

TEST_F(ViewGroups, NamesAreCutToTheirFieldsAndViewGroupsKeepTheirs)
{
    ViewGroupModel model;
    model.reSetViewGroupTreeNode(m_client->viewTree());
    QModelIndex lobby = model.index(0, 0, model.index(0, 0));
    QModelIndex view = model.index(0, 0, lobby);
    // 40 characters of two bytes make 80 bytes, more than the name field takes. The cut falls at
    // 31 whole characters, or 62 bytes, because a 63rd byte would be half of the next character.
    QString longName;
    for (int i = 0; i < 40; ++i)
        longName += QChar(0xe9); // two bytes each in UTF-8
    ASSERT_TRUE(model.setData(view, longName, Qt::EditRole));
    const std::string stored = qd::readText(nodeOf(view)->GetViewInfo()->name);
    EXPECT_EQ(62u, stored.size()) << "63 bytes would split a character";
    EXPECT_EQ(longName.left(31), QString::fromStdString(stored));
    ASSERT_TRUE(model.setData(lobby, QStringLiteral("Front desk"), Qt::EditRole));
    EXPECT_EQ(QStringLiteral("Front desk"), model.data(lobby).toString());
    // The name of a view group is fixed, and the refused call leaves the shown text as it was.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x"), Qt::EditRole));
    EXPECT_EQ(QStringLiteral("Shared"), model.data(model.index(0, 0)).toString());
    // Only the edit role writes; the same index accepted a name under that role above.
    EXPECT_FALSE(model.setData(view, QStringLiteral("x"), Qt::DisplayRole));
}

TEST_F(ViewGroups, TreeModelSaveFailsWhileTheDatabaseRefuses)
{
    CSystemInfo::ReleaseInstence(); // no database: every write is refused
    ViewGroupModel model;
    model.reSetViewGroupTreeNode(m_client->viewTree());
    // Succeeds even without a database, because an unchanged model does not try to write.
    EXPECT_TRUE(model.saveToDatabase()) << "nothing changed, nothing written";
    QModelIndex lobby = model.index(0, 0, model.index(0, 0));
    QModelIndex view = model.newView(lobby, QD_LAYOUT_1X1, QD_ASPECT_4_3);
    ASSERT_TRUE(model.setData(view, QStringLiteral("Entrance"), Qt::EditRole));
    EXPECT_FALSE(model.saveToDatabase());
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM viewinfo"));

    // The same model is used again after reconnecting, so what gets written now can only come from
    // the change it kept when the save failed.
    connectDatabase();
    EXPECT_TRUE(model.saveToDatabase()) << "the failed save stayed pending";
    EXPECT_EQ("Entrance", scalar("SELECT DisplayName AS v FROM viewinfo WHERE GroupGuid = 'g-lobby' AND "
                                 "DisplayName = 'Entrance'"));
    // The three views of the content plus the new one: the save writes the whole tree, not just
    // the view that changed.
    EXPECT_EQ("4", scalar("SELECT COUNT(*) AS v FROM viewinfo"));
    // The rows are altered behind the model's back. A row that the model writes again gets its
    // real name back, so the number of stale rows left shows what a save has touched.
    scalar("UPDATE viewinfo SET DisplayName = 'stale'");
    EXPECT_TRUE(model.saveToDatabase());
    EXPECT_EQ("4", scalar("SELECT COUNT(*) AS v FROM viewinfo WHERE DisplayName = 'stale'")) << "nothing to write";
    // Only one view gets a short cut, yet the save below restores the names of all four rows.
    model.setShortCut(view, QStringLiteral("F2"));
    EXPECT_TRUE(model.saveToDatabase());
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM viewinfo WHERE DisplayName = 'stale'"))
        << "a short cut makes the next save write every view group";
}

TEST_F(ViewGroups, ListModelNewViewDeleteSaveAndGiveUp)
{
    ViewGroupListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.reSetViewGroupTreeNode(m_client->viewTree(), true);
    // The list is flat: the two shared views and the private one appear as rows without their
    // groups.
    ASSERT_EQ(3, model.rowCount());
    EXPECT_EQ(3, model.getViewCount());
    EXPECT_FALSE(model.isDataChanged());

    QSignalSpy changed(&model, &ViewGroupListModel::viewDataChanged);
    QSignalSpy saved(&model, &ViewGroupListModel::dataSaved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Saving an unchanged model reports success but sends no dataSaved.
    EXPECT_TRUE(model.saveToDatabase());
    EXPECT_EQ(0, saved.count()) << "nothing to save";

    // No target is given. The view goes to the private view group, into "Mine", as the parent
    // check below shows.
    QModelIndex view = model.newView(QD_LAYOUT_2X2, QD_ASPECT_4_3, QModelIndex());
    ASSERT_TRUE(view.isValid());
    EXPECT_EQ(1, reset.count()) << "the new row reaches attached views";
    EXPECT_EQ(4, model.rowCount());
    EXPECT_EQ(QStringLiteral("New view(2x2)"), model.data(view).toString());
    CTreeNodeInfo* node = nodeOf(view);
    EXPECT_EQ(QD_LAYOUT_2X2, node->GetViewInfo()->layoutType);
    EXPECT_EQ(QD_ASPECT_4_3, node->GetViewInfo()->aspect);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), cellIndexes(node));
    EXPECT_STREQ("g-mine", node->GetParentNode()->GetGuid());
    EXPECT_TRUE(model.isDataChanged());
    EXPECT_EQ(1, changed.count());
    // Kept as a string because the checks after the save look for this view in the shared tree and
    // in the database, not in the working copy.
    const std::string newGuid = node->GetGuid();

    QModelIndex lobby2 = model.findByGUID(QStringLiteral("v-l2"), QModelIndex());
    ASSERT_TRUE(lobby2.isValid());
    // The node is fetched before the deletion, since the view has no row afterwards. The pointer
    // stays usable because the node is only marked until the save.
    CTreeNodeInfo* deleted = nodeOf(lobby2);
    model.del(lobby2);
    EXPECT_EQ(3, model.rowCount());
    EXPECT_EQ(3, model.getViewCount());
    EXPECT_EQ(TreeNodeStatus_Deleted, deleted->GetNodeStatus()) << "marked, still in the working tree";
    EXPECT_FALSE(model.findByGUID(QStringLiteral("v-l2"), QModelIndex()).isValid());
    // The filter ignores case, so "lobby" matches "Lobby 1"; "Lobby 2" would match too but is
    // already deleted. That leaves one row, while the count still covers all three remaining
    // views.
    model.setFilter(QStringLiteral("lobby"));
    EXPECT_EQ(1, model.rowCount());
    EXPECT_EQ(3, model.getViewCount()) << "the count ignores the filter";
    model.setFilter(QString());
    EXPECT_EQ(nullptr, ViewGroupModel(nullptr).copy(QModelIndex()));

    // Nothing reached the shared tree yet.
    EXPECT_EQ(3u, CTreeNodeInfo::ViewTreeToViewList(m_client->viewTree(), "", TreeNodeType_View).size());
    // The save carries both changes over at once: three views, less the deleted v-l2, plus the new
    // one, make three again. The keys are compared as a set, so the order in the tree does not
    // matter.
    ASSERT_TRUE(model.saveToDatabase());
    EXPECT_EQ(1, saved.count());
    EXPECT_FALSE(model.isDataChanged());
    std::set<std::string> shared;
    for (CTreeNodeInfo* v : CTreeNodeInfo::ViewTreeToViewList(m_client->viewTree(), "", TreeNodeType_View))
        shared.insert(v->GetGuid());
    EXPECT_EQ((std::set<std::string>{"v-l1", "v-desk", newGuid}), shared);
    // The view keeps the key it got in the working copy, so the same key finds its row and the
    // four cells of its 2x2 layout.
    EXPECT_EQ("New view(2x2)", scalar("SELECT DisplayName AS v FROM viewinfo WHERE ViewGuid = '" + newGuid + "'"));
    EXPECT_EQ("4", scalar("SELECT COUNT(*) AS v FROM viewitem WHERE ViewInfoGuid = '" + newGuid + "'"));
    EXPECT_EQ("0", scalar("SELECT COUNT(*) AS v FROM viewinfo WHERE ViewGuid = 'v-l2'"));

    // Give up: the shared tree is shown again and the model is clean.
    reset.clear();
    model.giveupSavingToDatabase();
    EXPECT_EQ(0, reset.count()) << "nothing to give up";
    ASSERT_TRUE(model.setData(model.index(0), QStringLiteral("Renamed"), Qt::EditRole));
    EXPECT_TRUE(model.isDataChanged());
    // The rename lived only in the working copy, so returning to the shared tree brings "Lobby 1"
    // back.
    model.giveupSavingToDatabase();
    EXPECT_FALSE(model.isDataChanged());
    EXPECT_EQ(QStringLiteral("Lobby 1"), model.data(model.index(0)).toString());
}

// A refused save must keep the change flag and send no dataSaved. The retry after reconnecting
// then writes the same change and sends the signal exactly once.
TEST_F(ViewGroups, ListModelSaveRefusedStaysChanged)
{
    ViewGroupListModel model;
    model.reSetViewGroupTreeNode(m_client->viewTree(), true);
    // Released only after the model has its tree; creating the view needs no database, only the
    // save does.
    CSystemInfo::ReleaseInstence();
    QSignalSpy saved(&model, &ViewGroupListModel::dataSaved);
    ASSERT_TRUE(model.newView(QD_LAYOUT_1X1, QD_ASPECT_4_3, QModelIndex()).isValid());
    EXPECT_FALSE(model.saveToDatabase());
    EXPECT_TRUE(model.isDataChanged());
    EXPECT_EQ(0, saved.count());
    connectDatabase();
    EXPECT_TRUE(model.saveToDatabase());
    EXPECT_EQ(1, saved.count());
}

// Checks where a new view lands when no target is given. It needs no fixture, because nothing is
// saved and the working copy alone shows the result.
TEST(ViewGroupList, NewViewTarget)
{
    struct Case {
        const char* why;
        std::vector<CClientViewGroup> viewGroups;
        const char* viewGroup; // where the view lands; null: no view
        const char* groupName;
    };
    // In the second case the view groups are private A, shared S, private B, and the view goes to
    // B: the last private one wins, whatever stands between. In the first case the missing group
    // is created along the way, with the default name.
    const Case cases[] = {
        {"a private view group without a group gets one",
         {viewGroup("vg-p", QD_VIEW_GROUP_PRIVATE, {}, {})}, "vg-p", "New group"},
        {"the later of two private view groups",
         {viewGroup("vg-a", QD_VIEW_GROUP_PRIVATE, {groupRecord("g-a", "A")}, {}),
          viewGroup("vg-s", QD_VIEW_GROUP_SHARED, {groupRecord("g-s", "S")}, {}),
          viewGroup("vg-b", QD_VIEW_GROUP_PRIVATE, {groupRecord("g-b", "B")}, {})},
         "vg-b", "B"},
        {"no private view group", {viewGroup("vg-s", QD_VIEW_GROUP_SHARED, {groupRecord("g-s", "S")}, {})}, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        CClientContent content;
        content.viewGroups = c.viewGroups;
        yqtest::TestClient client(content);
        ViewGroupListModel model;
        model.reSetViewGroupTreeNode(client.viewTree(), true);
        QModelIndex view = model.newView(QD_LAYOUT_1X1, QD_ASPECT_4_3, QModelIndex());
        // With no private view group the call is refused, and the model must not count as changed,
        // or a later save would have something to write.
        if (c.viewGroup == nullptr) {
            EXPECT_FALSE(view.isValid()) << c.why;
            EXPECT_FALSE(model.isDataChanged()) << c.why;
            continue;
        }
        ASSERT_TRUE(view.isValid()) << c.why;
        // The new view's parent is the group and its grandparent the view group, so both halves of
        // the target are read from the node itself.
        CTreeNodeInfo* group = nodeOf(view)->GetParentNode();
        EXPECT_EQ(c.groupName, qd::readText(group->GetGroupInfo()->name)) << c.why;
        EXPECT_STREQ(c.viewGroup, group->GetParentNode()->GetGuid()) << c.why;
        // The cases contain no views, so the new one is the only row.
        EXPECT_EQ(1, model.rowCount()) << c.why;
    }
}
