// The cell: which window it makes, which drops it takes, the nodes the
// operator dropped outside view editing, the close button, the export check
// box, the property panel, and the decoding of drag data.
#include "GridWorld.h"

#include <CellDropDecoder.h>
#include <LayoutItem.h>
#include <LoopPlayWnd.h>
#include <PlayView.h>
#include <TreeNodeDrag.h>
#include <VideoWnd.h>
#include <VideoWndInfo.h>

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using grid_test::GridWorld;
using grid_test::ItemSpec;
using grid_test::ViewSpec;

namespace {

// Searches from the newest message back, so an earlier panel message never hides a later one. The
// result points into world.sent and must not be used once that list is cleared or grows; it is
// null if no panel message was sent.
const grid_test::Sent* lastPanel(const GridWorld& world)
{
    for (auto s = world.sent.rbegin(); s != world.sent.rend(); ++s) {
        if (s->type == YQ::NotifyPropertyPanel)
            return &*s;
    }
    return nullptr;
}

// Nodes made by CreateNode go back through ReleaseTreeNode, not through delete. Only the nodes a
// test makes itself belong in a Node; those from channelNode are used as plain pointers.
struct NodeRelease {
    void operator()(CTreeNodeInfo* node) const { CTreeNodeInfo::ReleaseTreeNode(node); }
};
using Node = std::unique_ptr<CTreeNodeInfo, NodeRelease>;

// Web pages, pictures, carousels and hot spots carry a view item record;
// other nodes are made without their record.
Node itemNode(int type, const char* text = "")
{
    const bool itemRecord = type == TreeNodeType_HtmlPage || type == TreeNodeType_Image ||
                            type == TreeNodeType_Carousel || type == TreeNodeType_Hotspot;
    if (!itemRecord)
        return Node(CTreeNodeInfo::CreateNode(type, nullptr, 0));
    QD_VIEW_ITEM_RECORD item;
    // Fields that are not written below must read as zero rather than as whatever was on the
    // stack.
    qd::zeroFill(item);
    qd::writeText(item.itemText, text);
    return Node(CTreeNodeInfo::CreateNode(type, &item, 1));
}

// One cell of each sort for a 2x2 view. The tests rely on these positions: 0 is a camera, 1 is
// empty, 2 is a web page and 3 is a picture.
std::vector<ItemSpec> mixed()
{
    return {{0, QD_CAMERA_VIEW_ITEM, "ch-1"},
            {1, QD_EMPTY_VIEW_ITEM, ""},
            {2, QD_WEB_VIEW_ITEM, ""},
            {3, QD_PICTURE_VIEW_ITEM, ""}};
}

} // namespace

// A window can come about in two ways, and both are checked: from the item kind stored in the view
// when it opens, and from the type of a node dropped on an empty cell.
TEST(LayoutItemWindows, TheItemKindOrTheDroppedNodeTypePicksTheWindow)
{
    struct Kind {
        int kind;
        int window;
    };
    // The second number is the expected childType, where 0 means the cell has no window. The last
    // two rows are kinds without a window of their own, one above the range and one below it.
    const Kind kinds[] = {{QD_CAMERA_VIEW_ITEM, 1}, {QD_WEB_VIEW_ITEM, 2}, {QD_PICTURE_VIEW_ITEM, 3},
                          {QD_NO_WINDOW_VIEW_ITEM, 0}, {QD_CAROUSEL_VIEW_ITEM, 5}, {QD_HOTSPOT_VIEW_ITEM, 6},
                          {7, 0}, {-1, 0}};
    std::vector<ItemSpec> items;
    for (int i = 0; i < 8; ++i)
        items.push_back({i, kinds[i].kind, "ch-1"});
    // The ninth cell of the 3x3 layout stays empty and serves as the target of the drops below.
    items.push_back({8, QD_EMPTY_VIEW_ITEM, ""});
    GridWorld world({{"v", QD_LAYOUT_3X3, QD_ASPECT_1_1, 0, items}});
    world.open("v");
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(kinds[i].window, world.view->item(i)->childType()) << "kind " << kinds[i].kind;

    struct Drop {
        int nodeType;
        int window;
    };
    const Drop drops[] = {{TreeNodeType_HtmlPage, 2}, {TreeNodeType_Image, 3}, {TreeNodeType_Carousel, 5},
                          {TreeNodeType_Hotspot, 6}, {TreeNodeType_EMap, 0}, {TreeNodeType_View, 0}};
    // This pointer is kept across the reopens in the loop, so the test also relies on the grid
    // keeping its cell objects when the same view opens again.
    LayoutItem* empty = world.view->item(8);
    // A dropped carousel asks for its entries: the world cancels it.
    for (const Drop& d : drops) {
        // The node lives to the end of the loop body, so it is still valid during the drop, the
        // check and the reopen.
        Node node = itemNode(d.nodeType, "http://127.0.0.1/page");
        empty->setDropNode(node.get());
        EXPECT_EQ(d.window, empty->childType()) << "node type " << d.nodeType;
        world.open("v");
    }
    empty->setDropNode(world.channelNode("ch-2"));
    EXPECT_EQ(1, empty->childType());
    // The cell already holds the camera from the drop above, so a type that is still 1 shows that
    // the null drop neither removed nor replaced it.
    empty->setDropNode(nullptr);
    EXPECT_EQ(1, empty->childType()) << "a null drop does nothing";
}

