// The carousel window over real tiles and the client SDK's test plug-ins:
// its schedule, a connect that holds it, the menu's commands, stop all and
// start all, tabs and states, no entries, and the entry arrays it hands to
// view item records. The one-second step is driven by the test.
#include "TileFixture.h"

#include "CarouselItemModel.h"
#include "LoopPlayProperty.h"
#include "LoopPlayWnd.h"
#include "LoopPlayWndMenu.h"
#include "LoopPlayWndSettingDlg.h"

#include <VideoModel.h>

#include <QPushButton>
#include <QSpinBox>
#include <QComboBox>

#include <cstring>
#include <set>

using namespace tile_test;

namespace {

// Drives a LoopPlayWnd by hand. A test stores entries in a tree node, opens a window on it through
// window(), and lets seconds pass with tick(), which calls the timer slot directly after the
// tile's connect has ended. What the window then reports (index, elapsed seconds, the tile's
// channel) is compared with the schedule the entries give. Where the setup dialog is expected, its
// answer has to be installed with answerDialog() or runDialogWith() before the call that opens it.
// Windows and nodes made by the helpers are remembered in the fixture, and teardown removes the
// windows before the nodes they read.
struct Entry {
    const char* channel;
    int seconds;
    int stream;
};

// Builds the array the way a view item record holds it, with nIndex equal to the position in the
// list. The caller owns the result: carouselItemNode() lets it go after the node has copied it,
// while a test that puts it straight into a record calls release(), because the record then owns
// it. An empty list still gives a non-null pointer, so a caller that wants "no array" has to pass
// null itself.
std::unique_ptr<__tagQdCarouselItem[]> entries(const std::vector<Entry>& list)
{
    auto array = std::make_unique<__tagQdCarouselItem[]>(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        qd::writeText(array[i].ChannelGuid, list[i].channel);
        array[i].ShowTime = list[i].seconds;
        array[i].VideoStreamType = list[i].stream;
        array[i].nIndex = static_cast<int>(i);
    }
    return array;
}

// Zeroes the whole record first, so the fields a test does not set are 0. A notification carries
// just a pointer to the record, so the returned value has to be kept in a local variable until
// setNotify() has returned.
YQ::_TOOLBAR_COMMAND command(int value)
{
    YQ::_TOOLBAR_COMMAND record;
    std::memset(&record, 0, sizeof(record));
    record.command = value;
    return record;
}

} // namespace

class LoopPlayWndTest : public TileTest {
protected:
    // The interval is set before a test makes its windows. At 3,600,000 ms the window's own timer
    // does not fire during a test, so the counts of seconds stay exact.
    void SetUp() override
    {
        TileTest::SetUp();
        startWorld(content(4));
        // Far beyond any test: the steps come from tick().
        LoopPlayWnd::setTickInterval(3600 * 1000);
    }

