// The view setup left bar over the test world: the new-view menus and what
// their entries make, the menu's limit of 26 views, deleting and clicking
// views, auto fill from the camera tree and the search list, and the switch
// between the two.
#include "SetupWorld.h"

#include <ViewSetupLeftBar.h>

#include <VideoModel.h>
#include <ViewGroupListModel.h>
#include <YqLogic.h>

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <set>
#include <utility>

using setup_test::SetupWorld;
using setup_test::nodeAt;

namespace {

// Fixture for the left bar alone, without the page around it. A test calls start() first, since it
// picks the views; before that the widget pointers are null and world() has nothing to return.
// Widgets, menus and actions are found by object name, so renaming one in the bar breaks the
// lookup here.
class LeftBar : public ::testing::Test {
protected:
    void start(const std::vector<setup_test::ViewSpec>& views)
    {
        m_world = std::make_unique<SetupWorld>(views);
        // The world takes the widget over, so bar and the lists found under it are plain pointers
        // that stay usable only until TearDown() resets the world.
        bar = m_world->show(std::make_unique<ViewSetupLeftBar>());
        viewsList = bar->findChild<QListView*>("viewsList");
        cameraTree = bar->findChild<QTreeView*>("cameraTree");
        searchList = bar->findChild<QListView*>("cameraSearchList");
        ASSERT_NE(nullptr, viewsList);
        ASSERT_NE(nullptr, cameraTree);
        ASSERT_NE(nullptr, searchList);
    }
    void TearDown() override { m_world.reset(); }

    SetupWorld& world() { return *m_world; }
    QMenu* menu(const char* name) { return bar->findChild<QMenu*>(name); }
    QAction* action(const char* name) { return bar->findChild<QAction*>(name); }
    // The entry of the new-view submenu with that title.
    QAction* layoutEntry(const QString& submenu, const QString& entry)
    {
        // The entry is looked up by submenu and title together, because a layout title alone does
        // not say which aspect it belongs to. The result is null when either is not found, so a
        // test that may miss it checks before triggering.
        for (QAction* sub : menu("newViewsMenu")->actions()) {
            if (sub->menu() == nullptr || sub->text() != submenu)
                continue;
            for (QAction* a : sub->menu()->actions()) {
                if (a->text() == entry)
                    return a;
            }
        }
        return nullptr;
    }
    QModelIndex viewRow(const std::string& guid) { return setup_test::viewRowIn(viewsList, guid); }
    void clickView(const std::string& guid) { setup_test::clickViewIn(viewsList, guid); }
    // The slot is called by its name at run time, so renaming it is not caught by the compiler.
    // The point is fixed; the tests pick the camera beforehand through the current index of the
    // tree or the search list.
    void contextMenuOnCameras() { QMetaObject::invokeMethod(bar, "onVideoListViewCustomContextMenuRequested",
                                                            Q_ARG(QPoint, QPoint(5, 5))); }
    void searchFor(const QString& text)
    {
        auto* edit = bar->findChild<QLineEdit*>("lineEdit");
        ASSERT_NE(nullptr, edit);
        edit->setText(text);
        // The list shown takes its place at the next layout pass.
        QCoreApplication::processEvents();
    }

    // Editors closed by a model reset linger hidden until deleted.
    int openEditors()
    {
        // The search is recursive, so it also finds editors the list keeps below its viewport.
        // Only visible ones count, so an editor already closed but not yet deleted adds 0.
        int open = 0;
        for (QLineEdit* editor : viewsList->findChildren<QLineEdit*>())
            open += editor->isVisible() ? 1 : 0;
        return open;
    }

    ViewSetupLeftBar* bar = nullptr;
    QListView* viewsList = nullptr;
    QTreeView* cameraTree = nullptr;
    QListView* searchList = nullptr;

private:
    std::unique_ptr<SetupWorld> m_world;
};

} // namespace

