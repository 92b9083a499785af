// The map page over a scratch database of the test server: its states and
// the question on leaving the edit state, the routing of notifications to
// its parts, saving (rows read back from mapinfo and mapitemparam), giving
// up, and deleting a whole map, each with its boxes.
#include "MapWorld.h"

#include "mariadb/MariaDbFixture.h"
#include "mariadb/OwnAccount.h"

#include <CustomizeMapView.h>
#include <EMapView.h>
#include <LeftBar.h>
#include <MyGraphicsItem.h>
#include <MyGraphicsScene.h>
#include <NodeNavigationBar.h>
#include <NodeNavigationBarButton.h>
#include <PropertyBar.h>
#include <YqElectronicMapPage.h>

#include <CustomizeMapNodePropertyWidget.h>
#include <EMapModel.h>
#include <TreeNodeDrag.h>

#include <QApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>

#include <sharedata/CSystemInfo.h>

#include <memory>

using namespace emap_page;
using map_test::MapWorld;
using Boxes = std::vector<std::string>;

namespace {

// The tests compare these texts whole and in order with the boxes the world collected, so a change
// of wording in the page has to be repeated here letter by letter.
const char* const kQuestion = "Map have been changed,do you want to save?";
const char* const kSaved = "Save to database successfully.";
const char* const kFailed = "Save to database failed!";

// Holds one world and one page per test. The page is driven through setState, notify and command,
// and its effects are read from the world (boxes, sent notifications, nodes) and from the scratch
// database through sql.
class MapPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ready()) << "no test database (is the mariadb fixture running?)";
        connectDatabase();
        picture = map_test::writePicture(m_dir.filePath("plant.png"), QColor(200, 80, 20));
        // The picture has to be written first, because the map content is built with its path.
        world = std::make_unique<MapWorld>(map_test::mapContent(picture));
        rebuild(YQ::SettingState);
    }
    void TearDown() override
    {
        // The receiver is taken away before the page is destroyed, so that no notification can go
        // to a dead page. The page goes before the world whose nodes it shows, and the client's
        // system object is released last.
        world->setReceiver(nullptr);
        page.reset();
        world.reset();
        CSystemInfo::ReleaseInstence();
    }

    // As the client connects, then as the world's user, an Operator, with his
    // own account: the page writes what an Operator may write.
    void connectDatabase()
    {
        ASSERT_TRUE(testing_support::connectAsClient(m_db));
        ASSERT_TRUE(testing_support::logInAsStoredUser(m_db, "user-1", "operator", QD_USER_OPERATOR, "own maps"));
    }
    // A new page, as the page host makes it, in state.
    void rebuild(YQ::StateType state)
    {
        // The old page is destroyed before the new one is made, so two pages never exist side by
        // side, and the world gets the new receiver only once that page is constructed.
        world->setReceiver(nullptr);
        page.reset();
        page = std::make_unique<YqElectronicMapPage>();
        world->setReceiver(page.get());
        page->resize(1400, 900);
        page->show();
        page->init(YQ::RealPlayTab, state, nullptr);
        // Handles the events that show and init have queued, so that the tests start from a
        // settled page.
        QApplication::processEvents();
    }
    // Reads the column named v, so each statement has to alias its result as v. Values come back
    // as text, which is why counts are compared with "0" and "1".
    std::string sql(const std::string& statement) { return m_db.scalar(statement, "v"); }

    // Hands the notification straight to the page without passing through the world. world->sent
    // therefore holds only what the code under test sends itself. The parameter lives on the
    // stack, just for the length of the call.
    void notify(int type, const void* data)
    {
        YQ::_NOTIFY_PARAM n;
        n.type = static_cast<YQ::NotifyType>(type);
        n.data = data;
        page->setNotify(&n);
    }
    // The ids used here are 22, which leaves the edit state, 24, which deletes the whole shown
    // map, and 25, which deletes the item selected in the shown view.
    void command(int id) { map_test::sendCommand(*page, id); }
    // True only if both buttons are there; one hidden button is enough for false. isHidden looks
    // at the button's own flag, so the answer does not depend on whether its parents are on
    // screen.
    bool buttonsShown() const { return !page->saveButton()->isHidden() && !page->donotSaveButton()->isHidden(); }
    // A new region "Annex" dropped on the shown map.
    EMapTreeNode* dropRegion(EMapView* view)
    {
        // The handler has to be in place before doDrop, which opens the dialog and waits for its
        // answer. It is removed afterwards so that a later dialog is not filled in with "Annex".
        world->dialogHandler = [](QDialog& dialog) {
            dialog.findChild<CustomizeMapNodePropertyWidget*>()->_nameEdit->setText(QStringLiteral("Annex"));
            dialog.findChild<QPushButton*>("addMapAddBtn")->click();
        };
        QMimeData data;
        // Item type 4 makes a region. Such a drop needs no source widget, hence the nullptr, while
        // a camera drop is accepted only with a source, so dropCamera passes the view.
        data.setData("int/itemType", "4");
        EMapTreeNode* region = view->doDrop(&data, nullptr, 1, 2).second;
        world->dialogHandler = nullptr;
        return region;
    }
    // Camera ch-4 dropped on the shown map at (12.5, -7): a new item.
    EMapTreeNode* dropCamera(EMapView* view)
    {
        // ch-4 is used because it has no item on the map yet; a channel already there would give
        // back its existing node instead of a new one. The caller owns the mime data, so it is
        // kept in a unique_ptr.
        std::unique_ptr<QMimeData> data(TreeNodeDrag::makeMimeData(world->channel("ch-4")));
        return view->doDrop(data.get(), view, 12.5, -7).second;
    }

    QTemporaryDir m_dir;
    QString picture;
    std::unique_ptr<MapWorld> world;
    std::unique_ptr<YqElectronicMapPage> page;
    testing_support::ScratchDatabase m_db;
};