    // The order matters: windows first, then the dialog answers, then the nodes. A window reads
    // its entries from the node's record, so a node released earlier would leave a living window
    // with a dangling record.
    void TearDown() override
    {
        // The pointers are QPointers, so a window the test has already destroyed reads as null
        // here and is skipped.
        for (QPointer<LoopPlayWnd>& wnd : m_windows) {
            if (wnd)
                wnd->safeDelete();
        }
        // safeDelete() may put the deletion off, so this loops until every pointer is null.
        // Deferred deletes are delivered explicitly because Qt does not hand them out in every
        // nested turn of the event loop.
        waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (const QPointer<LoopPlayWnd>& wnd : m_windows) {
                if (wnd)
                    return false;
            }
            return true;
        });
        m_dialogs.reset();
        // The interval is static and outlives the fixture; without this line later tests in the
        // same process would inherit the hour.
        LoopPlayWnd::setTickInterval(1000);
        for (CTreeNodeInfo* node : m_carouselNodes)
            CTreeNodeInfo::ReleaseTreeNode(node);
        TileTest::TearDown();
    }

    // A stored carousel cell: the node copies the entries.
    CTreeNodeInfo* carouselItemNode(const std::vector<Entry>& list)
    {
        // The array lives only until this method returns, which is enough because the node takes
        // its own copy.
        auto array = entries(list);
        QD_VIEW_ITEM_RECORD item;
        qd::zeroFill(item);
        qd::writeText(item.guid, "item-5");
        qd::writeText(item.contentGuid, "content-5");
        item.itemKind = QD_CAROUSEL_VIEW_ITEM;
        // entries() gives a non-null pointer even for an empty list, so null is chosen here to
        // store a cell that has no array at all.
        item.carouselItems = list.empty() ? nullptr : array.get();
        item.carouselCount = static_cast<int>(list.size());
        CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_ViewItem, &item, 1);
        m_carouselNodes.push_back(node);
        return node;
    }

    // Makes the node that stands for a carousel dragged from the tree. It holds no entries, so a
    // window given it as initNode asks for them with the setup dialog, and the answer must be
    // installed beforehand.
    CTreeNodeInfo* carouselNode()
    {
        QD_VIEW_ITEM_RECORD item;
        qd::zeroFill(item);
        qd::writeText(item.guid, "carousel-node");
        CTreeNodeInfo* node = CTreeNodeInfo::CreateNode(TreeNodeType_Carousel, &item, 1);
        m_carouselNodes.push_back(node);
        return node;
    }

    // The window as a cell makes it.
    LoopPlayWnd* window(CTreeNodeInfo* initNode, CTreeNodeInfo* itemNode,
                        YQ::StateType state = YQ::NormalState, YQ::TabType tab = YQ::RealPlayTab)
    {
        auto* wnd = new LoopPlayWnd(&m_host);
        // Recorded before any setter runs, so teardown finds the window even if a later step
        // fails.
        m_windows.push_back(wnd);
        wnd->setTab(tab);
        wnd->setState(state);
        wnd->setScale(1.0);
        wnd->init(tab, state, nullptr);
        wnd->setPos(0, 0, 320, 240);
        wnd->setShow(true);
        // Comes last because setNode() starts the rotation or opens the setup dialog, and for that
        // the window needs its tab, state and size. Code that must act on the window during that
        // dialog cannot use this helper, since the pointer is returned only afterwards.
        wnd->setNode(initNode, itemNode);
        return wnd;
    }

    // One step of the rotation once the tile's connect has ended, as a
    // real second would come after it.
    static void tick(LoopPlayWnd* wnd, int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // A step that falls due while the tile connects is held back, though its second is
            // counted. Without this wait a slow connect would shift the switch to a later tick and
            // the expected second would be wrong.
            EXPECT_TRUE(waitFor([&] { return wnd->tile()->canStopNow(); }));
            wnd->onTimerTimeout();
        }
    }

    static std::string playing(LoopPlayWnd* wnd)
    {
        // The channel is read once the connect has ended. It tells which camera the tile was
        // given, not that a picture is shown; tests that need the picture wait for isPlaying() as
        // well.
        EXPECT_TRUE(waitFor([&] { return wnd->tile()->canStopNow(); }));
        return qd::readText(wnd->tile()->channelParam().guid);
    }

    // The dialog's answer: the list cleared, the channels picked from its
    // camera tree with its default time, then OK (or Cancel).
    void answerDialog(const std::vector<std::string>& channels, int seconds, bool accept = true)
    {
        // Captures by value, because the lambda runs later, when the dialog opens, and the
        // arguments of this call may be gone by then.
        runDialogWith([=](LoopPlayWndSettingDlg& dlg) {
            EXPECT_EQ("Carousel setup", dlg.windowTitle());
            // Set before the channels are added, since an added entry takes the default time that
            // holds at that moment.
            dlg.defaultTime()->setValue(seconds);
            // The dialog opens filled with the window's present entries; clearing them makes the
            // result depend on the given channels alone.
            dlg.onDeleteAllBtnClicked();
            for (const std::string& guid : channels)
                dlg.add(yqVideoModel()->findByGUID(QString::fromStdString(guid)));
            return accept ? QDialog::Accepted : QDialog::Rejected;
        });
    }

    // The setting dialog is run by runner, which gives its result code;
    // in place of the answer given before.
    void runDialogWith(std::function<int(LoopPlayWndSettingDlg&)> runner)
    {
        // The old answerer is destroyed before the new one is built. A plain assignment would
        // construct the second while the first still exists.
        m_dialogs.reset();
        m_dialogs = std::make_unique<DialogAnswerer>();
        m_dialogs->when(DialogAnswerer::dialogOf<LoopPlayWndSettingDlg>(),
                        DialogAnswer::handle([runner](QDialog& dialog) {
                            // The runner works while the dialog is open, inside the call that
                            // opened it. It may therefore capture a test's locals by reference,
                            // provided that call is made while they are in scope.
                            dialog.setResult(runner(static_cast<LoopPlayWndSettingDlg&>(dialog)));
                        }));
    }

    // Weak pointers: tests destroy some windows themselves, and those entries turn null.
    std::vector<QPointer<LoopPlayWnd>> m_windows;
    // Owned by the fixture and released at teardown, after the windows.
    std::vector<CTreeNodeInfo*> m_carouselNodes;
    std::unique_ptr<DialogAnswerer> m_dialogs;
};