// The entries are gathered as pairs of aspect and layout in a set, so a repeated entry collapses
// into one and cannot help to reach 110. With five submenus that makes 22 layouts for each aspect
// when all offer the same ones.
TEST_F(LeftBar, EveryAspectOffersEveryLayoutOnceAndAnEntryMakesItsViewAndStartsNaming)
{
    start(setup_test::plainViews(1));
    QMenu* newViews = menu("newViewsMenu");
    ASSERT_NE(nullptr, newViews);
    std::set<std::pair<QString, QString>> entries;
    QStringList submenus;
    for (QAction* sub : newViews->actions()) {
        ASSERT_NE(nullptr, sub->menu());
        submenus << sub->text();
        for (QAction* a : sub->menu()->actions())
            entries.insert({sub->text(), a->text()});
    }
    EXPECT_EQ((QStringList{"1:1", "4:3", "4:3Portrait", "16:9", "16:9Portrait"}), submenus);
    EXPECT_EQ(110u, entries.size());

    struct Case {
        const char* submenu;
        const char* entry;
        int layout;
        int aspect;
    };
    // Neighbouring cases differ in aspect, so an entry that kept the aspect of the one before
    // would fail. 3x4 and 4x3 are both here to catch swapped columns and rows.
    const Case cases[] = {
        {"4:3Portrait", "3x4", QD_LAYOUT_3X4, QD_ASPECT_4_3_PORTRAIT},
        {"1:1", "1x1", QD_LAYOUT_1X1, QD_ASPECT_1_1},
        {"4:3", "4x3", QD_LAYOUT_4X3, QD_ASPECT_4_3},
        {"16:9", "2+18", QD_LAYOUT_2P18, QD_ASPECT_16_9},
        {"16:9Portrait", "12x9", QD_LAYOUT_12X9, QD_ASPECT_16_9_PORTRAIT},
        {"4:3", "1+12", QD_LAYOUT_1P12, QD_ASPECT_4_3},
        {"1:1", "10x10", QD_LAYOUT_10X10, QD_ASPECT_1_1},
    };
    // Counts the view start() made, so the first entry must bring the model to 2 and the seventh
    // to 8.
    int views = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.submenu) + " " + c.entry);
        QAction* entry = layoutEntry(c.submenu, c.entry);
        ASSERT_NE(nullptr, entry);
        world().sent.clear();
        entry->trigger();
        EXPECT_EQ(++views, yqViewGroupListModel()->getViewCount());
        // The new view is read through the list's current index, so it must have been made current
        // and not just added.
        CTreeNodeInfo* created = nodeAt(viewsList->currentIndex());
        ASSERT_NE(nullptr, created);
        ASSERT_NE(nullptr, created->GetViewInfo());
        EXPECT_EQ(c.layout, created->GetViewInfo()->layoutType);
        EXPECT_EQ(c.aspect, created->GetViewInfo()->aspect);
        // The whole list of types is compared, so a second notification would fail too. A new view
        // is announced just as a clicked one is, with the node itself as data.
        ASSERT_EQ(std::vector<int>{YQ::NotifyViewClicked}, world().sentTypes());
        EXPECT_EQ(created, world().sent[0].data);
        EXPECT_EQ(1, openEditors()) << "the new view's name is being edited";
    }
}

// Tests both sides of the limit: 25 views leave the menu enabled, and the one view added through
// it makes 26 and disables it.
TEST_F(LeftBar, TheNewViewMenuIsEnabledBelowTwentySixViewsOnly)
{
    start(setup_test::plainViews(25));
    auto* add = bar->findChild<QPushButton*>("addViewBtn");
    ASSERT_NE(nullptr, add);
    QMenu* newViews = menu("newViewsMenu");
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(newViews->isVisible());
    EXPECT_TRUE(newViews->isEnabled()) << "25 views";
    // Closed here so that the later visibility check proves the second click opened the menu
    // again.
    newViews->hide();

    layoutEntry("4:3", "2x2")->trigger();
    ASSERT_EQ(26, yqViewGroupListModel()->getViewCount());
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(newViews->isVisible()) << "it still opens";
    EXPECT_FALSE(newViews->isEnabled()) << "26 views";
    newViews->hide();
}

