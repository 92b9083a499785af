// Auto-hiding bar, PTZ ring, zoom button, tabs, tool box, expander, badges.
#include "AlarmFlashWidget.h"
#include "AutoHideSupportWidget.h"
#include "AutoHideToolBar.h"
#include "ElidedLabel.h"
#include "Expander.h"
#include "ExpanderHeader.h"
#include "MessageDecorator.h"
#include "MessageIconWidget.h"
#include "PanelcraftTestSupport.h"
#include "RingControlButton.h"
#include "TabBar.h"
#include "TabWidget.h"
#include "ToolBox.h"
#include "ToolBoxItem.h"
#include "TreeViewComboBox.h"
#include "ZoomButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>

using namespace panelcraft_test;

// ---- auto-hiding tool bar --------------------------------------------------

namespace {

// Makes the idle slot callable, so tests can play timer timeouts by hand instead of waiting
// seconds. The bar's animation and timer are looked up as child objects, and findChild returns a
// single match, so these helpers rely on the bar owning one of each.
class ProbeBar : public AutoHideToolBar
{
public:
    using AutoHideToolBar::AutoHideToolBar;
    using AutoHideToolBar::onNoActionTimer;

    QPropertyAnimation* animation() { return findChild<QPropertyAnimation*>(); }
    QTimer* idleTimer() { return findChild<QTimer*>(); }
    // Jumping to the full duration makes Qt stop a running forward animation at once and emit
    // finished(), so whatever the bar does at the end of a slide has happened when this returns.
    void finishSlide() { animation()->setCurrentTime(animation()->duration()); }
};

// The host owns the bar as its child, so the raw pointer needs no delete. Members are destroyed in
// reverse order: the spy goes first, then the host takes the bar with it.
struct BarFixture : ::testing::Test {
    AutoHideSupportWidget host;
    ProbeBar* bar = nullptr;
    std::unique_ptr<QSignalSpy> hided;

    // Showing and resizing the host may already make the bar report something, so the spy is
    // cleared last. The tests can then count from zero on a settled 640 x 480 host.
    void SetUp() override
    {
        bar = new ProbeBar(&host);
        hided = std::make_unique<QSignalSpy>(bar, &AutoHideToolBar::toolBarIsHided);
        host.resize(640, 480);
        host.show();
        QCoreApplication::processEvents();
        hided->clear();
    }
    // Stands for n timeouts of the idle timer, called directly and without any time passing.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            bar->onNoActionTimer();
    }
    // True means the bar went out of sight, false that it came in. Needs at least one recorded
    // signal, since last() on an empty list is invalid; check the count with ASSERT first.
    bool lastHided() const { return hided->last().at(0).toBool(); }
};

}  // namespace

TEST_F(BarFixture, FirstMouseMoveSlidesTheBarIn)
{
    emit host.mouseMoved();
    ASSERT_EQ(hided->count(), 1);
    EXPECT_FALSE(lastHided());
    // The slide starts just below the host's lower edge, at y = 480, and ends one bar height
    // higher, at 480 - 30 = 450. The width follows the host.
    EXPECT_EQ(bar->animation()->startValue().toRect(), QRect(0, 480, 640, 30));
    EXPECT_EQ(bar->animation()->endValue().toRect(), QRect(0, 450, 640, 30));
    EXPECT_EQ(bar->animation()->duration(), 300);
    EXPECT_TRUE(bar->idleTimer()->isActive());
    EXPECT_EQ(bar->idleTimer()->interval(), 1000);
    bar->finishSlide();
    EXPECT_EQ(bar->geometry(), QRect(0, 450, 640, 30));
}

TEST_F(BarFixture, FifthIdleTickHidesAndMouseActivityResetsTheCount)
{
    // Entering the host shows the bar just as a move does, and that accounts for the one signal
    // counted below.
    emit host.mouseEntered();
    ticks(4);
    emit host.mouseMoved();  // shown already: only resets the count
    // Eight ticks have passed by now, but only four since the move. Without the reset the bar
    // would have gone at the first of these.
    ticks(4);
    EXPECT_EQ(hided->count(), 1);
    ticks(1);
    ASSERT_EQ(hided->count(), 2);
    EXPECT_TRUE(lastHided());
    // Hiding is the same slide reversed, and it also stops the timer, so no ticks arrive for a bar
    // that is out of sight.
    EXPECT_EQ(bar->animation()->endValue().toRect(), QRect(0, 480, 640, 30));
    EXPECT_FALSE(bar->idleTimer()->isActive());
}