TEST_F(LoopPlayWndTest, TenTwentyAndThirtySecondsTurnOnScheduleWithEachEntrysStream)
{
    LoopPlayWnd* wnd = window(nullptr, nullptr);
    // The dwells add up to 60 seconds for a full round, and they differ so that a dwell taken from
    // the wrong entry would show as a switch at the wrong second.
    CTreeNodeInfo* item = carouselItemNode({{"ch-1", 10, 0}, {"ch-2", 20, 1}, {"ch-3", 30, 0}});
    wnd->setNode(item, item);
    EXPECT_EQ(LoopPlayWnd::InfoTile, wnd->infoType());
    EXPECT_TRUE(wnd->isTurning());
    EXPECT_EQ(0, wnd->currentIndex());
    EXPECT_EQ("ch-1", playing(wnd));
    EXPECT_EQ(VideoWnd::CarouselTile, wnd->tile()->videoWndType());

    struct Switch {
        int atSecond;
        int entry;
        const char* channel;
        int stream;
    };
    // The switch times are running sums of the dwells: 10, 10 + 20 = 30, 30 + 30 = 60 where the
    // rotation wraps to entry 0, and 60 + 10 = 70 in the second round.
    const Switch switches[] = {{10, 1, "ch-2", 1}, {30, 2, "ch-3", 0}, {60, 0, "ch-1", 0}, {70, 1, "ch-2", 1}};
    int second = 0;
    for (const Switch& s : switches) {
        // Stops one second short of the switch. For the first row it ticks 9 times, the check sees
        // entry 0 still showing, and the tenth tick has to move to entry 1.
        while (second < s.atSecond - 1) {
            tick(wnd);
            ++second;
        }
        EXPECT_NE(s.entry, wnd->currentIndex()) << "one second early at " << second;
        tick(wnd);
        ++second;
        EXPECT_EQ(s.entry, wnd->currentIndex()) << "at " << second;
        EXPECT_EQ(0, wnd->elapsedSeconds());
        EXPECT_EQ(s.channel, playing(wnd)) << "at " << second;
        EXPECT_EQ(s.stream, wnd->tile()->channelParam().streamType) << "at " << second;
        EXPECT_TRUE(waitFor([&] { return wnd->tile()->isPlaying(); })) << "at " << second;
    }
}

TEST_F(LoopPlayWndTest, ASlowConnectHoldsTheStepAndAStopDuringItKeepsTheWindowUntilItEnds)
{
    // Set before the window is made, so its very first connect is the one that hangs.
    server().setResult("QdConnectDevice.hold", 1);
    CTreeNodeInfo* item = carouselItemNode({{"ch-1", 10, 0}, {"ch-2", 10, 0}});
    LoopPlayWnd* wnd = window(item, item);
    ASSERT_FALSE(wnd->tile()->canStopNow());
    // Calls the slot directly, since tick() would wait for the connect to end. All 25 seconds are
    // counted although the dwell is 10, so the switch stays due and happens at the first step
    // after the hold is lifted.
    for (int i = 0; i < 25; ++i)
        wnd->onTimerTimeout();
    EXPECT_EQ(0, wnd->currentIndex()) << "held while the connect runs";
    EXPECT_EQ(25, wnd->elapsedSeconds());
    server().setResult("QdConnectDevice.hold", 0);
    tick(wnd);
    EXPECT_EQ(1, wnd->currentIndex()) << "the first step the tile can stop at";
    EXPECT_EQ("ch-2", playing(wnd));

    // Leaving the tab waits for a hanging connect; the cell removing the
    // window meanwhile leaves the deletion to that stop.
    server().setResult("QdConnectDevice.hold", 1);
    // From entry 1 of two, next wraps to entry 0 and starts another connect, which hangs because
    // the hold is on again.
    wnd->onToolBarBtnClicked(LoopPlayWndMenu::NextBtn);
    EXPECT_EQ(0, wnd->currentIndex());
    ASSERT_FALSE(wnd->tile()->canStopNow());
    QPointer<LoopPlayWnd> alive(wnd);
    bool aliveDuringStop = false;
    // Fires inside the event loop that setTab() turns while it waits for the tile to stop. It must
    // be armed before that call, and it must lift the hold, or the wait would have nothing to end
    // it.
    QTimer::singleShot(20, [&] {
        wnd->safeDelete();
        // Delivers pending deletions at once. A window that had simply posted its own deletion
        // would be destroyed here, with setTab() still running on it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveDuringStop = alive != nullptr;
        server().setResult("QdConnectDevice.hold", 0);
    });
    wnd->setTab(YQ::PlayBackTab);
    EXPECT_TRUE(aliveDuringStop);
    ASSERT_TRUE(alive) << "not deleted under the waiting stop";
    EXPECT_FALSE(wnd->isTurning());
    EXPECT_TRUE(wnd->tile()->isAllStop());
    // With the stop finished, the deletion asked for during it goes through.
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alive == nullptr;
    }));
}