// Stream 0 is expected only in the enlarged cells: the first of 1P5 and 1P7 and the first two of
// 2P18. Size alone does not decide it, since the single cell of 1X1 expects 1.
TEST(LayoutItemWindows, BigCellsAskForTheMainStream)
{
    struct Case {
        int layout;
        int index;
        int stream;
    };
    const Case cases[] = {{QD_LAYOUT_1P5, 0, 0},  {QD_LAYOUT_1P5, 1, 1},  {QD_LAYOUT_1P7, 0, 0},
                          {QD_LAYOUT_2P18, 0, 0}, {QD_LAYOUT_2P18, 1, 0}, {QD_LAYOUT_2P18, 2, 1},
                          {QD_LAYOUT_1P12, 5, 1}, {QD_LAYOUT_1P12, 0, 1}, {QD_LAYOUT_1X1, 0, 1},
                          {QD_LAYOUT_2X2, 1, 1}};
    // One grid without any view goes through all the layouts, so a cell's answer has to follow the
    // layout set last and not the one it had before.
    PlayView view;
    for (const Case& c : cases) {
        view.setLayoutType(static_cast<__enumQdViewLayoutType>(c.layout), QD_ASPECT_1_1);
        EXPECT_EQ(c.stream, view.item(c.index)->getDefaultBitStream()) << c.layout << "/" << c.index;
    }
}

TEST(LayoutItemWindows, ADroppedCameraGetsATileAskingForItsCellsStream)
{
    std::vector<ItemSpec> items;
    for (int i = 0; i < 20; ++i)
        items.push_back({i, QD_EMPTY_VIEW_ITEM, ""});
    GridWorld world({{"v", QD_LAYOUT_2P18, QD_ASPECT_1_1, 0, items}});
    // The window maker reads this flag each time a window is made, so it has to be false before
    // the first drop. A fake tile would fail the cast to VideoWnd below.
    world.fakeTiles = false;
    world.open("v");
    struct Case {
        int cell;
        int stream;
    };
    // Cells 0 and 1 are the two large ones of 2P18; 2 and 19 are the first and last of the small
    // ones.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{19, 1}}) {
        world.view->item(c.cell)->setDropNode(world.channelNode("ch-1"));
        auto* tile = dynamic_cast<VideoWnd*>(world.view->item(c.cell)->child());
        ASSERT_NE(nullptr, tile) << "cell " << c.cell;
        EXPECT_EQ(c.stream, tile->defaultStreamType()) << "cell " << c.cell;
        // The grid must hand out the tile's own record, the same address and not a copy.
        EXPECT_EQ(tile->info(), world.view->getVideoWndInfo(c.cell));
    }
}