// Deleting marks the node and takes its row out of the list, but does not free it: the node is
// still read after the action has run. The change is to the working copy, which therefore counts
// as changed.
TEST_F(LeftBar, DeleteAnnouncesTheCurrentViewWhileItIsWholeThenMarksItDeleted)
{
    start(setup_test::plainViews(3));
    action("deleteAction")->trigger();
    EXPECT_TRUE(world().sent.empty()) << "no current view";
    EXPECT_EQ(3, yqViewGroupListModel()->getViewCount());

    // A right click on empty space shows nothing, on a view the menu.
    QMetaObject::invokeMethod(bar, "listView_ItemViewsRightClicked",
                              Q_ARG(QPoint, QPoint(5, viewsList->viewport()->height() - 2)));
    EXPECT_FALSE(menu("viewsMenu")->isVisible());
    // visualRect() gives viewport coordinates, the same ones the empty-space point above uses. The
    // slot has to return with the menu still open, so it cannot show it with a blocking exec().
    QMetaObject::invokeMethod(bar, "listView_ItemViewsRightClicked",
                              Q_ARG(QPoint, viewsList->visualRect(viewRow("v-2")).center()));
    EXPECT_TRUE(menu("viewsMenu")->isVisible());
    menu("viewsMenu")->hide();

    clickView("v-2");
    // Taken before the action runs, because afterwards viewRow() no longer finds the view.
    CTreeNodeInfo* doomed = nodeAt(viewRow("v-2"));
    world().sent.clear();
    action("deleteAction")->trigger();
    ASSERT_EQ(std::vector<int>{YQ::NotifyViewDeleting}, world().sentTypes());
    EXPECT_EQ(doomed, world().sent[0].data);
    // This is the status recorded when the notification was sent; the node itself already reads
    // deleted by now, as the next check shows.
    EXPECT_EQ(TreeNodeStatus_Normal, world().sent[0].nodeStatus) << "announced before the model deletes it";
    EXPECT_EQ(TreeNodeStatus_Deleted, doomed->GetNodeStatus());
    EXPECT_EQ(2, yqViewGroupListModel()->getViewCount());
    EXPECT_FALSE(viewRow("v-2").isValid());
    EXPECT_TRUE(yqViewGroupListModel()->isDataChanged());
}

// Only the view announced last is remembered. The second click on v-1 is silent, but after v-2 has
// been clicked v-1 is announced again.
TEST_F(LeftBar, AViewIsAnnouncedOnceUntilAnotherIsClicked)
{
    start(setup_test::plainViews(2));
    const std::pair<const char*, bool> clicks[] = {{"v-1", true}, {"v-1", false}, {"v-2", true}, {"v-1", true}};
    for (const auto& [guid, announced] : clicks) {
        SCOPED_TRACE(guid);
        world().sent.clear();
        clickView(guid);
        if (!announced) {
            // Nothing was sent in this case, so the checks below, which read the first
            // notification, must be skipped.
            EXPECT_TRUE(world().sent.empty());
            continue;
        }
        ASSERT_EQ(std::vector<int>{YQ::NotifyViewClicked}, world().sentTypes());
        EXPECT_EQ(nodeAt(viewRow(guid)), world().sent[0].data);
    }
}