TEST_F(LoopPlayWndTest, PreviousNextAndPause)
{
    CTreeNodeInfo* item = carouselItemNode({{"ch-1", 10, 0}, {"ch-2", 10, 0}, {"ch-3", 10, 0}});
    LoopPlayWnd* wnd = window(item, item);
    struct Step {
        int button;
        int entry;
        const char* channel;
    };
    const Step steps[] = {
        {LoopPlayWndMenu::PreviousBtn, 2, "ch-3"}, // first to last
        {LoopPlayWndMenu::NextBtn, 0, "ch-1"},     // last to first
        {LoopPlayWndMenu::NextBtn, 1, "ch-2"},
        {LoopPlayWndMenu::PreviousBtn, 0, "ch-1"},
    };
    for (const Step& s : steps) {
        // Four ticks stay below the dwell of 10, so the rotation does not step by itself, and they
        // make the count non-zero so that the reset by the button can be seen.
        tick(wnd, 4);
        ASSERT_EQ(4, wnd->elapsedSeconds());
        wnd->onToolBarBtnClicked(s.button);
        EXPECT_EQ(s.entry, wnd->currentIndex());
        EXPECT_EQ(0, wnd->elapsedSeconds()) << "the step count starts anew";
        EXPECT_EQ(s.channel, playing(wnd));
        EXPECT_TRUE(wnd->isTurning()) << "the timer's rhythm goes on";
    }

    // Paused: the tile keeps its camera, previous and next do nothing, the
    // snapshot works; resuming goes on with the seconds already shown.
    tick(wnd, 3);
    wnd->onToolBarBtnClicked(LoopPlayWndMenu::LoopBtn);
    EXPECT_TRUE(wnd->isPaused());
    EXPECT_FALSE(wnd->isTurning());
    ASSERT_TRUE(waitFor([&] { return wnd->tile()->isPlaying(); }));
    // The loop entry is the third action, and its text names what a click will do next: "Start
    // Loop" while paused, "Stop Loop" while turning.
    EXPECT_EQ("Start Loop", wnd->menu()->actions().at(2)->text());
    for (int button : {LoopPlayWndMenu::PreviousBtn, LoopPlayWndMenu::NextBtn}) {
        wnd->onToolBarBtnClicked(button);
        EXPECT_EQ(0, wnd->currentIndex());
        EXPECT_EQ(3, wnd->elapsedSeconds());
    }
    // Compared as a difference, because the counter may already hold earlier snapshots.
    const int snapshots = displayCount("QdSnapshot");
    wnd->onToolBarBtnClicked(LoopPlayWndMenu::SnapshotBtn);
    EXPECT_EQ(snapshots + 1, displayCount("QdSnapshot"));
    EXPECT_TRUE(wnd->tile()->isPlaying());
    wnd->onToolBarBtnClicked(LoopPlayWndMenu::LoopBtn);
    EXPECT_FALSE(wnd->isPaused());
    EXPECT_TRUE(wnd->isTurning());
    EXPECT_EQ("Stop Loop", wnd->menu()->actions().at(2)->text());
    // The 3 seconds from before the pause still count: 3 + 6 = 9 stays on entry 0, and one more
    // tick makes 10 and moves to entry 1.
    tick(wnd, 6);
    EXPECT_EQ(0, wnd->currentIndex());
    tick(wnd);
    EXPECT_EQ(1, wnd->currentIndex()) << "3 + 7 seconds";

    // The menu's entries reach the window by their ids.
    QAction* next = wnd->menu()->actions().at(3);
    EXPECT_EQ("Next Video", next->text());
    next->trigger();
    EXPECT_EQ(2, wnd->currentIndex());
}