TEST(LayoutItemDrops, WhatACellTakesInUseAndInViewEditing)
{
    GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, mixed()}});
    world.open("v");
    CTreeNodeInfo* camera = world.channelNode("ch-2");
    // The table below keeps plain pointers to these two nodes, so they have to outlive both passes
    // over it.
    Node picture = itemNode(TreeNodeType_Image);
    Node page = itemNode(TreeNodeType_HtmlPage);
    struct Case {
        int cell;
        CTreeNodeInfo* node;
        bool inUse;
        bool editing;
    };
    const Case cases[] = {
        {0, camera, true, true},        {0, page.get(), false, true},   // a tile gives way to a camera only
        {1, camera, true, true},        {1, page.get(), true, true},    // an empty cell takes anything
        {2, camera, false, true},       {2, page.get(), false, true},   // a web page takes nothing in use
        {3, picture.get(), true, true}, {3, camera, false, true},       // a picture gives way to a picture
    };
    // canDrop only asks and drops nothing, so the cells are unchanged and the same table can serve
    // again for view editing.
    for (const Case& c : cases)
        EXPECT_EQ(c.inUse, world.view->item(c.cell)->canDrop(c.node)) << "in use, cell " << c.cell;
    world.view->setState(YQ::SettingState);
    for (const Case& c : cases)
        EXPECT_EQ(c.editing, world.view->item(c.cell)->canDrop(c.node)) << "editing, cell " << c.cell;

    // In view editing the dropped camera replaces the web page and the item
    // becomes a camera item.
    LayoutItem* web = world.view->item(2);
    // The new window is a fake tile, and its updateViewItemNode writes the camera kind and the
    // channel into the item. For ch-2 the record therefore goes from a web item to a camera item
    // with the guid ch-2.
    web->setDropNode(camera);
    EXPECT_EQ(1, web->childType());
    EXPECT_EQ(QD_CAMERA_VIEW_ITEM, web->viewItemNode()->GetViewItem()->itemKind);
    EXPECT_EQ("ch-2", qd::readText(web->viewItemNode()->GetViewItem()->channelGuid));

    // A cell of no view refuses in view editing.
    world.send(YQ::NotifyOpenView, nullptr);
    // With no view open the layout is set by hand, so that there is a cell to ask. The grid is
    // still in view editing here.
    world.view->setLayoutType(QD_LAYOUT_2X2, QD_ASPECT_1_1);
    EXPECT_FALSE(world.view->item(0)->canDrop(camera));
}

TEST(LayoutItemDrops, ViewEditingWithoutTheViewGroupsRightRefusesDropsAndHidesTheCloseButton)
{
    // The last argument takes the view right away; the rest matches the worlds in which the same
    // drop is accepted.
    GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, mixed()}}, 1, false);
    world.open("v");
    world.view->setState(YQ::SettingState);
    // The selected cell holds a camera, so neither an empty cell nor a missing selection can
    // explain the hidden button.
    world.view->setSelectedWndIndex(0);
    // Cell 1 is empty and would take any node in view editing if the right were there.
    EXPECT_FALSE(world.view->item(1)->canDrop(world.channelNode("ch-2")));
    auto* close = world.view->item(0)->findChild<QPushButton*>();
    EXPECT_TRUE(close->isHidden());
    // The property panel says why.
    const grid_test::Sent* panel = lastPanel(world);
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ("No Right to Edit Property", panel->panelText);
}

TEST(LayoutItemUserDrops, ADropOnAnEmptyItemComesBackWithItsViewButNotInViewEditing)
{
    GridWorld world({{"a", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, mixed()}, {"b", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, {}}});
    world.open("a");
    // Both drops happen outside view editing, one on an empty item and one over a stored camera.
    // After the views change and come back, only the first may return.
    world.view->item(1)->setDropNode(world.channelNode("ch-3"));
    world.view->item(0)->setDropNode(world.channelNode("ch-4"));
    ASSERT_EQ("ch-4", world.tileIn(0)->channelGuid());
    // Opening another view and then the first again makes the cells fill anew, from the stored
    // items and the remembered drops.
    world.open("b");
    world.open("a");
    ASSERT_NE(nullptr, world.tileIn(1));
    EXPECT_EQ("ch-3", world.tileIn(1)->channelGuid()) << "the drop on the empty item";
    EXPECT_EQ("ch-1", world.tileIn(0)->channelGuid()) << "the stored camera, not the dropped one";
    EXPECT_TRUE(world.view->item(1)->isUserDrop());

    // View editing shows the stored items and forgets the drops.
    world.view->setState(YQ::SettingState);
    EXPECT_EQ(nullptr, world.view->item(1)->child());
    EXPECT_EQ("ch-1", world.tileIn(0)->channelGuid());
    world.view->setState(YQ::NormalState);
    // The second open shows that the drop is really forgotten: had it only been hidden during view
    // editing, ch-3 would come back here.
    world.open("a");
    EXPECT_EQ(nullptr, world.view->item(1)->child());
}