// Walks the page through its states and checks that the edit parts follow, and that a question
// comes only when there is something to lose.
TEST_F(MapPage, ReportsItselfAndShowsItsEditPartsOnlyInTheEditState)
{
    EXPECT_EQ(7, page->pageData().pageType);
    EXPECT_EQ(QStringLiteral("Electronic Map"), page->pageData().name);
    EXPECT_FALSE(page->pageData().independentWindow);
    EXPECT_EQ(nullptr, page->pageData().viewNode);
    EXPECT_FALSE(page->pageData().carousel);

    struct Row {
        YQ::StateType state;
        bool editParts;
    };
    // SetUp leaves the page in the edit state, so the three rows go out of it, into it and out
    // again, and each one is a real change of state. The two bars and both map views have to take
    // the state over each time.
    for (const Row& row : {Row{YQ::NormalState, false}, Row{YQ::SettingState, true}, Row{YQ::NormalState, false}}) {
        SCOPED_TRACE(row.state);
        page->setState(row.state);
        EXPECT_EQ(row.editParts, !page->leftBar()->addNewMapBtn()->isHidden());
        EXPECT_EQ(row.editParts, !page->leftBar()->addItemsPanel()->isHidden());
        EXPECT_EQ(row.editParts, !page->propertyBar()->isHidden());
        EXPECT_EQ(row.state, page->leftBar()->state());
        EXPECT_EQ(row.state, page->customizeMapView()->state());
        EXPECT_EQ(row.state, page->gisMapView()->state());
    }
    EXPECT_TRUE(world->boxes.empty()) << "nothing changed, nothing asked";
    EXPECT_FALSE(buttonsShown());

    // A change in the view state shows no buttons.
    notify(YQ::NotifyEMapShow, world->node(map_test::plant()));
    // The rename counts as a change of the tree and stays pending, which is what makes the next
    // setState ask.
    world->node(map_test::plant())->setNodeData(EMapDataDisplayName, QStringLiteral("Renamed"));
    EXPECT_FALSE(buttonsShown());
    // Setting the view state again with changes asks again.
    world->answers = {1};
    // The page is already in the view state, so the question depends on the pending change and not
    // on a change of state. Answer 1 is Cancel, therefore no save message follows.
    page->setState(YQ::NormalState);
    EXPECT_EQ((Boxes{kQuestion}), world->boxes);
}

