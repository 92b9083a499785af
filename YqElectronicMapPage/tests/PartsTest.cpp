// The map page's parts offscreen over the map world: what a drop makes
// (the drop table with forged payloads, the position texts), drops on the
// picture map, the add-map dialogs and the maps they make, the breadcrumb,
// the property bar and the left bar.
#include "MapWorld.h"

#include <AddCustomizedMapDlg.h>
#include <AddGisMapDlg.h>
#include <CustomizeMapView.h>
#include <EMapDrop.h>
#include <LeftBar.h>
#include <MapRecords.h>
#include <MyGraphicsItem.h>
#include <MyGraphicsScene.h>
#include <NodeNavigationBar.h>
#include <NodeNavigationBarButton.h>
#include <PropertyBar.h>

#include <ChannelNodePropertyWidget.h>
#include <CustomizeMapNodePropertyWidget.h>
#include <EMapModel.h>
#include <GisMapNodePropertyWidget.h>
#include <TreeNodeDrag.h>
#include <VideoListModel.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsSceneDragDropEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace emap_page;
using map_test::MapWorld;

namespace {

// Reads a map's or region's record. QVariant::value gives a default record when the stored type is
// another one, so a call with an item node would not fail but return empty fields.
QD_EMAP_INFO recordOf(EMapTreeNode* node)
{
    return node->nodeData(EMapDataRecord).value<QD_EMAP_INFO>();
}

// Items carry a different record type than maps, hence a reader of their own.
QD_EMAP_ITEM_PARAM itemRecordOf(EMapTreeNode* node)
{
    return node->nodeData(EMapDataRecord).value<QD_EMAP_ITEM_PARAM>();
}

// Takes the format and the bytes as they are, so a test can forge payloads that makeMimeData would
// not produce.
std::unique_ptr<QMimeData> mime(const QString& format, const QByteArray& data)
{
    auto m = std::make_unique<QMimeData>();
    m->setData(format, data);
    return m;
}

// The payload names the node by its address, so the node has to stay alive until the drop is done.
// The returned pointer owns the mime data.
std::unique_ptr<QMimeData> cameraMime(CTreeNodeInfo* node)
{
    return std::unique_ptr<QMimeData>(TreeNodeDrag::makeMimeData(node));
}

// Accepts an add-map dialog with the texts given, leaving the others as
// they start.
std::function<void(QDialog&)> fill(const QString& name, const QString& path = QString())
{
    // Captures the texts by value because the handler runs long after fill has returned. The type
    // of the dialog decides which fields are filled: path is used for the picture dialog only,
    // which regions use too. Any other dialog is left unanswered.
    return [name, path](QDialog& dialog) {
        if (auto* picture = qobject_cast<AddCustomizedMapDlg*>(&dialog)) {
            picture->propertyWidget()->_nameEdit->setText(name);
            picture->propertyWidget()->_imageFileEdit->setText(path);
            picture->addButton()->click();
        } else if (auto* gis = qobject_cast<AddGisMapDlg*>(&dialog)) {
            gis->propertyWidget()->_nameEdit->setText(name);
            gis->addButton()->click();
        }
    };
}

// Tests the parts one at a time, without a page or a database. Each test makes its own widgets in
// its body, so they are destroyed before TearDown takes the world away.
class MapParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        CClientContent content = map_test::mapContent();
        // Adds a region below Hall, which gives the path Plant, Hall, Deep that the breadcrumb
        // test needs. It has to be in the content before the world is made from it.
        QD_EMAP_INFO deep = map_test::mapRecord("rg-2", "Deep", map_test::hall());
        content.maps.push_back(deep);
        world = std::make_unique<MapWorld>(content);
        // No page is there to load the tree, so the fixture builds it itself.
        yqEMapTree()->create();
    }
    void TearDown() override { world.reset(); }

    std::unique_ptr<MapWorld> world;
};