TEST_F(LoopPlayWndTest, StopAllPausesAndStopsTheTileStartAllPlaysTheCurrentEntryAgain)
{
    CTreeNodeInfo* item = carouselItemNode({{"ch-1", 10, 0}, {"ch-2", 10, 0}});
    LoopPlayWnd* wnd = window(item, item);
    EXPECT_FALSE(wnd->isPaused());
    EXPECT_EQ("Stop Loop", wnd->menu()->actions().at(2)->text()) << "a new window";
    for (QAction* action : wnd->menu()->actions())
        EXPECT_FALSE(action->icon().isNull()) << "a cell of the skin's sprite: " << action->text().toStdString();
    // Moves to entry 1 first. At entry 0 a start that wrongly went back to the beginning would
    // look the same as one that plays the current entry.
    tick(wnd, 10);
    ASSERT_EQ(1, wnd->currentIndex());
    ASSERT_TRUE(waitFor([&] { return wnd->tile()->isPlaying(); }));

    YQ::_NOTIFY_PARAM n;
    n.type = YQ::NotifyToolBarCommand;
    YQ::_TOOLBAR_COMMAND stopAll = command(5);
    n.data = &stopAll;
    wnd->setNotify(&n);
    EXPECT_TRUE(wnd->isPaused());
    EXPECT_FALSE(wnd->isTurning());
    EXPECT_TRUE(wnd->tile()->isAllStop());
    EXPECT_EQ("Start Loop", wnd->menu()->actions().at(2)->text());

    // The tile has already connected for ch-1 and ch-2; the counter taken here covers what
    // follows, so the start must add exactly one.
    auto connects = attempts(wnd->tile());
    YQ::_TOOLBAR_COMMAND startAll = command(6);
    n.data = &startAll;
    wnd->setNotify(&n);
    EXPECT_FALSE(wnd->isPaused());
    EXPECT_TRUE(wnd->isTurning());
    EXPECT_EQ(1, wnd->currentIndex());
    EXPECT_EQ("ch-2", playing(wnd));
    EXPECT_TRUE(waitFor([&] { return wnd->tile()->isPlaying(); }));
    EXPECT_EQ(1, connects->load());

    // On a running carousel: the current entry again, counted anew.
    tick(wnd, 4);
    // The notification still points to the start-all record. The 4 seconds just counted must drop
    // to 0, and the second connect shows that the entry is really played again, not just left
    // running.
    wnd->setNotify(&n);
    EXPECT_EQ(0, wnd->elapsedSeconds());
    EXPECT_EQ(1, wnd->currentIndex());
    EXPECT_TRUE(waitFor([&] { return connects->load() == 2; }));

    // Other commands and notifications go to the tile; nothing outside the
    // real-time tab.
    YQ::_TOOLBAR_COMMAND other = command(4);
    n.data = &other;
    wnd->setNotify(&n);
    EXPECT_TRUE(wnd->isTurning());
    wnd->setTab(YQ::PlayBackTab);
    n.data = &startAll;
    // On the playback tab the same command must not restart the timer.
    wnd->setNotify(&n);
    EXPECT_FALSE(wnd->isTurning());
}