TEST_F(BarFixture, PointerOnTheBarKeepsItShown)
{
    emit host.mouseMoved();
    ticks(2);
    sendPlain(bar, QEvent::Enter);
    // Twenty ticks are far beyond the limit of five; none may count while the pointer rests on the
    // bar.
    ticks(20);
    EXPECT_EQ(hided->count(), 1);
    sendPlain(bar, QEvent::Leave);
    // The two ticks from before the pointer came plus these two make four, one short of hiding.
    ticks(2);
    EXPECT_EQ(hided->count(), 1);
    ticks(1);  // counting resumed at 2
    EXPECT_EQ(hided->count(), 2);
    EXPECT_TRUE(lastHided());
}

// stopAuto(true) blocks hiding both by the pointer leaving the host and by idle ticks, yet the
// ticks go on counting.
TEST_F(BarFixture, FrozenBarMovesNothingUntilReleased)
{
    emit host.mouseMoved();
    bar->stopAuto(true);
    emit host.mouseLeaved();
    ticks(6);
    emit host.mouseMoved();
    ticks(5);
    EXPECT_EQ(hided->count(), 1);
    bar->stopAuto(false);
    // The count has run past the limit during the freeze, so the hide condition has to hold for
    // larger counts too. A test for exactly five would miss its moment and leave the bar standing.
    ticks(1);  // count already past 5
    ASSERT_EQ(hided->count(), 2);
    EXPECT_TRUE(lastHided());
}

// A resize empties the bar's geometry but leaves its state at shown. That is why a move afterwards
// sends nothing, while leaving the host still runs a regular hide.
TEST_F(BarFixture, ResizeWhileShownTakesTheBarOutOfSight)
{
    emit host.mouseMoved();
    bar->finishSlide();
    host.resize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 0, 0));
    emit host.mouseMoved();  // not hidden, so nothing slides
    EXPECT_EQ(hided->count(), 1);
    emit host.mouseLeaved();
    ASSERT_EQ(hided->count(), 2);
    // The hide slide is computed from the new host size, not from the emptied geometry: it starts
    // at 600 - 30 = 570 and ends at 600.
    EXPECT_EQ(bar->animation()->startValue().toRect(), QRect(0, 570, 800, 30));
    EXPECT_EQ(bar->animation()->endValue().toRect(), QRect(0, 600, 800, 30));
}

// A slide in progress still aims at the old size. When it ends the bar is shown a second time with
// the new size, which gives a second signal that is again false.
TEST_F(BarFixture, ResizeDuringASlideShowsTheBarAgainAfterIt)
{
    emit host.mouseMoved();
    ASSERT_EQ(bar->animation()->state(), QAbstractAnimation::Running);
    host.resize(800, 600);
    QCoreApplication::processEvents();
    bar->finishSlide();
    ASSERT_EQ(hided->count(), 2);
    EXPECT_FALSE(lastHided());
    EXPECT_EQ(bar->animation()->endValue().toRect(), QRect(0, 570, 800, 30));
    // Ending the second slide must not start a third, so the note of a pending resize has to be
    // dropped once it is used.
    bar->finishSlide();
    EXPECT_EQ(hided->count(), 2);  // once only
    EXPECT_EQ(bar->geometry(), QRect(0, 570, 800, 30));
}

TEST_F(BarFixture, TallerBarSlidesInAndRestartsTheTimer)
{
    emit host.mouseMoved();
    bar->finishSlide();
    bar->setToolBarMaxHeight(60);
    // The new height applies to both ends of the slide: it starts at 480 as before, but ends at
    // 480 - 60 = 420.
    EXPECT_EQ(bar->animation()->startValue().toRect(), QRect(0, 480, 640, 60));
    EXPECT_EQ(bar->animation()->endValue().toRect(), QRect(0, 420, 640, 60));
    EXPECT_TRUE(bar->idleTimer()->isActive());
}

// ---- PTZ ring --------------------------------------------------------------