// The first value of a drop's result is 0 for refused, 1 for accepted and 2 for a camera that is
// already on the map; the second is the node made or found.
TEST_F(MapParts, ADropMakesANodeOnlyFromWhatItTrulyNames)
{
    CustomizeMapView view;
    view.resize(1000, 600);
    // Stands for a drag that began in this program. Qt gives a null source for a drag from another
    // one, and a camera's address means nothing there.
    const QObject* here = &view;
    EXPECT_EQ(0, view.doDrop(cameraMime(world->channel("ch-4")).get(), here, 1, 2).first) << "no map shown";
    view.setState(YQ::SettingState);
    view.showMap(world->node(map_test::plant()));

    CTreeNodeInfo* device = world->client()->GetDeviceTree()->GetChildrenNode().front();
    // A valid address that belongs to no tree node. The drop may treat an address as a node only
    // after finding it among the known ones.
    int bogus = 0;
    struct Row {
        const char* what;
        std::unique_ptr<QMimeData> data;
        const QObject* source;
        int result;
        const char* found; // the item given back with a 2
    };
    // Every row has to leave the tree as it is. A region below the shown map counts too: ch-2 sits
    // on Hall but is found from Plant. Item type 6 gives a 1 without a node, so a 1 alone does not
    // promise one. The item type has to be a plain number that fits an int; a tail, a blank or an
    // empty text is refused, not read as far as it goes.
    Row rows[] = {
        {"a camera already on the map", cameraMime(world->channel("ch-1")), here, 2, "it-1"},
        {"a camera on a region below", cameraMime(world->channel("ch-2")), here, 2, "it-2"},
        {"from another program", cameraMime(world->channel("ch-4")), nullptr, 0, nullptr},
        {"an address of no node", mime(TreeNodeDrag::mimeType(), QByteArray::number(quintptr(&bogus))), here, 0,
         nullptr},
        {"a device, not a channel", cameraMime(device), here, 0, nullptr},
        {"no number", mime(TreeNodeDrag::mimeType(), "abc"), here, 0, nullptr},
        {"item type 6 is no camera", mime("int/itemType", "6"), nullptr, 1, nullptr},
        {"item type with a tail", mime("int/itemType", "4x"), here, 0, nullptr},
        {"item type with a blank", mime("int/itemType", " 4"), here, 0, nullptr},
        {"item type empty", mime("int/itemType", ""), here, 0, nullptr},
        {"item type beyond int", mime("int/itemType", "99999999999"), here, 0, nullptr},
        {"item type 0", mime("int/itemType", "0"), here, 0, nullptr},
        {"another format", mime("text/plain", "4"), here, 0, nullptr},
    };
    // Taken before the loop, so that the one comparison after it covers all rows together.
    const int nodes = yqEMapTree()->nodeCount();
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        const EMapView::DropResult result = view.doDrop(row.data.get(), row.source, 5, 6);
        EXPECT_EQ(row.result, result.first);
        EXPECT_EQ(row.found != nullptr ? world->node(row.found) : nullptr, result.second);
    }
    EXPECT_EQ(nodes, yqEMapTree()->nodeCount()) << "nothing was added";
    EXPECT_FALSE(yqEMapTree()->isDataChanged());
    EXPECT_EQ(0, world->dialogs) << "no region dialog was opened";

    // Both formats: the address decides, and a bad one is refused.
    auto both = mime(TreeNodeDrag::mimeType(), "12345");
    // Item type 4 alone would open the region dialog. With 12345 as the address the drop is
    // refused without one, so there is no falling back to the second format.
    both->setData("int/itemType", "4");
    EXPECT_EQ(0, view.doDrop(both.get(), here, 5, 6).first);
    EXPECT_EQ(0, world->dialogs);

    // A region whose dialog is cancelled makes nothing.
    EXPECT_EQ(0, view.doDrop(mime("int/itemType", "4").get(), here, 120.5, 80).first);
    // No handler is set yet, so the dialog is cancelled. The count goes from 0 to 1, which shows
    // that it was really opened.
    EXPECT_EQ(1, world->dialogs);
    EXPECT_FALSE(yqEMapTree()->isDataChanged());
    // An empty name is accepted and replaced by "New region".
    world->dialogHandler = fill(QString());
    const EMapView::DropResult region = view.doDrop(mime("int/itemType", "4").get(), nullptr, 120.5, 80);
    ASSERT_EQ(1, region.first);
    ASSERT_NE(nullptr, region.second);
    EXPECT_EQ(world->node(map_test::plant()), region.second->parent());
    EXPECT_EQ(EMapNodeHotRegion, region.second->nodeData(EMapDataNodeType).toInt());
    EXPECT_EQ(QStringLiteral("New region"), region.second->nodeData(EMapDataDisplayName).toString());
    // The position is kept as text, so 80 is stored without a decimal point.
    EXPECT_EQ("120.5", qd::readText(recordOf(region.second).posX));
    EXPECT_EQ("80", qd::readText(recordOf(region.second).posY));
    EXPECT_EQ(EMapStatusNew, region.second->nodeDataStatus());
    EXPECT_TRUE(yqEMapTree()->isDataChanged());

    // A new camera; then one whose item was deleted but not saved.
    const EMapView::DropResult camera = view.doDrop(cameraMime(world->channel("ch-4")).get(), here, 113.2751, 1e6);
    ASSERT_EQ(1, camera.first);
    ASSERT_NE(nullptr, camera.second);
    const QD_EMAP_ITEM_PARAM item = itemRecordOf(camera.second);
    EXPECT_EQ("ch-4", qd::readText(item.refGuid));
    EXPECT_EQ("Cam 4", qd::readText(item.displayName));
    EXPECT_EQ(QD_EMAP_ITEM_CAMERA, item.itemType);
    // Six significant digits are kept: 113.2751 loses its last digit, and 1e6 needs seven digits
    // and turns to the exponent form.
    EXPECT_EQ("113.275", qd::readText(item.posX));
    EXPECT_EQ("1e+06", qd::readText(item.posY));
    // 32 hexadecimal digits and four hyphens, without braces.
    EXPECT_EQ(36u, qd::readText(item.itemGuid).size()) << "a new GUID";
    // The same channel gave a 2 in the table above. Once its item is deleted it no longer counts
    // as present, even before a save, so the drop makes a new one.
    yqEMapTree()->deleteNode(world->node("it-1"), false);
    const EMapView::DropResult again = view.doDrop(cameraMime(world->channel("ch-1")).get(), here, 0, 0);
    EXPECT_EQ(1, again.first);
    EXPECT_NE(nullptr, again.second);
}