TEST_F(LoopPlayWndTest, ThePlaybackTabAndViewEditingShowTheTextAndTheRealTabResumesAtTheSameEntry)
{
    CTreeNodeInfo* item = carouselItemNode({{"ch-1", 10, 0}, {"ch-2", 10, 0}, {"ch-3", 10, 0}});
    LoopPlayWnd* wnd = window(item, item);
    tick(wnd, 10);
    // Three seconds into entry 1, so that a return to the real-time tab can show whether they are
    // kept or dropped.
    tick(wnd, 3);
    ASSERT_EQ(1, wnd->currentIndex());

    wnd->setTab(YQ::PlayBackTab);
    EXPECT_EQ(LoopPlayWnd::InfoRealModeOnly, wnd->infoType());
    EXPECT_EQ("Carousel is only valid in real mode", wnd->infoLabel()->text());
    EXPECT_FALSE(wnd->infoLabel()->isHidden());
    EXPECT_TRUE(wnd->tile()->isHidden());
    EXPECT_FALSE(wnd->isTurning());
    EXPECT_TRUE(wnd->tile()->isAllStop());
    QMenu* menu = wnd->menu();
    ASSERT_NE(nullptr, menu);
    for (QAction* action : menu->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();

    wnd->setTab(YQ::RealPlayTab);
    EXPECT_EQ(LoopPlayWnd::InfoTile, wnd->infoType());
    EXPECT_TRUE(wnd->infoLabel()->isHidden());
    EXPECT_EQ(1, wnd->currentIndex());
    EXPECT_EQ(0, wnd->elapsedSeconds());
    EXPECT_EQ("ch-2", playing(wnd));
    for (QAction* action : wnd->menu()->actions())
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    // If the 3 old seconds had survived the tab change, the switch would come after 7 ticks; it
    // has to take 10.
    tick(wnd, 9);
    EXPECT_EQ(1, wnd->currentIndex()) << "its dwell counted anew";
    tick(wnd);
    EXPECT_EQ(2, wnd->currentIndex());

    wnd->setState(YQ::SettingState);
    EXPECT_EQ("Carousel is only valid in real mode", wnd->infoLabel()->text());
    EXPECT_FALSE(wnd->isTurning());
    EXPECT_TRUE(wnd->tile()->isAllStop());
    // View editing gives no menu at all, unlike the playback tab, where the menu exists with its
    // actions disabled.
    EXPECT_EQ(nullptr, wnd->menu());
}

TEST_F(LoopPlayWndTest, WithoutUsableEntriesNothingPlaysAndNothingDividesByZero)
{
    struct Case {
        const char* name;
        bool array;
        int count;
    };
    // An entry is usable only with a non-null array and a count above 0 together; each row breaks
    // at least one of the two.
    const Case cases[] = {{"no array", false, 0}, {"array, count 0", true, 0}, {"array, count -3", true, -3},
                          {"no array, count 2", false, 2}};
    for (const Case& c : cases) {
        CTreeNodeInfo* item = carouselItemNode({});
        QD_VIEW_ITEM_RECORD* record = item->GetViewItem();
        __tagQdCarouselItem spare[1] = {};
        // The record is altered directly, because the node helper cannot store an array together
        // with a count of 0 or less.
        record->carouselItems = c.array ? spare : nullptr;
        record->carouselCount = c.count;
        LoopPlayWnd* wnd = window(item, item);
        EXPECT_EQ(LoopPlayWnd::InfoNoCamera, wnd->infoType()) << c.name;
        EXPECT_EQ("There is no camera for the carousel window", wnd->infoLabel()->text()) << c.name;
        EXPECT_TRUE(wnd->tile()->isHidden()) << c.name;
        EXPECT_FALSE(wnd->isTurning()) << c.name;
        for (int button : {LoopPlayWndMenu::PreviousBtn, LoopPlayWndMenu::NextBtn})
            wnd->onToolBarBtnClicked(button);
        // The first click pauses and the second resumes, which starts the timer even though there
        // is nothing to play. The step that follows must leave the index at -1.
        wnd->onToolBarBtnClicked(LoopPlayWndMenu::LoopBtn);
        EXPECT_TRUE(wnd->isPaused()) << c.name;
        wnd->onToolBarBtnClicked(LoopPlayWndMenu::LoopBtn);
        EXPECT_TRUE(wnd->isTurning()) << "only the timer: " << c.name;
        wnd->onTimerTimeout();
        EXPECT_EQ(-1, wnd->currentIndex()) << c.name;
        EXPECT_TRUE(wnd->tile()->isAllStop()) << c.name;
        // The spare array lives on the stack, while a record frees the array it holds, so it has
        // to be taken out before the node is released.
        record->carouselItems = nullptr;
        record->carouselCount = 0;
        wnd->safeDelete();
    }
}

TEST_F(LoopPlayWndTest, RecordsChangedUnderARunningCarouselAndDwellsBelowOneSecond)
{
    // Dwells of 0 and below count as 10 seconds. Used as they stand, they would be over at once
    // and the rotation would change camera on every step.
    CTreeNodeInfo* item = carouselItemNode({{"ch-1", 0, 0}, {"ch-2", -7, 0}, {"ch-3", 10, 0}});
    LoopPlayWnd* wnd = window(item, item);
    tick(wnd, 9);
    EXPECT_EQ(0, wnd->currentIndex());
    tick(wnd);
    EXPECT_EQ(1, wnd->currentIndex()) << "a dwell of 0 counts as 10";
    tick(wnd, 10);
    ASSERT_EQ(2, wnd->currentIndex()) << "a dwell of -7 counts as 10";

    // The record now holds one entry: the index beyond it goes to entry 0
    // at the next step, which plays it.
    QD_VIEW_ITEM_RECORD* record = item->GetViewItem();
    // The record owns its array, so the test frees the old one with delete[] and hands over the
    // new one with release(). The window holds no copy: it reads the record, as the pointer
    // comparison below shows.
    delete[] record->carouselItems;
    record->carouselItems = entries({{"ch-4", 10, 0}}).release();
    record->carouselCount = 1;
    tick(wnd);
    EXPECT_EQ(0, wnd->currentIndex());
    EXPECT_EQ("ch-4", playing(wnd));
    EXPECT_EQ(wnd->carouselItems(), record->carouselItems);
    tick(wnd, 10);
    EXPECT_EQ(0, wnd->currentIndex()) << "one entry follows itself";

    // A timer resumed before anything played, entries coming later: entry
    // 0 at the first step.
    CTreeNodeInfo* later = carouselItemNode({});
    LoopPlayWnd* empty = window(later, later);
    // Pause and resume leave a turning timer with index -1. The first tick after the entries
    // arrive plays entry 0 and its dwell counts from there: 9 more ticks stay, the tenth moves on.
    empty->onToolBarBtnClicked(LoopPlayWndMenu::LoopBtn);
    empty->onToolBarBtnClicked(LoopPlayWndMenu::LoopBtn);
    ASSERT_TRUE(empty->isTurning());
    later->GetViewItem()->carouselItems = entries({{"ch-1", 10, 0}, {"ch-2", 10, 0}}).release();
    later->GetViewItem()->carouselCount = 2;
    tick(empty);
    EXPECT_EQ(0, empty->currentIndex());
    EXPECT_EQ("ch-1", playing(empty));
    tick(empty, 9);
    EXPECT_EQ(0, empty->currentIndex());
    tick(empty);
    EXPECT_EQ(1, empty->currentIndex());
}

TEST_F(LoopPlayWndTest, ADroppedCarouselNodeKeepsTheDialogsEntriesOutsideViewEditing)
{
    // ch-2 is picked twice on purpose; the dialog keeps one entry per channel, so two of the three
    // picks remain.
    answerDialog({"ch-2", "ch-3", "ch-2"}, 15);
    LoopPlayWnd* wnd = window(carouselNode(), nullptr);
    ASSERT_EQ(2, wnd->itemCount()) << "a channel is taken once";
    EXPECT_EQ("ch-2", playing(wnd));
    EXPECT_EQ("Carousel -Cam 2", wnd->tile()->titleBar()->nameText());
    EXPECT_STREQ("Cam 2", wnd->carouselItems()[0].DisplayName);
    EXPECT_EQ(15, wnd->carouselItems()[0].ShowTime);
    EXPECT_EQ(1, wnd->carouselItems()[1].nIndex);
    tick(wnd, 15);
    EXPECT_EQ(1, wnd->currentIndex());
    EXPECT_EQ("ch-3", playing(wnd));
    tick(wnd, 15);
    EXPECT_EQ(0, wnd->currentIndex());

    // The cell removing the window while its dialog runs: the window goes
    // once the dialog has returned.
    QPointer<LoopPlayWnd> removed;
    bool aliveInDialog = false;
    runDialogWith([&](LoopPlayWndSettingDlg& dlg) {
        // Reads the pointer when the dialog runs, not when the lambda is made, so it must be set
        // before setNode() opens the dialog.
        removed->safeDelete();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveInDialog = removed != nullptr;
        // A valid entry is added and accepted, so the removal is the one reason left for the
        // window not to start turning.
        dlg.add(yqVideoModel()->findByGUID("ch-1"));
        return int(QDialog::Accepted);
    });
    // Built without window(), because the dialog's runner needs the pointer before setNode() has
    // returned.
    auto* doomed = new LoopPlayWnd(&m_host);
    removed = doomed;
    doomed->setTab(YQ::RealPlayTab);
    doomed->setNode(carouselNode(), nullptr);
    EXPECT_TRUE(aliveInDialog);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(removed->isTurning()) << "a removed window does not start";
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return removed == nullptr;
    }));

    // Cancelled: an empty carousel cell.
    answerDialog({"ch-1"}, 10, false);
    LoopPlayWnd* cancelled = window(carouselNode(), nullptr);
    EXPECT_EQ(nullptr, cancelled->carouselItems());
    EXPECT_EQ(LoopPlayWnd::InfoNoCamera, cancelled->infoType());
}