namespace {

// Point at a given distance and angle from the centre (50, 50) of the 100 x 100 ring. Angles run
// counter-clockwise from the right, so the sine is subtracted because widget y grows downwards.
// polar(37.5, 0) gives (88, 50) and polar(37.5, 90) gives (50, 13).
QPoint polar(double radius, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return QPoint(static_cast<int>(std::lround(50 + radius * std::cos(a))),
                  static_cast<int>(std::lround(50 - radius * std::sin(a))));
}

// Moves to `pos`, presses and releases there; returns the signals sent.
std::vector<std::pair<int, int>> clickAt(RingControlButton& ring, const QPoint& pos)
{
    // A fresh spy for this one click keeps signals of earlier clicks on the same ring out of the
    // result.
    QSignalSpy spy(&ring, &RingControlButton::buttonClicked);
    sendMove(&ring, pos, false);
    sendMouse(&ring, QEvent::MouseButtonPress, pos);
    sendMouse(&ring, QEvent::MouseButtonRelease, pos);
    std::vector<std::pair<int, int>> sent;
    // Each pair is the button number followed by 0 or 1; a click that hits a button gives the 0
    // entry first and the 1 entry after it.
    for (const auto& args : spy)
        sent.push_back({args[0].toInt(), args[1].toInt()});
    return sent;
}

}  // namespace

// Eight sectors lie 45 degrees apart, numbered counter-clockwise from 0 at the right, and the
// centre is number 8. Radius 37.5 lies halfway between 25 and 50, the last two arguments, and so
// meets the middle of the ring.
TEST(RingControlButton, NineButtonsHitTheirSectorsAndNotTheGaps)
{
    RingControlButton ring;
    ring.createButtons(9, 3.0, 10.0, 0.0, 50.0, 25.0);
    EXPECT_EQ(ring.size(), QSize(100, 100));
    for (int i = 0; i < 8; ++i) {
        const auto sent = clickAt(ring, polar(37.5, 45.0 * i));
        EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{i, 0}, {i, 1}})) << "sector " << i;
        // Halfway between two sector centres, for example at 22.5 degrees between 0 and 1, a click
        // must send nothing at all.
        EXPECT_TRUE(clickAt(ring, polar(37.5, 45.0 * i + 22.5)).empty()) << "gap after " << i;
    }
    EXPECT_EQ(clickAt(ring, QPoint(50, 50)), (std::vector<std::pair<int, int>>{{8, 0}, {8, 1}}));
    // The corner is about 68 pixels from the centre, well outside a ring of radius 50.
    EXPECT_TRUE(clickAt(ring, QPoint(2, 2)).empty());
    EXPECT_TRUE(clickAt(ring, polar(20, 10)).empty());  // between ring and centre
}

TEST(RingControlButton, FiveButtonsReportNineButtonNumbers)
{
    RingControlButton ring;
    ring.createButtons(5, 3.0, 10.0, 0.0, 50.0, 25.0);
    // Four sectors use the even numbers of the nine-button layout, so a number means the same
    // direction in both: straight up, at 90 degrees, is 2 either way. The centre stays 8.
    const int expected[4] = {0, 2, 4, 6};
    for (int i = 0; i < 4; ++i) {
        // Probing 41 degrees off the sector's middle shows that the sectors are really wider here.
        // At i = 1 this is 131 degrees, which must still report 2, though in the nine-button
        // layout it lies closest to sector 3.
        EXPECT_EQ(clickAt(ring, polar(37.5, 90.0 * i + 41)),
                  (std::vector<std::pair<int, int>>{{expected[i], 0}, {expected[i], 1}}))
            << "sector " << i;
        EXPECT_TRUE(clickAt(ring, polar(37.5, 90.0 * i + 45)).empty()) << "gap after " << i;
    }
    EXPECT_EQ(clickAt(ring, QPoint(50, 50)), (std::vector<std::pair<int, int>>{{8, 0}, {8, 1}}));
}