// Each row makes one unsaved region, leaves the edit state by command 22 and compares the boxes,
// the buttons, the database and the tree's changed flag.
TEST_F(MapPage, LeavingTheEditStateWithChangesAsksThenSavesOrGivesUp)
{
    // answer is the button chosen in the question: 0 for Ok, 1 for Cancel. buttonsAfter also
    // stands for the expected changed flag, since the buttons have to stay exactly as long as
    // something is unsaved.
    struct Row {
        const char* what;
        int answer;
        bool databaseUp;
        Boxes boxes;
        bool saved;
        bool buttonsAfter;
    };
    // In the third row Ok is chosen while the client has no database: the question is followed by
    // the failure box, no row is written, and both the buttons and the changed flag stay.
    const Row rows[] = {
        {"Ok saves", 0, true, {kQuestion, kSaved}, true, false},
        {"Cancel gives up", 1, true, {kQuestion}, false, false},
        {"a failed save keeps everything", 0, false, {kQuestion, kFailed}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        connectDatabase();
        rebuild(YQ::SettingState);
        // Cleared after the rebuild, so that only the boxes of this row's own leaving are
        // compared.
        world->boxes.clear();
        notify(YQ::NotifyEMapShow, world->node(map_test::plant()));
        EMapTreeNode* added = dropRegion(page->customizeMapView());
        ASSERT_NE(nullptr, added);
        // The GUID is copied now because giving up reloads the tree, after which the node behind
        // added is gone. The checks further down use only the GUID.
        const std::string guid = added->nodeData(EMapDataGuid).toString().toStdString();
        EXPECT_TRUE(buttonsShown());
        // Released after the drop and before the command, so it is the save alone that meets the
        // missing connection. The fixture's own access to the database is separate, so sql can
        // still count the rows.
        if (!row.databaseUp)
            CSystemInfo::ReleaseInstence();
        world->answers = {row.answer};
        command(22);
        // The state changes in all three rows, even when the save fails; a failure keeps the
        // changes, not the edit state.
        EXPECT_EQ(YQ::NormalState, page->state());
        EXPECT_EQ(row.boxes, world->boxes);
        EXPECT_EQ(row.buttonsAfter, buttonsShown());
        EXPECT_EQ(row.saved ? "1" : "0", sql("select count(*) as v from mapinfo where MapGuid = '" + guid + "'"));
        EXPECT_EQ(row.buttonsAfter, yqEMapTree()->isDataChanged());
        // Giving up empties the display as well: no current view, both map views hidden and no
        // breadcrumb, because the nodes they showed belonged to the tree before the reload.
        if (row.answer == 1) {
            EXPECT_EQ(nullptr, world->node(guid)) << "the tree was reloaded";
            EXPECT_EQ(nullptr, page->curMapView());
            EXPECT_TRUE(page->customizeMapView()->isHidden());
            EXPECT_TRUE(page->gisMapView()->isHidden());
            EXPECT_EQ(nullptr, page->navigationBar()->curMapNode());
            EXPECT_EQ(2, page->leftBar()->eMapModel()->rowCount()) << "the left bar shows the reloaded tree";
        }
        if (!row.databaseUp) {
            // Save still saves once the database is back.
            connectDatabase();
            // The page is in the view state by now, yet Save still has the region to write. It
            // asks nothing first, so the success box is the only one.
            world->boxes.clear();
            page->saveButton()->click();
            EXPECT_EQ((Boxes{kSaved}), world->boxes);
            EXPECT_FALSE(buttonsShown());
            EXPECT_EQ("1", sql("select count(*) as v from mapinfo where MapGuid = '" + guid + "'"));
        }
    }

    // unInit asks the same question.
    rebuild(YQ::SettingState);
    notify(YQ::NotifyEMapShow, world->node(map_test::plant()));
    ASSERT_NE(nullptr, dropRegion(page->customizeMapView()));
    world->boxes.clear();
    // With Cancel, unInit drops the changes, so the tree is unchanged afterwards and no save box
    // appears.
    world->answers = {1};
    page->unInit(nullptr);
    EXPECT_EQ((Boxes{kQuestion}), world->boxes);
    EXPECT_FALSE(yqEMapTree()->isDataChanged());
}

// Follows notifications from the page to its views and bars: which view is current, which node
// each part holds and what the page sends on in return.
TEST_F(MapPage, NotificationsReachTheViewsAndBarsInTurn)
{
    // Drops what was sent while the page was set up, so that the list compared below starts with
    // the first map shown.
    world->sent.clear();
    notify(YQ::NotifyEMapShow, world->node(map_test::plant()));
    EXPECT_EQ(page->customizeMapView(), page->curMapView());
    EXPECT_FALSE(page->customizeMapView()->isHidden());
    EXPECT_TRUE(page->gisMapView()->isHidden());
    EXPECT_EQ(world->node(map_test::plant()), page->customizeMapView()->mapNode());
    EXPECT_EQ(world->node(map_test::plant()), page->navigationBar()->curMapNode());
    // The model keeps the tree node in the index's internal pointer, so the selected row can be
    // compared with a node directly.
    EXPECT_EQ(world->node(map_test::plant()),
              static_cast<EMapTreeNode*>(page->leftBar()->eMapTreeView()->currentIndex().internalPointer()));
    EXPECT_EQ(world->node(map_test::plant()), page->propertyBar()->curNode());
    EXPECT_EQ((std::vector<int>{YQ::NotifyEMapNodeSelected}), world->sentTypes()) << "the shown map's 36";
    // The view was laid out when the first map fixed the scene.
    EXPECT_GT(page->customizeMapView()->width(), 500);
    // The scene is 0.8 times as wide as the view: a view 1000 wide gives a scene of 800. Both
    // sides are cut to whole numbers because the product may have a fraction.
    EXPECT_EQ(static_cast<int>(0.8 * page->customizeMapView()->width()),
              static_cast<int>(page->customizeMapView()->scene()->sceneRect().width()));

    notify(YQ::NotifyEMapShow, world->node("gm-1"));
    EXPECT_EQ(page->gisMapView(), page->curMapView());
    EXPECT_TRUE(page->customizeMapView()->isHidden());
    // The property bar and the map views treat this differently: the bar takes any node, while the
    // current view changes only for a map.
    notify(YQ::NotifyEMapShow, world->node("it-3"));
    EXPECT_EQ(page->gisMapView(), page->curMapView()) << "an item is no map";
    EXPECT_EQ(world->node("it-3"), page->propertyBar()->curNode()) << "but its editor shows";

    notify(YQ::NotifyEMapRegionOpen, world->node(map_test::hall()));
    EXPECT_EQ(page->customizeMapView(), page->curMapView());
    EXPECT_EQ(world->node(map_test::hall()), page->customizeMapView()->mapNode());
    // The buttons run from the shown node up to the root: Hall, Plant, root. Index 1 is therefore
    // Plant, the parent.
    ASSERT_EQ(3u, page->navigationBar()->buttons().size());
    page->navigationBar()->buttons()[1]->click();
    EXPECT_EQ(world->node(map_test::plant()), page->customizeMapView()->mapNode()) << "the breadcrumb opens the parent";

    // 25 goes on to the shown view.
    MyGraphicsScene* scene = page->customizeMapView()->scene();
    // The scene finds its items by the channel they refer to, ch-1, while the tree knows the same
    // item as it-1.
    MyGraphicsItem* camera = scene->findItem(QStringLiteral("ch-1"));
    ASSERT_NE(nullptr, camera);
    // Command 25 works on the selection, so the camera has to be selected first.
    scene->selectItem(camera);
    command(25);
    EXPECT_EQ(nullptr, world->node("it-1"));
    EXPECT_EQ(nullptr, page->propertyBar()->curNode()) << "37 took the editor away";
    EXPECT_TRUE(buttonsShown());
}

// Checks command 24 in the view state, with Cancel, with Ok and with no map shown, then the two
// answers to giving up.
TEST_F(MapPage, DeletingTheWholeMapAsksAndMarksEverythingBelowIt)
{
    page->setState(YQ::NormalState);
    notify(YQ::NotifyEMapShow, world->node(map_test::hall()));
    command(24);
    EXPECT_TRUE(world->boxes.empty()) << "nothing in the view state";
    EXPECT_NE(nullptr, world->node(map_test::plant()));

    page->setState(YQ::SettingState);
    // The region Hall is on show, not Plant. The command still goes for the whole map, so the
    // deletion below has to start at Plant.
    notify(YQ::NotifyEMapShow, world->node(map_test::hall()));
    world->answers = {1};
    command(24);
    EXPECT_EQ((Boxes{"Are you sure about deleting this whole map?"}), world->boxes);
    EXPECT_NE(nullptr, world->node(map_test::plant())) << "Cancel keeps it";
    EXPECT_FALSE(yqEMapTree()->isDataChanged());

    // Boxes were last compared after the Cancel; this second question is not looked at, only its
    // effect.
    world->answers = {0};
    command(24);
    // Plant goes together with its region and the items on both, although only the region was
    // shown. The other map, gm-1, has to survive, which leaves one row in the left bar.
    for (const std::string& gone : {map_test::plant(), map_test::hall(), std::string("it-1"), std::string("it-2")})
        EXPECT_EQ(nullptr, world->node(gone)) << gone;
    EXPECT_NE(nullptr, world->node("gm-1"));
    EXPECT_EQ(nullptr, page->curMapView());
    EXPECT_TRUE(page->customizeMapView()->isHidden());
    EXPECT_EQ(nullptr, page->customizeMapView()->mapNode());
    EXPECT_EQ(1, page->leftBar()->eMapModel()->rowCount());
    EXPECT_TRUE(buttonsShown());

    // Ok without a shown map changes nothing.
    world->answers = {0};
    // The deletion has left no current view, so the command has no map to work on, even with an Ok
    // waiting.
    command(24);
    EXPECT_NE(nullptr, world->node("gm-1"));

    // "Don't save" asks; Cancel keeps the changes, Ok throws them away.
    world->boxes.clear();
    // The answers are used up in order: the first click gets Cancel, the second Ok.
    world->answers = {1, 0};
    page->donotSaveButton()->click();
    EXPECT_EQ(nullptr, world->node(map_test::plant()));
    page->donotSaveButton()->click();
    EXPECT_EQ((Boxes{"Are you sure you want to give up saving?", "Are you sure you want to give up saving?"}),
              world->boxes);
    // The deletion was never saved, so a reload brings Plant back.
    EXPECT_NE(nullptr, world->node(map_test::plant())) << "reloaded";
    EXPECT_FALSE(buttonsShown());
}

// Makes a map, a camera and a region in one go, saves them once, checks the rows column by column
// and then shows the same map in a new page.
TEST_F(MapPage, SavedMapsRegionsAndCamerasAreReadBackAndShownByANewPage)
{
    LeftBar* bar = page->leftBar();
    // Answers two dialogs with one handler. world->dialogs already counts the open dialog, so the
    // first one, for the map, is named "Yard" and the later one, for the region, "Gate". The
    // camera drop in between opens none. The local picture hides the member of that name, hence
    // this->picture for the path.
    world->dialogHandler = [this](QDialog& dialog) {
        auto* picture = dialog.findChild<CustomizeMapNodePropertyWidget*>();
        picture->_nameEdit->setText(dialog.objectName() == "addCustomizedMapDlg" && world->dialogs == 1
                                        ? QStringLiteral("Yard")
                                        : QStringLiteral("Gate"));
        picture->_imageFileEdit->setText(this->picture);
        dialog.findChild<QPushButton*>("addMapAddBtn")->click();
    };
    bar->onMenuActionTriggered(bar->customizedMapAction());
    // A newly added map is shown at once, so the view's node is the new map and the drops below
    // land on it.
    EMapTreeNode* yard = page->customizeMapView()->mapNode();
    ASSERT_NE(nullptr, yard);
    const std::string yardGuid = yard->nodeData(EMapDataGuid).toString().toStdString();
    EMapTreeNode* camera = dropCamera(page->customizeMapView());
    ASSERT_NE(nullptr, camera);
    QMimeData regionData;
    regionData.setData("int/itemType", "4");
    const EMapView::DropResult region = page->customizeMapView()->doDrop(&regionData, nullptr, -30, 40);
    // A 1 means that the drop was accepted as new; a 2 would mean an item that was there before.
    ASSERT_EQ(1, region.first);
    const std::string regionGuid = region.second->nodeData(EMapDataGuid).toString().toStdString();

    page->saveButton()->click();
    EXPECT_EQ((Boxes{kSaved}), world->boxes);
    // Starts with a blank because it is appended directly to "select ... as v".
    const std::string yardRow = " from mapinfo where MapGuid = '" + yardGuid + "'";
    EXPECT_EQ("Yard", sql("select MapName as v" + yardRow));
    EXPECT_EQ("1", sql("select MapType as v" + yardRow));
    EXPECT_EQ("", sql("select ParentMapGuid as v" + yardRow));
    // Only the end of the path is looked for, since the folder before it depends on where the test
    // runs. It is named after the map's GUID and so differs from the path typed into the dialog.
    EXPECT_NE(std::string::npos, sql("select Customize_Image_Path as v" + yardRow).find("/emap/pic/" + yardGuid))
        << "the map's own copy of the picture";
    const std::string regionRow = " from mapinfo where MapGuid = '" + regionGuid + "'";
    EXPECT_EQ(yardGuid, sql("select ParentMapGuid as v" + regionRow)) << "the real parent, not the placeholder";
    EXPECT_EQ("Gate", sql("select MapName as v" + regionRow));
    EXPECT_EQ("-30", sql("select Gis_Pos_X as v" + regionRow));
    // The map has just one camera, so its GUID is enough to pick the row. MapItemGuid holds the
    // channel's GUID, not one of the item's own.
    const std::string itemRow = " from mapitemparam where MapInfoGuid = '" + yardGuid + "'";
    EXPECT_EQ("ch-4", sql("select MapItemGuid as v" + itemRow));
    EXPECT_EQ("4", sql("select MapItemType as v" + itemRow));
    EXPECT_EQ("12.5", sql("select MapItemPos_X as v" + itemRow));
    EXPECT_EQ("-7", sql("select MapItemPos_Y as v" + itemRow));

    rebuild(YQ::NormalState);
    // Looked up again by GUID instead of through yard, so that the check rests on the tree the new
    // page works with.
    EMapTreeNode* again = world->node(yardGuid);
    ASSERT_NE(nullptr, again);
    notify(YQ::NotifyEMapShow, again);
    MyGraphicsScene* scene = page->customizeMapView()->scene();
    ASSERT_EQ(2, scene->items().size()) << "the camera and the region";
    MyGraphicsItem* shown = scene->findItem(QStringLiteral("ch-4"));
    ASSERT_NE(nullptr, shown);
    // Both numbers survive the way through text and back exactly: 12.5 and -7 are stored as
    // written and need no rounding.
    EXPECT_EQ(QPointF(12.5, -7), shown->pos());
    EXPECT_EQ(QStringLiteral("Cam 4"), shown->displayName());
}

} // namespace