TEST_F(LoopPlayWndTest, DialogsAcceptedInViewEditingHandEachArrayToTheRecordWhichFreesItOnce)
{
    CTreeNodeInfo* item = carouselItemNode({});
    QD_VIEW_ITEM_RECORD* record = item->GetViewItem();
    YQ::_NOTIFY_PARAM dropped;
    dropped.type = YQ::NotifyItemDropped;

    // A carousel node dropped on the cell: the dialog, then the record.
    answerDialog({"ch-1", "ch-2"}, 20);
    // The dialog runs inside this call, but the entries reach the item's record only with
    // updateViewItemNode() below.
    LoopPlayWnd* wnd = window(carouselNode(), item, YQ::SettingState);
    EXPECT_EQ("Carousel is only valid in real mode", wnd->infoLabel()->text());
    EXPECT_FALSE(wnd->isTurning());
    wnd->updateViewItemNode(item, &dropped);
    EXPECT_EQ(QD_CAROUSEL_VIEW_ITEM, record->itemKind);
    ASSERT_EQ(2, record->carouselCount);
    // The same address on both sides: window and record share one array, and the record is the one
    // that frees it.
    ASSERT_EQ(wnd->carouselItems(), record->carouselItems);
    std::set<std::string> guids;
    for (int i = 0; i < 2; ++i) {
        // The set shows that the two entries got different identifiers, and the count of "" that
        // neither was left blank.
        guids.insert(qd::readText(record->carouselItems[i].Guid));
        EXPECT_EQ("content-5", qd::readText(record->carouselItems[i].ItemInfoGuid));
    }
    EXPECT_EQ(2u, guids.size());
    EXPECT_EQ(0u, guids.count(""));

    // The property panel, accepted twice: each time the record gets the new
    // array and the one before is freed (once: ASan watches).
    std::unique_ptr<QWidget> panelWidget(wnd->createPropertyWidget());
    // The test owns the panel, not the window, so the panel can outlive the window at the end of
    // this test.
    auto* panel = qobject_cast<LoopPlayProperty*>(panelWidget.get());
    ASSERT_NE(nullptr, panel);
    for (const std::vector<std::string>& pick :
         std::vector<std::vector<std::string>>{{"ch-3"}, {"ch-4", "ch-1", "ch-2"}}) {
        // Used only for comparing addresses; after the click the array behind it is freed and must
        // not be read.
        const __tagQdCarouselItem* before = record->carouselItems;
        runDialogWith([&](LoopPlayWndSettingDlg& dlg) {
            EXPECT_EQ(static_cast<size_t>(record->carouselCount), dlg.carouselItems().size())
                << "filled with the window's entries";
            dlg.onDeleteAllBtnClicked();
            for (const std::string& guid : pick)
                dlg.add(yqVideoModel()->findByGUID(QString::fromStdString(guid)));
            return QDialog::Accepted;
        });
        panel->settingButton()->click();
        EXPECT_NE(before, record->carouselItems);
        ASSERT_EQ(static_cast<int>(pick.size()), record->carouselCount);
        EXPECT_EQ(wnd->carouselItems(), record->carouselItems);
        for (size_t i = 0; i < pick.size(); ++i)
            EXPECT_EQ(pick[i], qd::readText(record->carouselItems[i].ChannelGuid));
    }

    // Cancel changes nothing; OK with an empty list leaves kind 5 and no
    // array; removal sets kind 0.
    const __tagQdCarouselItem* kept = record->carouselItems;
    answerDialog({"ch-1"}, 10, false);
    panel->settingButton()->click();
    EXPECT_EQ(kept, record->carouselItems);
    // OK with an empty list differs from Cancel: it replaces the entries by none, while the cell
    // stays a carousel.
    answerDialog({}, 10);
    panel->settingButton()->click();
    EXPECT_EQ(QD_CAROUSEL_VIEW_ITEM, record->itemKind);
    EXPECT_EQ(nullptr, record->carouselItems);
    EXPECT_EQ(0, record->carouselCount);
    answerDialog({"ch-2"}, 10);
    panel->settingButton()->click();
    ASSERT_EQ(1, record->carouselCount);
    YQ::_NOTIFY_PARAM removed;
    removed.type = YQ::NotifyItemCleared;
    wnd->updateViewItemNode(item, &removed);
    EXPECT_EQ(QD_EMPTY_VIEW_ITEM, record->itemKind);
    EXPECT_EQ(1, record->carouselCount) << "the entries stay with the record";

    // A panel outliving its window does nothing.
    QPointer<LoopPlayWnd> gone(wnd);
    wnd->safeDelete();
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone == nullptr;
    }));
    bool ran = false;
    runDialogWith([&](LoopPlayWndSettingDlg&) {
        ran = true;
        return QDialog::Accepted;
    });
    // The panel is still there but its window is not, so the click must return without opening the
    // dialog.
    panel->settingButton()->click();
    EXPECT_FALSE(ran);
}