// Real pointer paths: the press is hit-tested where it happens (no move has
// to come first), and the release goes to the button that was pressed,
// wherever the pointer has gone by then, so the camera always gets its stop.
TEST(RingControlButton, ReleaseGoesToThePressedButtonWhereverThePointerIs)
{
    struct Case {
        const char* what;
        bool moveFirst;
        QPoint press;
        // May lie outside the 100 x 100 widget, as (150, 150) does; the events are sent to the
        // ring regardless.
        QPoint release;
        // The last case expects an empty list: a press that hit nothing must not turn into a
        // release for the button under the pointer later.
        std::vector<std::pair<int, int>> sent;
    } cases[] = {
        {"drag off the widget", true, polar(37.5, 90), QPoint(150, 150), {{2, 0}, {2, 1}}},
        {"drag onto another sector", true, polar(37.5, 90), polar(37.5, 180), {{2, 0}, {2, 1}}},
        {"drag into a gap", true, polar(37.5, 0), polar(37.5, 22.5), {{0, 0}, {0, 1}}},
        {"press without a move", false, polar(37.5, 270), polar(37.5, 270), {{6, 0}, {6, 1}}},
        {"press in a gap, release on a sector", false, polar(37.5, 67.5), polar(37.5, 90), {}},
    };
    for (const Case& c : cases) {
        // A new ring for each case, so no pressed or hovered button is carried over from the one
        // before.
        RingControlButton ring;
        ring.createButtons(9, 3.0, 10.0, 0.0, 50.0, 25.0);
        QSignalSpy spy(&ring, &RingControlButton::buttonClicked);
        if (c.moveFirst)
            sendMove(&ring, c.press, false);
        sendMouse(&ring, QEvent::MouseButtonPress, c.press);
        sendMove(&ring, c.release, true);
        sendMouse(&ring, QEvent::MouseButtonRelease, c.release);
        std::vector<std::pair<int, int>> sent;
        for (const auto& args : spy)
            sent.push_back({args[0].toInt(), args[1].toInt()});
        EXPECT_EQ(sent, c.sent) << c.what;
    }
}