TEST(LayoutItemEditing, TheCloseButtonEmptiesTheCellAndItsItemAndClearsThePanel)
{
    GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, mixed()}});
    world.open("v");
    world.view->setState(YQ::SettingState);
    world.view->setSelectedWndIndex(2);
    LayoutItem* cell = world.view->item(2);
    auto* close = cell->findChild<QPushButton*>();
    ASSERT_FALSE(close->isHidden());
    // The 800 x 800 grid gives 2x2 cells of 400 x 400. The button ends at 370 + 22 = 392, which
    // leaves 8 pixels to the right edge, the same as above it.
    EXPECT_EQ(QRect(370, 8, 22, 22), close->geometry());
    EXPECT_TRUE(world.view->item(1)->findChild<QPushButton*>()->isHidden()) << "an empty cell has none";
    const grid_test::Sent* panel = lastPanel(world);
    ASSERT_NE(nullptr, panel);
    // The web window's own panel, not a label.
    EXPECT_NE(nullptr, panel->data);
    EXPECT_EQ("", panel->panelText);

    // Emptying the list makes the count below cover the click alone. It also ends the life of the
    // message that panel points to.
    world.sent.clear();
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(nullptr, cell->child());
    EXPECT_EQ(QD_EMPTY_VIEW_ITEM, cell->viewItemNode()->GetViewItem()->itemKind);
    EXPECT_TRUE(yqViewGroupListModel()->isDataChanged());
    // The order counts as well as the number: first the selected channel is reset, then the panel,
    // both with null data.
    ASSERT_EQ(2u, world.sent.size());
    EXPECT_EQ(YQ::NotifySelectedChannel, world.sent[0].type);
    EXPECT_EQ(nullptr, world.sent[0].data);
    EXPECT_EQ(YQ::NotifyPropertyPanel, world.sent[1].type);
    EXPECT_EQ(nullptr, world.sent[1].data);
    EXPECT_TRUE(close->isHidden());
}

TEST(LayoutItemExport, CheckBoxesOnVideoCellsOfThePlaybackTabAndOnlyForExportableChannels)
{
    // Each cell stands for one reason: ch-1 has the export right, ch-2 lacks it, the web page has
    // no video, and the last camera item names no channel.
    GridWorld world({{"v",
                      QD_LAYOUT_2X2,
                      QD_ASPECT_1_1,
                      0,
                      {{0, QD_CAMERA_VIEW_ITEM, "ch-1"},
                       {1, QD_CAMERA_VIEW_ITEM, "ch-2"},
                       {2, QD_WEB_VIEW_ITEM, ""},
                       {3, QD_CAMERA_VIEW_ITEM, ""}}}});
    world.open("v");
    auto box = [&](int i) { return world.view->item(i)->findChild<QCheckBox*>(); };
    world.view->setMode(YQ::ExportSelectionMode);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(box(i)->isHidden()) << "real-time tab, cell " << i;

    world.view->setTab(YQ::PlayBackTab);
    // Export mode is left and entered again, so the boxes are checked after a fresh entry on the
    // playback tab.
    world.view->setMode(YQ::NormalMode);
    world.view->setMode(YQ::ExportSelectionMode);
    EXPECT_FALSE(box(0)->isHidden());
    // In a cell 400 wide the box ends at 384 + 15 = 399, one pixel from the right edge and one
    // from the top.
    EXPECT_EQ(QRect(384, 1, 15, 15), box(0)->geometry());
    EXPECT_TRUE(box(2)->isHidden()) << "no box on a web page";

    // The flag is passed by address and has to stay alive while the notification is handled.
    const bool all = true;
    world.send(YQ::NotifyExportCheck, &all);
    QCoreApplication::processEvents();
    EXPECT_TRUE(box(0)->isChecked());
    EXPECT_FALSE(box(1)->isChecked()) << "no export right";
    EXPECT_FALSE(box(3)->isChecked()) << "no channel";
    // Of the four cells only the checked one may report its channel, so the list has one guid. The
    // strings are compared by content, not by pointer.
    const std::vector<char*> guids = world.view->getSelectedChannelGUIDs();
    ASSERT_EQ(1u, guids.size());
    EXPECT_STREQ("ch-1", guids[0]);

    world.view->setMode(YQ::NormalMode);
    EXPECT_TRUE(box(0)->isHidden());
    // Leaving export mode has to drop the selection too, not just hide the boxes, or a later
    // export could still pick up ch-1.
    EXPECT_TRUE(world.view->getSelectedChannelGUIDs().empty());
}