TEST_F(LoopPlayWndTest, AStoredCarouselOpenedInViewEditingIsRewrittenWithoutFreeingTheArrayItHolds)
{
    CTreeNodeInfo* item = carouselItemNode({{"ch-1", 10, 0}, {"ch-2", 10, 0}});
    QD_VIEW_ITEM_RECORD* record = item->GetViewItem();
    // The address is kept to tell "left in place" from "replaced by an equal copy".
    const __tagQdCarouselItem* stored = record->carouselItems;
    LoopPlayWnd* wnd = window(item, item, YQ::SettingState);
    YQ::_NOTIFY_PARAM reason;
    reason.type = YQ::NotifyItemUpdate25;
    // The window's entries are the record's own array here. Freeing the old array before storing
    // the new one would free the very array being stored, and the read of entry 1 below would
    // touch freed memory.
    wnd->updateViewItemNode(item, &reason);
    EXPECT_EQ(stored, record->carouselItems) << "the record's own array, kept";
    EXPECT_EQ(2, record->carouselCount);
    EXPECT_EQ("ch-2", qd::readText(record->carouselItems[1].ChannelGuid));

    // Its panel: OK with an empty list empties the record, a new list
    // reaches it.
    std::unique_ptr<QWidget> panel(wnd->createPropertyWidget());
    QPushButton* setup = qobject_cast<LoopPlayProperty*>(panel.get())->settingButton();
    answerDialog({}, 10);
    setup->click();
    EXPECT_EQ(QD_CAROUSEL_VIEW_ITEM, record->itemKind);
    EXPECT_EQ(nullptr, record->carouselItems);
    EXPECT_EQ(0, record->carouselCount);
    answerDialog({"ch-3"}, 30);
    setup->click();
    ASSERT_EQ(1, record->carouselCount);
    EXPECT_EQ(30, record->carouselItems[0].ShowTime);

    // Another node than the window's own is left alone.
    CTreeNodeInfo* other = carouselItemNode({});
    // The node passed is not the one the window was opened on, so its record must not receive the
    // window's entries.
    wnd->updateViewItemNode(other, &reason);
    EXPECT_EQ(nullptr, other->GetViewItem()->carouselItems);
}