// With a single button there is no ring geometry to test against: even the corner, which misses in
// the other layouts, counts as a hit and sends 0.
TEST(RingControlButton, FewerThanTwoButtonsIsOneFullSectorSendingZero)
{
    RingControlButton ring;
    ring.createButtons(1, 3.0, 10.0, 0.0, 50.0, 25.0);
    EXPECT_EQ(clickAt(ring, QPoint(2, 2)), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
    // The mask is made after the click because it changes the widget's shape: the corner drops out
    // of it and the middle stays.
    ring.createMask();
    EXPECT_FALSE(ring.mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(ring.mask().contains(QPoint(50, 50)));
}

// ---- zoom button -----------------------------------------------------------

TEST(ZoomButton, PressAndReleaseReportOnce)
{
    ZoomButton zoom(QString(), true, QString(), QString());
    zoom.resize(50, 24);
    zoom.show();
    QSignalSpy spy(&zoom, &ZoomButton::zoomButtonClicked);
    auto buttons = zoom.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // The buttons are told apart by their text, so the test does not depend on the order in which
    // they were created.
    QPushButton* in = buttons[0]->text() == "+" ? buttons[0] : buttons[1];
    QPushButton* out = in == buttons[0] ? buttons[1] : buttons[0];
    QTest::mousePress(in, Qt::LeftButton);
    // Holding the button for a moment must not repeat the signal. The total of four below leaves
    // room for one press and one release per button.
    QTest::qWait(50);
    QTest::mouseRelease(in, Qt::LeftButton);
    QTest::mouseClick(out, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 4);
    // First value 0 for the "+" button and 1 for the other; second value 0 for the press and 1 for
    // the release.
    const int expected[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(spy[i][0].toInt(), expected[i][0]);
        EXPECT_EQ(spy[i][1].toInt(), expected[i][1]);
    }
    EXPECT_TRUE(zoom.mask().contains(in->geometry().center()));
    // (25, 12) is the middle of the 50 x 24 widget. The mask leaves it out, so the widget's shape
    // has a hole or gap there.
    EXPECT_FALSE(zoom.mask().contains(QPoint(25, 12)));
}

// ---- tabs ------------------------------------------------------------------

namespace {

// The buttons of a tab sit in a container on the right side of that tab and are found by object
// name. Returns null if the tab has no container or the name is not in it.
QPushButton* tabButton(TabWidget& tabs, int index, const char* name)
{
    QWidget* container = tabs.tabBar()->tabButton(index, QTabBar::RightSide);
    return container == nullptr ? nullptr : container->findChild<QPushButton*>(name);
}

}  // namespace

TEST(TabWidget, PressOnATabsButtonsRequestsForThatTab)
{
    TabWidget tabs;
    for (int i = 0; i < 4; ++i)
        tabs.addTab(new QLabel(QString("page %1").arg(i)), QString("Tab %1").arg(i));
    tabs.resize(800, 300);
    tabs.show();
    QCoreApplication::processEvents();
    QSignalSpy closing(&tabs, &QTabWidget::tabCloseRequested);
    QSignalSpy independent(&tabs, &TabWidget::tabIndependentRequested);

    QPushButton* close = tabButton(tabs, 2, "closeTabBtn");
    ASSERT_NE(close, nullptr);
    // Has to exist before the press, because it must prove that the whole press and release
    // produce no clicked().
    QSignalSpy clicked(close, &QPushButton::clicked);
    QTest::mousePress(close, Qt::LeftButton);
    // The request is sent on the press already; the release that follows adds neither a second
    // request nor a clicked().
    ASSERT_EQ(closing.count(), 1);
    EXPECT_EQ(closing[0][0].toInt(), 2);
    QTest::mouseRelease(close, Qt::LeftButton);
    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
    // Pressing the button of tab 2 must not also select that tab.
    EXPECT_EQ(tabs.currentIndex(), 0);

    // Nothing handles the close request here, so tab 2 is still there and the last tab keeps index
    // 3.
    QTest::mousePress(tabButton(tabs, 3, "independentBtn"), Qt::LeftButton);
    ASSERT_EQ(independent.count(), 1);
    EXPECT_EQ(independent[0][0].toInt(), 3);
}

// Sixteen workspaces in 700 px: the bar scrolls, and the add button stays
// inside the widget, right of the bar, and left of the room its owner keeps
// free at the right end.
TEST(TabWidget, AddButtonStaysReachableWithManyTabs)
{
    for (int room : {0, 15}) {
        // Two tabs fit easily, while the larger counts force the bar to scroll, where the add
        // button could be pushed out or covered.
        for (int count : {2, 16, 40}) {
            SCOPED_TRACE(testing::Message() << count << " tabs, " << room << " px kept");
            TabWidget tabs;
            tabs.setRightRoom(room);
            for (int i = 0; i < count; ++i)
                tabs.addTab(new QLabel(QString("page %1").arg(i)), QString("Workspace %1").arg(i));
            tabs.resize(700, 300);
            tabs.show();
            QCoreApplication::processEvents();
            auto* add = tabs.findChild<QPushButton*>("addNewTabBtn");
            ASSERT_NE(add, nullptr);
            const QRect bar = tabs.tabBar()->geometry();
            EXPECT_TRUE(add->isVisible());
            // QRect::right() is the last pixel inside the bar, so this offset of 5 leaves four
            // free pixels between bar and button.
            EXPECT_EQ(add->x(), bar.right() + 5);
            // With a width of 700 and 15 pixels kept, the button's last pixel may be at 700 - 1 -
            // 15 = 684 at most.
            EXPECT_LE(add->geometry().right(), tabs.width() - 1 - room) << "into the kept room";
            EXPECT_TRUE(tabs.rect().contains(add->geometry().center()));
            // childAt() returns the topmost visible child at that point, so this fails if
            // something else, such as part of the bar, lies over the button.
            EXPECT_EQ(tabs.childAt(add->geometry().center()), add) << "covered";
        }
    }
}

TEST(TabWidget, IndependentButtonAndBarVisibility)
{
    TabWidget tabs;
    tabs.addTab(new QLabel("a"), "A");
    tabs.addTab(new QLabel("b"), "B");
    tabs.resize(600, 200);
    tabs.show();
    QCoreApplication::processEvents();
    tabs.showIndependentBtn(1, false);
    // isVisibleTo() asks whether the button would show if the tab widget did, so the result rests
    // on the explicit hiding and not on the window's state.
    EXPECT_FALSE(tabButton(tabs, 1, "independentBtn")->isVisibleTo(&tabs));
    EXPECT_TRUE(tabButton(tabs, 1, "closeTabBtn")->isVisibleTo(&tabs));
    EXPECT_TRUE(tabButton(tabs, 0, "independentBtn")->isVisibleTo(&tabs));
    // There are two tabs, so index 7 names none. The check is that such a call returns at all.
    tabs.showIndependentBtn(7, false);

    auto* add = tabs.findChild<QPushButton*>("addNewTabBtn");
    ASSERT_NE(add, nullptr);
    // Reads the bar's geometry anew on each call, because a further or longer tab moves its right
    // edge. The button is a square with the bar's height as its side.
    auto expectAddAfterBar = [&] {
        const QRect bar = tabs.tabBar()->geometry();
        EXPECT_EQ(add->x(), bar.right() + 5);
        EXPECT_EQ(add->size(), QSize(bar.height(), bar.height()));
    };
    EXPECT_TRUE(add->isVisible());
    expectAddAfterBar();
    tabs.addTab(new QLabel("c"), "A much longer title");
    // The new tab changes the layout through posted events; measuring before they ran could
    // compare old positions.
    QCoreApplication::processEvents();
    expectAddAfterBar();

    QSignalSpy addRequested(&tabs, &TabWidget::tabAddRequested);
    add->click();
    EXPECT_EQ(addRequested.count(), 1);

    tabs.setTabBarVisible(false);
    // The add button is placed beside the bar, not in it, so it has to be hidden and shown again
    // together with the bar.
    EXPECT_FALSE(add->isVisible());
    EXPECT_FALSE(tabs.tabBar()->isVisible());
    tabs.setTabBarVisible(true);
    EXPECT_TRUE(add->isVisible());
}

// ---- tool box and expander -------------------------------------------------

TEST(ToolBox, ExactlyOneSectionIsOpen)
{
    ToolBox box;
    QWidget* bodies[3] = {new QLabel("one"), new QLabel("two"), new QLabel("three")};
    ToolBoxItem* items[3];
    for (int i = 0; i < 3; ++i)
        items[i] = box.addItem(QString("Item %1").arg(i), bodies[i], NoButton);
    box.show();
    // Collects the indexes of all visible bodies. Comparing the whole list catches a second open
    // section as well as a missing one.
    auto openOnes = [&] {
        std::vector<int> open;
        for (int i = 0; i < 3; ++i) {
            if (bodies[i]->isVisibleTo(&box))
                open.push_back(i);
        }
        return open;
    };
    // Adding an item opens it and closes the one before, so the last of the three is open.
    EXPECT_EQ(openOnes(), std::vector<int>{2});
    auto* firstTitle = items[0]->findChild<QPushButton*>("headerLabel");
    QTest::mouseClick(firstTitle, Qt::LeftButton);
    EXPECT_EQ(openOnes(), std::vector<int>{0});
    EXPECT_TRUE(firstTitle->isChecked());
    QTest::mouseClick(firstTitle, Qt::LeftButton);  // the open head stays open
    EXPECT_EQ(openOnes(), std::vector<int>{0});
    EXPECT_TRUE(firstTitle->isChecked());

    QSignalSpy clicked(items[1], &ToolBoxItem::clicked);
    // A real double click: press, release, double click, release.
    auto* secondTitle = items[1]->findChild<QPushButton*>("headerLabel");
    // Qt delivers the second press of a double click as its own event type. Both halves must count
    // as clicks, and the second must leave the section open rather than toggle it shut.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease})
        sendMouse(secondTitle, type, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(openOnes(), std::vector<int>{1});
    // A null item is a valid choice and closes the open section, the one way in this test to have
    // none open.
    box.selectItem(nullptr);
    EXPECT_TRUE(openOnes().empty());
}

TEST(ToolBox, SearchAndAddHeads)
{
    ToolBox box;
    ToolBoxItem* search = box.addItem("Search", new QLabel("s"), SearchButton);
    ToolBoxItem* add = box.addItem("Add", new QLabel("a"), AddButton);
    box.show();
    auto* searchBtn = search->findChild<QPushButton*>("searchBtn");
    auto* edit = search->findChild<QLineEdit*>("lineEdit");
    ASSERT_NE(searchBtn, nullptr);
    // The line edit's parent is the search panel, and it is the panel that gets shown and hidden,
    // so visibility is checked there.
    QWidget* panel = edit->parentWidget();
    // "Add" was added last and is open, and a head's button is shown just while its section is
    // open.
    EXPECT_FALSE(searchBtn->isVisibleTo(&box));

    box.selectItem(search);
    EXPECT_TRUE(searchBtn->isVisibleTo(&box));
    EXPECT_FALSE(panel->isVisibleTo(&box));
    QSignalSpy headButton(search, &ToolBoxItem::headButtonClicked);
    QSignalSpy text(search, &ToolBoxItem::searchTextChanged);
    searchBtn->click();
    EXPECT_TRUE(panel->isVisibleTo(&box));
    ASSERT_EQ(headButton.count(), 1);
    // The signal carries the kind of head button: 1 from the search head here, 2 from the add head
    // further down.
    EXPECT_EQ(headButton[0][0].toInt(), 1);
    edit->setText("cam");
    ASSERT_EQ(text.count(), 1);
    EXPECT_EQ(text[0][0].toString(), "cam");

    box.selectItem(add);
    EXPECT_FALSE(panel->isVisibleTo(&box));
    box.selectItem(search);
    // Closing the section hides the panel too, but text left in the field brings it back when the
    // section opens again.
    EXPECT_TRUE(panel->isVisibleTo(&box));  // text was typed

    QSignalSpy addButton(add, &ToolBoxItem::headButtonClicked);
    box.selectItem(add);
    add->findChild<QPushButton*>("addBtn")->click();
    ASSERT_EQ(addButton.count(), 1);
    EXPECT_EQ(addButton[0][0].toInt(), 2);
    // The add item has a line edit as well, yet its panel must stay hidden even after its head
    // button was clicked.
    EXPECT_EQ(add->findChild<QLineEdit*>("lineEdit")->parentWidget()->isVisibleTo(&box), false);
}

TEST(Expander, ContentReplacementAndSettingState)
{
    Expander expander("expander-video.png", "Video");
    expander.show();
    auto* header = expander.findChild<ExpanderHeader*>("expanderHeader");
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(expander.isExpanded());
    EXPECT_EQ(header->indicator()->direction(), IndicatorLabel::IndicatorDown);
    auto* icon = header->findChild<QLabel*>("expanderHeaderIcon");
    EXPECT_EQ(icon->pixmap(Qt::ReturnByValue).size(), QSize(20, 14));

    // QPointer turns null when the label is destroyed, which makes the deletion of replaced
    // content observable.
    QPointer<QLabel> first = new QLabel("first");
    expander.addContentWidget(first);
    sendMouse(header, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_TRUE(expander.isExpanded());
    EXPECT_EQ(header->indicator()->direction(), IndicatorLabel::IndicatorUp);
    expander.addContentWidget(nullptr);
    // No events run between the call and this check, so the old content must be deleted directly;
    // deleteLater() would leave the pointer set here. Removing the content does not fold the
    // expander.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(expander.isExpanded());
    // A right press on the header must not toggle it.
    sendMouse(header, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
    EXPECT_TRUE(expander.isExpanded());

    expander.enableSetting(true);
    EXPECT_EQ(header->state(), ExpanderHeader::HeaderSetting);
    QImage image(header->size(), QImage::Format_ARGB32);
    header->render(&image);
    // The header is painted into an image to see its colour in the setting state: strong red,
    // medium to strong green and little blue, so an orange or yellow tone.
    const QColor middle = image.pixelColor(header->width() / 2 + 20, 15);
    EXPECT_GT(middle.red(), 240);
    EXPECT_GT(middle.green(), 150);
    EXPECT_LT(middle.blue(), 100);
}

// ---- badges and small widgets ----------------------------------------------

namespace {

// Opens the timer slot, so that flash steps can be made one by one without real time.
class ProbeFlash : public AlarmFlashWidget
{
public:
    using AlarmFlashWidget::onTimer;
};

}  // namespace

TEST(AlarmFlashWidget, OnAndOffTimesAreKeptPerWidget)
{
    ProbeFlash a;
    ProbeFlash b;
    a.startFlash(300, 700);
    // A zero on-time makes the call leave both times alone, so the 700 is dropped as well and not
    // mixed with the old on-time.
    b.startFlash(0, 700);  // keeps 500 / 500
    std::string seenA;
    std::string seenB;
    for (int tick = 0; tick < 20; ++tick) {
        // Both widgets are stepped in turn; a counter or time shared between them would distort
        // both patterns.
        a.onTimer();
        b.onTimer();
        seenA += a.isLit() ? '#' : '.';
        seenB += b.isLit() ? '#' : '.';
    }
    // One tick is worth 100 ms: 300 on gives three lit ticks and 700 off gives seven dark ones.
    // The first dark run shows six, since the seventh tick is the one that switches the light on.
    EXPECT_EQ(seenA, "......###.......###.");
    // With 500 / 500 the fifth tick lights the widget, and from then on five lit and five dark
    // ticks alternate.
    EXPECT_EQ(seenB, "....#####.....#####.");
    a.stopFlash();
    EXPECT_FALSE(a.isLit());
}

TEST(MessageDecorator, BadgeShowsPositiveNumbersAndTextUnlessSuppressed)
{
    MessageDecorator decorator(new QLabel("tasks"));
    decorator.resize(80, 40);
    decorator.show();
    auto* badge = decorator.findChild<MessageIconWidget*>();
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isVisible());
    decorator.setMessage(3);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->message(), "3");
    // The badge sits in the upper right corner: 80 - 16 = 64.
    EXPECT_EQ(badge->geometry(), QRect(64, 0, 16, 16));
    decorator.setMessage(0);
    EXPECT_FALSE(badge->isVisible());
    decorator.setMessage(-2);
    EXPECT_FALSE(badge->isVisible());
    decorator.showMessage(false);
    // The message is stored although the badge is suppressed, so showMessage(true) below brings it
    // up without a second setMessage().
    decorator.setMessage(5);
    EXPECT_FALSE(badge->isVisible());
    decorator.showMessage(true);
    EXPECT_TRUE(badge->isVisible());
    decorator.setMessage(QString());
    EXPECT_FALSE(badge->isVisible());
    decorator.setMessage(QString("abc"));
    EXPECT_TRUE(badge->isVisible());
}

TEST(TreeViewComboBox, ShowsASecondLevelItemAndReportsOnce)
{
    // Declared before the combo box, so the model is destroyed after the box that uses it.
    QStandardItemModel model;
    auto* group = new QStandardItem("Group");
    group->appendRow(new QStandardItem("Camera 1"));
    group->appendRow(new QStandardItem("Camera 2"));
    model.appendRow(group);
    model.appendRow(new QStandardItem("Other"));
    TreeViewComboBox combo;
    combo.setModel(&model);
    auto* view = new QTreeView;
    combo.setView(view);
    QSignalSpy changed(&combo, &TreeViewComboBox::treeViewIndexChanged);

    // Second child of "Group". A plain QComboBox picks rows below one root index, so an item on
    // the second level needs the index itself, not just a row number.
    const QModelIndex camera2 = model.index(1, 0, model.index(0, 0));
    combo.setTreeViewCurrentIndex(camera2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(combo.currentText(), "Camera 2");
    // Neither the same index again nor an invalid one counts as a change, so the signal count
    // stays at one.
    combo.setTreeViewCurrentIndex(camera2);
    combo.setTreeViewCurrentIndex(QModelIndex());
    EXPECT_EQ(changed.count(), 1);

    combo.show();
    combo.showPopup();
    // The popup must open with the chosen item current in the tree, or closing it without a choice
    // could change the selection.
    EXPECT_EQ(view->currentIndex(), camera2);
    // Plays the user's choice by moving the view's current index; once the popup is closed the box
    // has taken it over and reported it once.
    view->setCurrentIndex(model.index(0, 0, model.index(0, 0)));
    combo.hidePopup();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(combo.currentText(), "Camera 1");
}

// ---- elided label -----------------------------------------------------------

// A label in a title row as the tiles have it: the name, a stretch, the
// state word. Given room, the whole name shows whatever the font (also one
// a style sheet gives after the text was set); without room the name is
// cut with its whole text as tip, never the state word.
TEST(ElidedLabel, AWholeTextWhereTheRowHasRoomAndACutOneWithItsTipWhereNot)
{
    // The names mix narrow, wide and non-ASCII letters, so a width guessed from the number of
    // characters would not pass for all of them.
    for (const char* text : {"Simulated device_1", "Simulated device_16", "WWWW iiii 1111", "Kanal Ärger ü"}) {
        SCOPED_TRACE(text);
        QWidget row;
        auto* name = new ElidedLabel(QString::fromUtf8(text), &row);
        auto* state = new QLabel(QStringLiteral("Playback"), &row);
        auto* layout = new QHBoxLayout(&row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(name);
        // The stretch takes the spare width, so the name gets its full width only if its size hint
        // asks for it.
        layout->addStretch();
        layout->addWidget(state);
        row.resize(600, 20);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        EXPECT_EQ(name->text(), name->fullText());
        EXPECT_FALSE(name->isElided());
        EXPECT_TRUE(name->toolTip().isEmpty());

        row.setStyleSheet(QStringLiteral("QLabel { font-size: 17px; }"));
        // The style sheet changes the font after the text was set. Events have to run and the
        // layout has to be activated before measuring, or the label would be judged by its old
        // width.
        QApplication::processEvents();
        layout->activate();
        EXPECT_FALSE(name->isElided()) << "shown " << name->text().toStdString() << " in " << name->width();

        // Leaves the name 40 pixels at most, less the layout's spacing, which is too little for
        // any of the texts.
        row.resize(state->sizeHint().width() + 40, 20);
        layout->activate();
        QApplication::processEvents();
        EXPECT_TRUE(name->isElided());
        // U+2026 is the single ellipsis character, not three dots.
        EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
        EXPECT_EQ(name->toolTip(), QString::fromUtf8(text));
        EXPECT_EQ(state->text(), "Playback");
        // The state word keeps its full width because the name gives way, so the name's minimum
        // width must not follow from its whole text.
        EXPECT_GE(state->width(), state->sizeHint().width());
    }
}