// The check box lies over the tile's title bar at its right end: the
// state word moves left of it, whole, and back once the box goes.
TEST(LayoutItemExport, TheTilesStateWordStaysWholeLeftOfTheCheckBox)
{
    GridWorld world({{"v", QD_LAYOUT_1X1, QD_ASPECT_1_1, 0, {{0, QD_EMPTY_VIEW_ITEM, ""}}}});
    // A fake tile draws no title bar, so this test needs the real one.
    world.fakeTiles = false;
    world.open("v");
    LayoutItem* cell = world.view->item(0);
    cell->setDropNode(world.channelNode("ch-1"));
    auto* box = cell->findChild<QCheckBox*>();
    ASSERT_NE(nullptr, box);
    ASSERT_NE(nullptr, dynamic_cast<VideoWnd*>(cell->child()));
    // The right end of the shown state word, in the cell.
    auto stateRight = [&] {
        // Pending layout and show events have to run first, or the label would still report its
        // old place.
        QCoreApplication::processEvents();
        for (QLabel* label : cell->findChildren<QLabel*>()) {
            // The label is found by its text, and hidden ones are passed over. The point at x =
            // width lies just past the last pixel, so a result equal to the box's left edge means
            // touching without overlap.
            if (label->text() == "No play" && label->isVisible())
                return label->mapTo(cell, QPoint(label->width(), 0)).x();
        }
        return -1;
    };
    world.view->setTab(YQ::PlayBackTab);
    const int free = stateRight();
    // A missing word gives -1, so this stops the test before it compares a place that was never
    // measured.
    ASSERT_GT(free, 0);

    world.view->setMode(YQ::ExportSelectionMode);
    ASSERT_FALSE(box->isHidden());
    const int boxLeft = box->geometry().left();
    EXPECT_LE(stateRight(), boxLeft);
    EXPECT_GT(free, boxLeft) << "without the box the word lies where the box goes";

    world.view->setMode(YQ::NormalMode);
    EXPECT_EQ(stateRight(), free);
}

TEST(LayoutItemDragData, PointersCountOnlyFromThisProcessAndOnlyForKnownNodesAndCells)
{
    GridWorld world({{"v", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, mixed()}});
    world.open("v");
    CTreeNodeInfo* camera = world.channelNode("ch-2");
    // The type is that of a camera node, but no tree contains this one, so only the search through
    // the roots can tell it from a good node.
    Node stray = itemNode(TreeNodeType_Channel);
    PlayView other;
    std::vector<QObject*> cells;
    for (int i = 0; i < 4; ++i)
        cells.push_back(world.view->item(i));
    const std::vector<CTreeNodeInfo*> roots = CellDropDecoder::clientRoots();
    // Any object will do as the drag's source. Qt reports a null source when a drag comes from
    // another program, which is what the rows with nullptr stand for.
    QObject source;

    struct Case {
        const char* why;
        QString format;
        QByteArray text;
        const QObject* source;
        const void* expected;
    };
    // Drag data carries an address as decimal text, which is why "0x12" below has to be refused.
    // The row with 30 digits would not fit into 64 bits, where 19 digits are the most.
    auto number = [](const void* p) { return QByteArray::number(reinterpret_cast<qlonglong>(p)); };
    const QString nodeFormat = TreeNodeDrag::mimeType();
    const QString cellFormat = CellDropDecoder::cellMimeType();
    const Case cases[] = {
        {"a node of the device tree", nodeFormat, number(camera), &source, camera},
        {"the same from another program", nodeFormat, number(camera), nullptr, nullptr},
        {"a node of no tree", nodeFormat, number(stray.get()), &source, nullptr},
        {"a cell of this grid", cellFormat, number(cells[3]), &source, cells[3]},
        {"the same from another program", cellFormat, number(cells[3]), nullptr, nullptr},
        {"a cell of another grid", cellFormat, number(other.item(0)), &source, nullptr},
        {"not a number", cellFormat, "0x12", &source, nullptr},
        {"too long", cellFormat, "123456789012345678901234567890", &source, nullptr},
        {"negative", cellFormat, "-1", &source, nullptr},
        {"empty", cellFormat, "", &source, nullptr},
    };
    for (const Case& c : cases) {
        QMimeData data;
        data.setData(c.format, c.text);
        // Both results are turned into plain addresses, so that one expected column serves nodes
        // and cells.
        const void* got = c.format == nodeFormat
                              ? static_cast<const void*>(CellDropDecoder::node(&data, c.source, roots))
                              : static_cast<const void*>(CellDropDecoder::cell(&data, c.source, cells));
        EXPECT_EQ(c.expected, got) << c.why;
    }

    // A synthetic drag has no source: the cell takes neither format.
    for (const Case& c : {cases[0], cases[3]}) {
        QMimeData data;
        data.setData(c.format, c.text);
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(world.view->item(1), &enter);
        EXPECT_FALSE(enter.isAccepted()) << c.why;
        // The drop is sent although the enter was refused, so the drop handler has to check the
        // source on its own. Cell 1 starts empty, and a child there would mean that the pointer
        // was used.
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(world.view->item(1), &drop);
        EXPECT_EQ(nullptr, world.view->item(1)->child()) << c.why;
    }
}