// Pins the text form in which coordinates reach the records; a change here would change what is
// stored.
TEST_F(MapParts, PositionsAreWrittenWithSixSignificantDigits)
{
    // The form is that of printf's %g: trailing zeros go, and an exponent appears below 1e-4 or
    // from 1e6 on. So 0.0001 is still written out while 0.00001 becomes 1e-05, and 999999.4 rounds
    // to 999999 and just stays without one.
    const std::pair<double, const char*> rows[] = {
        {113.2751, "113.275"}, {640.0, "640"}, {1e6, "1e+06"}, {120.5, "120.5"}, {-23.1171, "-23.1171"},
        {0.0001, "0.0001"},    {0.00001, "1e-05"}, {999999.4, "999999"}, {0.0, "0"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QString::fromLatin1(row.second), MapRecords::coordinateText(row.first)) << row.first;
}

// Sends real drag events to the scene and tells three cases apart: a new camera, one already on
// this map, and one on a region below it.
TEST_F(MapParts, DropsOnThePictureMapAddOrMoveItems)
{
    CustomizeMapView view;
    view.resize(1000, 600);
    // The view needs its size before the first map fixes the scene: 0.8 times 1000 gives a scene
    // 800 wide, from x = -400 to 400. The edge values below rest on this.
    view.show();
    QApplication::processEvents();
    view.setState(YQ::SettingState);
    view.showMap(world->node(map_test::plant()));
    MyGraphicsScene* scene = view.scene();
    // Sends a move and then the drop at the same point, and returns only whether the move was
    // accepted. The drop is sent even after a refused move, so a test has to look at the items for
    // its effect. sendEvent delivers at once, so the mime data may end with the call.
    auto drop = [&](CTreeNodeInfo* channel, const QPointF& at) {
        std::unique_ptr<QMimeData> data = cameraMime(channel);
        QGraphicsSceneDragDropEvent move(QEvent::GraphicsSceneDragMove);
        move.setMimeData(data.get());
        move.setScenePos(at);
        move.setSource(&view);
        QApplication::sendEvent(scene, &move);
        QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
        event.setMimeData(data.get());
        event.setScenePos(at);
        event.setSource(&view);
        QApplication::sendEvent(scene, &event);
        return move.isAccepted();
    };
    // Finds the item drawn for a node. The cast gives null for graphics items of another type,
    // which are passed over; the result is null if the node has no item.
    auto itemOf = [&](EMapTreeNode* node) -> MyGraphicsItem* {
        for (QGraphicsItem* each : scene->items()) {
            auto* mapItem = qgraphicsitem_cast<MyGraphicsItem*>(each);
            if (mapItem != nullptr && mapItem->node() == node)
                return mapItem;
        }
        return nullptr;
    };

    // 398 is 2 short of the right edge, nearer than half an item's width. An item that is moved
    // would be pushed inwards there.
    EXPECT_TRUE(drop(world->channel("ch-4"), QPointF(398, 0)));
    // Searched by channel, since the new item's own GUID is not known here.
    EMapTreeNode* added = yqEMapTree()->findNode("ch-4", EMapDataRefGuid, world->node(map_test::plant()));
    ASSERT_NE(nullptr, added);
    ASSERT_NE(nullptr, itemOf(added));
    EXPECT_EQ(QPointF(398, 0), itemOf(added)->pos()) << "a new item keeps its drop point near the edge";

    drop(world->channel("ch-1"), QPointF(-1000, 30));
    // Half the width is cut to a whole number, as in the bound itself. For an item 33 wide hw
    // would be 16, and the far left drop would end at x = -384.
    const double hw = static_cast<int>(0.5 * itemOf(world->node("it-1"))->boundingRect().width());
    EXPECT_EQ(QPointF(-400 + hw, 30), itemOf(world->node("it-1"))->pos()) << "moved, and bounded";
    // The node has to hold the bounded position, not the -1000 of the drop, because the node is
    // what gets saved.
    EXPECT_EQ(QPointF(-400 + hw, 30), world->node("it-1")->nodeData(EMapDataPos).toPointF());

    // The drop falls on Plant while the camera belongs to Hall, so neither its position nor the
    // number of items shown may change.
    const QPointF before = world->node("it-2")->nodeData(EMapDataPos).toPointF();
    const int items = scene->items().size();
    drop(world->channel("ch-2"), QPointF(100, 100));
    EXPECT_EQ(before, world->node("it-2")->nodeData(EMapDataPos).toPointF()) << "it stays on its region";
    EXPECT_EQ(items, scene->items().size());

    // 450 lies beyond the right edge at 400.
    EXPECT_FALSE(drop(world->channel("ch-3"), QPointF(450, 0))) << "outside the scene rectangle";
}

// Checks the texts the two dialogs start with, then the records made from them, with empty, wrong
// and overlong input.
TEST_F(MapParts, TheAddMapDialogsStartAsTheyShouldAndTheirMapsFitTheirFields)
{
    AddGisMapDlg gis;
    EXPECT_EQ(QSize(300, 430), gis.size());
    EXPECT_EQ(QStringLiteral("Add gis map"), gis.windowTitle());
    // The dialog is not run; clicking the button is enough to set its result. The fields are
    // untouched, so the texts below are the ones it starts with.
    gis.addButton()->click();
    EXPECT_EQ(QDialog::Accepted, gis.result());
    EXPECT_EQ(QStringLiteral("New gis"), gis.name());
    EXPECT_EQ(QStringLiteral("113.275"), gis.lng());
    EXPECT_EQ(QStringLiteral("23.117"), gis.lat());
    EXPECT_EQ(QStringLiteral("15"), gis.zoom());
    EXPECT_TRUE(gis.cityName().isEmpty());
    AddCustomizedMapDlg picture;
    EXPECT_EQ(QSize(300, 230), picture.size());
    EXPECT_EQ(QStringLiteral("Add customized map"), picture.windowTitle());
    picture.cancelButton()->click();
    EXPECT_EQ(QDialog::Rejected, picture.result());
    EXPECT_TRUE(picture.name().isEmpty());

    LeftBar bar;
    bar.setState(YQ::SettingState);
    // Runs one menu action with the given answer and returns the node of the first show
    // notification it caused, or null if none was sent. sent is cleared each time, so an earlier
    // map cannot be taken for the new one. The const_cast is needed because notifications carry
    // their data as const.
    auto make = [&](QAction* action, std::function<void(QDialog&)> answer) -> EMapTreeNode* {
        world->dialogHandler = std::move(answer);
        world->sent.clear();
        bar.onMenuActionTriggered(action);
        const std::vector<const void*> shown = world->sentData(YQ::NotifyEMapShow);
        return shown.empty() ? nullptr : static_cast<EMapTreeNode*>(const_cast<void*>(shown.front()));
    };

    // Without a handler the dialog is cancelled, so nothing is shown and the tree stays unchanged.
    EXPECT_EQ(nullptr, make(bar.customizedMapAction(), nullptr)) << "cancelled";
    EXPECT_FALSE(yqEMapTree()->isDataChanged());

    // Neither the missing name nor a picture file that does not exist prevents the map.
    EMapTreeNode* unnamed = make(bar.customizedMapAction(), fill(QString(), QStringLiteral("/no/such.png")));
    ASSERT_NE(nullptr, unnamed);
    EXPECT_EQ(QStringLiteral("New map"), unnamed->nodeData(EMapDataDisplayName).toString());
    EXPECT_EQ(EMapNodePictureMap, unnamed->nodeData(EMapDataNodeType).toInt());
    // The parent is the tree's root, which has no parent itself.
    EXPECT_EQ(nullptr, unnamed->parent()->parent()) << "a top-level map";
    EXPECT_EQ(unnamed, static_cast<EMapTreeNode*>(bar.eMapTreeView()->currentIndex().internalPointer()))
        << "selected in the maps tree";

    // Texts longer than their fields are cut at a character boundary.
    const QString longName = QString(200, QChar(0x00e9));
    // The name's character takes two bytes in UTF-8, so its 200 make 400 bytes; the 63 that remain
    // take 126, and none is cut in half. The path is plain ASCII, 1101 bytes, and keeps 1023.
    const QString longPath = QStringLiteral("/") + QString(1100, QChar('p'));
    EMapTreeNode* cut = make(bar.customizedMapAction(), fill(longName, longPath));
    ASSERT_NE(nullptr, cut);
    const QD_EMAP_INFO cutRecord = recordOf(cut);
    EXPECT_EQ(QString(63, QChar(0x00e9)), QString::fromUtf8(qd::readText(cutRecord.mapName).c_str()));
    EXPECT_EQ(1023u, qd::readText(cutRecord.imagePath).size());

    EMapTreeNode* gisMap = make(bar.gisMapAction(), [](QDialog& dialog) {
        auto* d = qobject_cast<AddGisMapDlg*>(&dialog);
        d->propertyWidget()->_nameEdit->clear();
        d->propertyWidget()->_zoomEdit->setText(QStringLiteral("abc"));
        // 40 digits are more than the position field takes; the first 31 stay. The other
        // coordinate is not touched and keeps its starting text.
        d->propertyWidget()->_xPosEdit->setText(QString(40, QChar('1')));
        d->addButton()->click();
    });
    ASSERT_NE(nullptr, gisMap);
    const QD_EMAP_INFO gisRecord = recordOf(gisMap);
    EXPECT_EQ(QStringLiteral("New gis map"), gisMap->nodeData(EMapDataDisplayName).toString());
    EXPECT_EQ(EMapNodeGisMap, gisMap->nodeData(EMapDataNodeType).toInt());
    EXPECT_EQ(0, gisRecord.zoom) << "a zoom that is no number";
    EXPECT_EQ(std::string(31, '1'), qd::readText(gisRecord.posX));
    EXPECT_EQ("23.117", qd::readText(gisRecord.posY));

    EMapTreeNode* defaults = make(bar.gisMapAction(), [](QDialog& dialog) {
        qobject_cast<AddGisMapDlg*>(&dialog)->addButton()->click();
    });
    ASSERT_NE(nullptr, defaults);
    // The untouched dialog's texts come back as numbers here: "15" as the zoom and the two
    // coordinates as a point with the longitude as x.
    EXPECT_EQ(15, defaults->nodeData(EMapDataZoom).toInt());
    EXPECT_EQ(QPointF(113.275, 23.117), defaults->nodeData(EMapDataPos).toPointF());
}

// Uses the deepest region so that the path has four steps: the shown one, two ancestors that can
// be opened, and the root.
TEST_F(MapParts, TheBreadcrumbShowsThePathAndOpensAncestors)
{
    NodeNavigationBar bar;
    QSignalSpy opened(&bar, &NodeNavigationBar::mapNodeClicked);
    bar.setCurShowMapNode(world->node("rg-2"));
    std::vector<QString> texts;
    for (NodeNavigationBarButton* button : bar.buttons())
        texts.push_back(button->text());
    // The root has no name, so only the separator is left of its text.
    EXPECT_EQ((std::vector<QString>{"Deep> ", "Hall> ", "Plant> ", "> "}), texts) << "from the shown node up";
    ASSERT_EQ(4u, bar.buttons().size());

    // Neither the shown map nor the root is something to open, so both clicks stay silent and the
    // count is still 0.
    bar.buttons()[0]->click(); // the shown map
    bar.buttons()[3]->click(); // the root
    EXPECT_EQ(0, opened.count());
    bar.buttons()[2]->click();
    ASSERT_EQ(1, opened.count());
    EXPECT_EQ(world->node(map_test::plant()), opened[0][0].value<EMapTreeNode*>());

    // The bar follows a rename without being given the node again. The text set then has a blank
    // before the sign that the first text lacks, and the comparison is exact.
    world->node(map_test::plant())->setNodeData(EMapDataDisplayName, QStringLiteral("Works"));
    EXPECT_EQ(QStringLiteral("Works > "), bar.buttons()[2]->text());

    // Null empties the bar and is how it is told that no map is shown.
    bar.setCurShowMapNode(nullptr);
    EXPECT_TRUE(bar.buttons().empty());
    EXPECT_EQ(nullptr, bar.curMapNode());
}

// Compares editor pointers to tell a kept editor from a new one, and their types to see that each
// kind of node gets its own.
TEST_F(MapParts, ThePropertyBarShowsTheChosenNodesEditorOnlyWhileEditing)
{
    PropertyBar bar;
    // Numbers are used for the types: 36 is NotifyEMapNodeSelected, and 37 takes the editor away.
    auto send = [&](int type, EMapTreeNode* node) {
        YQ::_NOTIFY_PARAM n;
        n.type = static_cast<YQ::NotifyType>(type);
        n.data = node;
        bar.setNotify(&n);
    };
    bar.setState(YQ::NormalState);
    EXPECT_TRUE(bar.isHidden());
    send(36, world->node(map_test::plant()));
    EXPECT_EQ(nullptr, bar.propertyWidget()) << "nothing in the view state";

    bar.setState(YQ::SettingState);
    EXPECT_FALSE(bar.isHidden());
    send(36, world->node(map_test::plant()));
    QWidget* first = bar.propertyWidget();
    EXPECT_NE(nullptr, qobject_cast<CustomizeMapNodePropertyWidget*>(first));
    send(34, world->node(map_test::plant()));
    EXPECT_EQ(first, bar.propertyWidget()) << "the same node keeps its editor";
    send(36, world->node("gm-1"));
    EXPECT_NE(nullptr, qobject_cast<GisMapNodePropertyWidget*>(bar.propertyWidget()));
    send(36, world->node("it-1"));
    EXPECT_NE(nullptr, qobject_cast<ChannelNodePropertyWidget*>(bar.propertyWidget()));
    // The editor shown is that of it-1, yet 37 with it-3 removes it: the node named with 37 does
    // not have to be the one being edited.
    send(37, world->node("it-3"));
    EXPECT_EQ(nullptr, bar.propertyWidget());
    EXPECT_EQ(nullptr, bar.curNode());

    send(36, world->node(map_test::plant()));
    QWidget* before = bar.propertyWidget();
    bar.setState(YQ::NormalState);
    // Leaving the edit state drops the editor, and coming back does not restore it; a node has to
    // be selected again.
    EXPECT_EQ(nullptr, bar.propertyWidget());
    bar.setState(YQ::SettingState);
    send(36, world->node(map_test::plant()));
    EXPECT_NE(nullptr, bar.propertyWidget());
    EXPECT_NE(before, bar.propertyWidget()) << "a fresh editor after leaving the edit state";
    // Selecting null clears the bar in the same way as 37.
    send(36, nullptr);
    EXPECT_EQ(nullptr, bar.propertyWidget());
}

// Drives the left bar with real clicks and direct calls, and checks what it sends as well as how
// its two trees follow.
TEST_F(MapParts, TheLeftBarOpensMapsTellsCamerasAndFollowsTheTree)
{
    LeftBar bar;
    // The bar needs a size and has to be shown, because the clicks below are aimed at the
    // rectangles of laid out rows.
    bar.resize(220, 800);
    bar.show();
    // The bar receives its own notifications, as it would through the page.
    world->setReceiver(&bar);
    bar.setState(YQ::NormalState);
    EXPECT_TRUE(bar.addNewMapBtn()->isHidden());
    EXPECT_TRUE(bar.addItemsPanel()->isHidden());
    bar.setState(YQ::SettingState);
    EXPECT_FALSE(bar.addNewMapBtn()->isHidden());
    EXPECT_FALSE(bar.addItemsPanel()->isHidden());
    QApplication::processEvents();

    QTreeView* maps = bar.eMapTreeView();
    const QModelIndex plant = bar.eMapModel()->findIndexOfNode(world->node(map_test::plant()), QModelIndex());
    ASSERT_TRUE(plant.isValid());
    QSignalSpy clicked(world->node(map_test::plant()), &EMapTreeNode::clicked);
    // Item views take their mouse events on the viewport, and visualRect is given in its
    // coordinates.
    QTest::mouseClick(maps->viewport(), Qt::LeftButton, Qt::NoModifier, maps->visualRect(plant).center());
    EXPECT_EQ(1, clicked.count());
    EXPECT_EQ((std::vector<const void*>{world->node(map_test::plant())}), world->sentData(YQ::NotifyEMapShow));

    QTreeView* cameras = bar.cameraTreeView();
    QModelIndex camera;
    // Walks the rows from the top as they are displayed. indexBelow does not enter collapsed
    // branches, so this finds the camera only if its device is expanded.
    for (QModelIndex at = cameras->model()->index(0, 0); at.isValid(); at = cameras->indexBelow(at)) {
        if (at.data().toString() == "Cam 2")
            camera = at;
    }
    ASSERT_TRUE(camera.isValid());
    QTest::mouseClick(cameras->viewport(), Qt::LeftButton, Qt::NoModifier, cameras->visualRect(camera).center());
    EXPECT_EQ((std::vector<const void*>{world->channel("ch-2")}), world->sentData(YQ::NotifyEMapCameraClicked));

    // A search text swaps the tree for a flat list of the matches, here one; an empty text swaps
    // back.
    bar.onCameraListSearchTextChanged(QStringLiteral("Cam 3"));
    EXPECT_TRUE(cameras->isHidden());
    EXPECT_FALSE(bar.cameraListView()->isHidden());
    EXPECT_EQ(1, bar.videoListModel()->rowCount());
    bar.onCameraListSearchTextChanged(QString());
    EXPECT_FALSE(cameras->isHidden());
    EXPECT_TRUE(bar.cameraListView()->isHidden());

    // 36 selects a node of the tree and leaves the selection for others.
    YQ::_NOTIFY_PARAM n;
    n.type = YQ::NotifyEMapNodeSelected;
    n.data = world->node("rg-2");
    bar.setNotify(&n);
    EXPECT_EQ(world->node("rg-2"), static_cast<EMapTreeNode*>(maps->currentIndex().internalPointer()));
    // A node that was never added to the tree. The model has no row for it, so the selection stays
    // on rg-2.
    EMapTreeNode stray(yqEMapTree());
    n.data = &stray;
    bar.setNotify(&n);
    EXPECT_EQ(world->node("rg-2"), static_cast<EMapTreeNode*>(maps->currentIndex().internalPointer()));

    // A rename keeps the model; a deletion rebuilds it.
    QSignalSpy resets(bar.eMapModel(), &QAbstractItemModel::modelReset);
    world->node(map_test::plant())->setNodeData(EMapDataDisplayName, QStringLiteral("Renamed"));
    EXPECT_EQ(0, resets.count());
    // One deletion has to cause exactly one reset; more would rebuild the tree view needlessly.
    yqEMapTree()->deleteNode(world->node("it-1"), false);
    EXPECT_EQ(1, resets.count());

    // Between begin and end the model is empty, so no index can point at a node while the tree is
    // being replaced. End fills it again with the two top-level maps.
    bar.beginUpdateModel();
    EXPECT_EQ(0, bar.eMapModel()->rowCount());
    bar.endUpdateModel();
    EXPECT_EQ(2, bar.eMapModel()->rowCount());
    // The bar is local and dies with the test body, before TearDown runs, so the world has to let
    // go of it here.
    world->setReceiver(nullptr);
}

} // namespace