// Auto fill sends one notification with the nodes in the order shown, starting at the picked one.
// The source is whichever of the tree and the search list is on show.
TEST_F(LeftBar, AutoFillHandsOnTheCamerasFromThePickedOneOnward)
{
    start(setup_test::plainViews(1));
    QAction* autoFill = action("autoFillAction");
    QMenu* cameraMenu = menu("cameraMenu");

    // A device is no camera: the menu opens with the entry disabled.
    QModelIndex device = yqVideoModel()->index(0, 0, yqVideoModel()->index(0, 0));
    // Makes sure the index two levels down really is a device, or the disabled entry would prove
    // nothing.
    ASSERT_EQ(TreeNodeType_Device, nodeAt(device)->GetTreeNodeType());
    cameraTree->setCurrentIndex(device);
    contextMenuOnCameras();
    EXPECT_TRUE(cameraMenu->isVisible());
    EXPECT_FALSE(autoFill->isEnabled());
    cameraMenu->hide();

    cameraTree->setCurrentIndex(yqVideoModel()->findByGUID("ch-2"));
    contextMenuOnCameras();
    EXPECT_TRUE(autoFill->isEnabled());
    cameraMenu->hide();
    world().sent.clear();
    autoFill->trigger();
    ASSERT_EQ(std::vector<int>{YQ::NotifyAutoFill}, world().sentTypes());
    // The tree's run goes to its last camera, ch-p, which the search for "Cam" further down does
    // not list.
    const std::vector<CTreeNodeInfo*> fromTree{world().channelNode("ch-2"), world().channelNode("ch-3"),
                                               world().channelNode("ch-4"), world().channelNode("ch-p")};
    EXPECT_EQ(fromTree, world().sent[0].nodes);

    // In the search list the listed cameras from the picked row on.
    searchFor("Cam");
    ASSERT_EQ(4, searchList->model()->rowCount());
    // Rows count from 0, so row 2 of the four is ch-3 and the run handed on is ch-3 and ch-4.
    searchList->setCurrentIndex(searchList->model()->index(2, 0));
    contextMenuOnCameras();
    cameraMenu->hide();
    world().sent.clear();
    autoFill->trigger();
    ASSERT_EQ(std::vector<int>{YQ::NotifyAutoFill}, world().sentTypes());
    const std::vector<CTreeNodeInfo*> fromList{world().channelNode("ch-3"), world().channelNode("ch-4")};
    EXPECT_EQ(fromList, world().sent[0].nodes);
}

// The tree is hidden during a search and not rebuilt, which is why its expansion survives.
TEST_F(LeftBar, SearchTextShowsTheFilteredListAndClearingItTheTreeAsItWas)
{
    start(setup_test::plainViews(1));
    const QModelIndex server = yqVideoModel()->index(0, 0);
    const QModelIndex device = yqVideoModel()->index(0, 0, server);
    ASSERT_TRUE(cameraTree->isExpanded(device)) << "the tree starts open";
    // Collapsed on purpose: the tree starts open, so a tree set up afresh after the search would
    // show the device expanded again and fail the check at the end.
    cameraTree->collapse(device);

    searchFor("Cam 3");
    EXPECT_TRUE(cameraTree->isHidden());
    EXPECT_FALSE(searchList->isHidden());
    ASSERT_EQ(1, searchList->model()->rowCount());
    const QModelIndex found = searchList->model()->index(0, 0);
    EXPECT_EQ(world().channelNode("ch-3"), nodeAt(found));

    // A double click plays the camera in a cell.
    world().sent.clear();
    // The test library's double click is the second press only.
    const QPoint row = searchList->visualRect(found).center();
    QTest::mouseClick(searchList->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    QTest::mouseDClick(searchList->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    // Exactly one notification for the click and the double click together, so the single click
    // must send nothing by itself.
    ASSERT_EQ(std::vector<int>{YQ::NotifyPlayCamera}, world().sentTypes());
    EXPECT_EQ(world().channelNode("ch-3"), world().sent[0].data);

    searchFor("");
    EXPECT_FALSE(cameraTree->isHidden());
    EXPECT_TRUE(searchList->isHidden());
    EXPECT_FALSE(cameraTree->isExpanded(device)) << "the tree's expansion is kept";
    EXPECT_TRUE(cameraTree->isExpanded(server));
}
