// The recorder playback page over the real client logic, play view and
// export queue, with fake tiles: its state after init, how it routes the
// channel, selection and export notifications, its searches (through the
// client SDK's server test plug-in), new results stopping every cell, the
// export of a selected range and of checked files, and nothing reaching it
// after unInit.
#include "NvrWorld.h"

#include <NvrLeftBar.h>
#include <NvrRecordList.h>
#include <NvrTimeline.h>
#include <NvrTimelineBar.h>
#include <YqNvrPlayPage.h>

#include <ExportVideoDialog.h>

#include <Calendar.h>
#include <ExportDialogAnswer.h>
#include <PaintedText.h>
#include <TimeSelectHandle.h>

#include <ClientParams.h>
#include <ExportModel.h>
#include <PlayController.h>
#include <PlayView.h>
#include <YqLogic.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

using namespace nvr_test;

// Readable failures.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The hints are compared word for word with the balloon's text, so a change of wording in the page
// must be made here too. Which hint appears also tells which path refused the export: this one is
// the page's own time-range export, the other the left bar's file export.
const QString kCameraHint = "Select the cameras you want to export in the view, and select an effective time in "
                            "TimeLine,then you can export.";
const QString kFileHint = "Select the files you want to export in left bar,then you can export.";

using Shown = ShownExportDialog;

// Holds a client world with one saved 2x2 view, "grid", of four cameras, and the page under test.
// Tests put notifications into the page by hand and read the effects from the fake tiles, the
// record manager and the export queue. What the view raises does not come back to the page by
// itself; routeBack does that step.
class PageBase : public ::testing::Test {
protected:
    // The flag is handed on to the world and is the only difference between the two fixtures
    // below: Page passes false, PageSearch true.
    explicit PageBase(bool withSdk)
        : m_world({{"grid", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, grid_test::cameras(4)}}, 1, true, withSdk)
    {
    }

    void SetUp() override { makePage(YQ::PlayBackTab); }
    void TearDown() override
    {
        // The balloon and the export queue belong to the process, not to the page. Left as they
        // are, they would show up in the next test, which may expect no balloon text and an empty
        // queue.
        QWhatsThis::hideText();
        yqExportModel()->clearTasks();
        // unInit asks for the view's record manager, so it has to run before the logic instance is
        // released below.
        m_page->unInit(nullptr);
        m_page.reset();
        // The process-wide models hold the client's tree, which goes next.
        YqLogic::ReleaseInstance();
    }

    void makePage(YQ::TabType tab)
    {
        // A test may call this again for another tab. The new page is constructed before the
        // assignment deletes the old one, so the old one is taken out of service first.
        if (m_page)
            m_page->unInit(nullptr);
        m_page = std::make_unique<YqNvrPlayPage>();
        m_page->resize(1400, 900);
        m_page->show();
        m_page->init(tab, YQ::NormalState, nullptr);
        // Fixes the day that searches will name, so that results do not depend on the date of the
        // run. The 15:00 is there to be ignored: searches are expected to span the whole day.
        QDateTime day(kDay, QTime(15, 0));
        m_page->leftBar()->calendar()->SetCurSelDateTime(day);
    }
    void notify(YQ::NotifyType type, const void* data)
    {
        YQ::_NOTIFY_PARAM n;
        n.type = type;
        n.data = data;
        m_page->setNotify(&n);
    }
    // The last notification of that type the view raised, routed back to
    // the page as the main window routes it.
    void routeBack(YQ::NotifyType type)
    {
        // Searched from the back, so the latest notification of that type wins over earlier ones.
        // The assertion below leaves only this helper when none is found; the calling test goes
        // on.
        auto it = std::find_if(m_world.sent.rbegin(), m_world.sent.rend(),
                               [type](const grid_test::Sent& s) { return s.type == type; });
        ASSERT_NE(it, m_world.sent.rend()) << type;
        notify(type, it->data);
    }
    void openGrid()
    {
        // Forgets what an earlier page or opening raised, so that the cell channels routed back at
        // the end are those of this opening.
        m_world.sent.clear();
        notify(YQ::NotifyOpenView, m_world.viewNode("grid"));
        ASSERT_EQ(4, view()->numToShow());
        for (int cell = 0; cell < 4; ++cell)
            ASSERT_NE(nullptr, tile(cell)) << cell;
        // With this the page hands the channels to the record manager and, in the playback tab,
        // starts a search at once.
        routeBack(YQ::NotifyCellChannels);
    }
    void selectCell(int cell)
    {
        // The view only raises the selection; the record manager learns the selected channel when
        // the notification is routed back to the page.
        view()->setSelectedWndIndex(cell);
        routeBack(YQ::NotifySelectedChannel);
    }
    PlayView* view() { return m_page->playView(); }
    // Null for a cell whose child is not a fake tile. receivedOf uses the result unchecked, so it
    // needs a grid that openGrid has filled.
    FakeWnd* tile(int cell) { return dynamic_cast<FakeWnd*>(view()->item(cell)->child()); }
    int receivedOf(int cell, int type)
    {
        const auto& r = tile(cell)->received;
        // Counts everything the tile has received so far, so tests compare totals and not what
        // came since the last look.
        return static_cast<int>(std::count_if(r.begin(), r.end(), [type](const FakeWnd::Received& x) { return x.type == type; }));
    }
    QPushButton* button(const char* name) { return m_page->findChild<QPushButton*>(name); }
    // Looked up afresh on each call, because the manager goes with the view and the view changes
    // whenever makePage replaces the page.
    RecordMgr* records() { return yqRecordMgr(view()); }

    Shown answering(const std::function<void()>& action, const std::function<void(ExportVideoDialog*)>& answer)
    {
        return answerExportDialog(action, answer);
    }
    // Sends the export the way the page gets it, with the anchor button as the widget that a hint
    // is shown for. The result's opened flag stays false when the export is refused before a
    // dialog appears.
    Shown exportWith(const std::function<void(ExportVideoDialog*)>& answer)
    {
        return answering([this] { notify(YQ::NotifyExport, &m_anchor); }, answer);
    }
    static void cancel(ExportVideoDialog* dialog) { cancelExportDialog(dialog); }
    std::vector<const YQ::_EXPORT_TASK*> tasks() const
    {
        std::vector<const YQ::_EXPORT_TASK*> all;
        ExportModel* model = yqExportModel();
        // Gives the queue in row order. The pointers lead into the model's own tasks, so they must
        // not be used after clearTasks.
        for (int row = 0; row < model->rowCount(); ++row)
            all.push_back(static_cast<const YQ::_EXPORT_TASK*>(model->index(row, 5).internalPointer()));
        return all;
    }

    // Declared before the page and therefore destroyed after it, should the page still exist by
    // then.
    grid_test::GridWorld m_world;
    std::unique_ptr<YqNvrPlayPage> m_page;
    QPushButton m_anchor{"Export"};
};

// Without the SDK no search starts; results are put into the record manager directly with
// storePieces.
class Page : public PageBase {
protected:
    Page() : PageBase(false) {}
};

// Here searches run through the client to the test server, whose recorded calls show what was
// asked for.
class PageSearch : public PageBase {
protected:
    PageSearch() : PageBase(true) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_world.clientWorld().loggedIn());
        PageBase::SetUp();
    }
    // Keeps just the record searches among the calls recorded since the last clearCalls, as other
    // entries may be called too.
    std::vector<sdk_test::PluginCall> searches()
    {
        std::vector<sdk_test::PluginCall> out;
        for (const sdk_test::PluginCall& call : m_world.clientWorld().server().calls()) {
            if (call.entry == "QdSearchRecord")
                out.push_back(call);
        }
        return out;
    }
};

} // namespace

TEST_F(Page, AfterInitTheViewShowsTwoByTwoWithoutSyncAndPlaysBackByFile)
{
    const YQ::_PageData data = m_page->pageData();
    EXPECT_EQ(YQ::RecorderPlaybackPage, data.pageType);
    EXPECT_EQ("Modality Video", data.name);
    // This and the next two are values that pageData leaves at their defaults.
    EXPECT_EQ(nullptr, data.viewNode);
    EXPECT_FALSE(data.carousel);
    EXPECT_TRUE(data.independentWindow);
    EXPECT_EQ(QD_LAYOUT_2X2, view()->layoutType());
    EXPECT_EQ(QD_ASPECT_1_1, view()->layoutTypeProperty());
    EXPECT_EQ(4, view()->numToShow());
    EXPECT_EQ(4, m_page->timelineBar()->timeline()->wndCount());
    EXPECT_EQ(QD_SEARCH_MODE_BY_FILE, yqPlayController(view())->playbackMode());
    EXPECT_EQ(YQ::PlayBackTab, view()->tab());
    EXPECT_EQ(nullptr, m_page->menu());

    openGrid();
    selectCell(0);
    // The click goes to the selected cell 0 alone. With sync control on, the other cells would get
    // it too, which the zero for cell 1 rules out.
    button("forwardBtn")->click();
    EXPECT_EQ(1, receivedOf(0, YQ::NotifyPlayControl));
    EXPECT_EQ(0, receivedOf(1, YQ::NotifyPlayControl)) << "sync control is off";

    // The time line and the view select the same cell, both ways.
    view()->setSelectedWndIndex(2);
    EXPECT_EQ(2, m_page->timelineBar()->timeline()->selectedWndIndex());
    // Travels from the bar through layoutBtnClicked to the view. Four by four makes 16 cells, and
    // the time line's window count has to follow.
    button("nvrLayout4x4Btn")->click();
    EXPECT_EQ(QD_LAYOUT_4X4, view()->layoutType());
    EXPECT_EQ(QD_ASPECT_1_1, view()->layoutTypeProperty());
    EXPECT_EQ(16, view()->numToShow());
    EXPECT_EQ(16, m_page->timelineBar()->timeline()->wndCount());
    button("nvrLayout1x1Btn")->click();
    EXPECT_EQ(1, view()->numToShow());
}

TEST_F(Page, TheSelectedChannelRefreshesTheBarInThePlaybackTabOnly)
{
    // The tab and whether selecting a channel with records enables the forward button in it.
    struct Case {
        YQ::TabType tab;
        bool enabled;
    };
    for (const Case c : {Case{YQ::RealPlayTab, false}, Case{YQ::PlayBackTab, true}}) {
        SCOPED_TRACE(c.tab);
        makePage(c.tab);
        openGrid();
        // Stored before the cell is selected, so that the bar's update on selection already finds
        // a piece. Cells count from 0 and channels from 1: cell 1 shows ch-2.
        storePieces(records(), "ch-2", {yq_test::piece("ch-2", at(9), at(10))});
        selectCell(1);
        // In the live tab the page skips the bar's update and the button stays disabled, but the
        // channel is still set in the manager. The check below shows it: asked from 12:00, the
        // manager finds the piece's start at 9:00.
        EXPECT_EQ(c.enabled, button("forwardBtn")->isEnabled());
        // Either way the manager works on the selected channel.
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(at(9)),
                  records()->findRecordTime(QDateTime::fromSecsSinceEpoch(at(12)), RecordMgr::FindFirst));
    }
}

TEST_F(Page, NewResultsStopEveryCellAndShowTheirDayAndNothingComesAfterUnInit)
{
    ASSERT_NO_FATAL_FAILURE(openGrid());
    // One playing cell among idle ones shows that the notification goes out whatever a cell is
    // doing.
    tile(3)->info()->playing = true;
    storePieces(records(), "ch-1", {yq_test::piece("ch-1", at(9), at(10))});
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_EQ(1, receivedOf(cell, YQ::NotifyRecordDataChanged)) << cell;
    // A search of the day (it starts nothing without a server) names the
    // day that results then show; after unInit they reach the page no more.
    NvrTimeline* timeline = m_page->timelineBar()->timeline();
    const QDateTime day(kDay, QTime(0, 0));
    EXPECT_FALSE(records()->searchNvrRecord(&day, QD_RECORD_MODE_ALL));
    // Moves the time line three days off, so that the day seen after the next results can only
    // have come from them.
    timeline->setDateTime(day.addDays(-3));
    storePieces(records(), "ch-2", {yq_test::piece("ch-2", at(9), at(10))});
    EXPECT_EQ(day, timeline->dayStart());
    EXPECT_EQ(day, yqPlayController(view())->playTime());

    m_page->unInit(nullptr);
    // The same move as before, but now the time line must stay there, as the page no longer
    // listens to the manager.
    timeline->setDateTime(day.addDays(-3));
    storePieces(records(), "ch-3", {yq_test::piece("ch-3", at(9), at(10))});
    EXPECT_EQ(day.addDays(-3), timeline->dayStart());
    // TearDown calls unInit on the page, so it is initialised again to keep the two paired.
    m_page->init(YQ::PlayBackTab, YQ::NormalState, nullptr);
}

TEST_F(Page, InTimeSelectModeTheExportIsThePagesAloneAndNeedsMoreThanHalfASecond)
{
    openGrid();
    selectCell(0);
    m_anchor.show();
    m_page->findChild<QPushButton*>("timeSelectBtn")->click();
    ASSERT_TRUE(m_page->timelineBar()->isSelectMode());
    EXPECT_EQ(YQ::ExportSelectionMode, view()->mode());
    // Puts the left handle at 03:04:05 and the right one the given number of milliseconds later.
    auto setRange = [this](qint64 ms) {
        const QDateTime start(kDay, QTime(3, 4, 5));
        m_page->findChild<TimeSelectHandle*>("leftSelectHandle")->setDateTime(start);
        m_page->findChild<TimeSelectHandle*>("rightSelectHandle")->setDateTime(start.addMSecs(ms));
    };

    // A full minute is long enough, so the refusal that follows can only be due to the missing
    // cameras.
    setRange(60000);
    // The check notification carries a pointer to a bool: false unchecks the cameras in the view,
    // true checks them.
    const bool none = false;
    notify(YQ::NotifyExportCheck, &none);
    ASSERT_TRUE(view()->getSelectedChannelGUIDs().empty());
    EXPECT_FALSE(exportWith(cancel).opened) << "no camera checked";
    EXPECT_EQ(kCameraHint, balloonText());
    QWhatsThis::hideText();

    const bool all = true;
    notify(YQ::NotifyExportCheck, &all);
    QCoreApplication::processEvents();
    // Clears any balloon that came up while events ran, so that the next hint read is the one for
    // the short range.
    QWhatsThis::hideText();
    ASSERT_FALSE(view()->getSelectedChannelGUIDs().empty());
    // Cameras are checked now, so the length alone decides: 500 ms is refused and 501 ms, below,
    // is accepted.
    setRange(500);
    EXPECT_FALSE(exportWith(cancel).opened);
    EXPECT_EQ(kCameraHint, balloonText());
    QWhatsThis::hideText();

    setRange(501);
    const Shown shown = exportWith(cancel);
    EXPECT_TRUE(shown.opened);
    EXPECT_EQ("Export Video", shown.title);
    // Both ends read the same because the name stops at whole seconds: 03:04:05.000 and
    // 03:04:05.501 both give 030405.
    EXPECT_EQ("Export20240102030405To20240102030405", shown.name);
    EXPECT_EQ(QDir::homePath() + "/Export", shown.path);
    EXPECT_TRUE(balloonText().isEmpty()) << "a cancelled dialog is no failure";
    EXPECT_EQ(0, yqExportModel()->rowCount());
    // Covers all three attempts above, the two refused ones and the cancelled one, since the
    // tile's count is never reset.
    EXPECT_EQ(0, receivedOf(0, YQ::NotifyExport)) << "no child sees the export";
}

TEST_F(Page, OutOfTimeSelectModeTheExportGoesOnAndTheLeftBarExportsCheckedFiles)
{
    openGrid();
    storePieces(records(), "ch-1", {yq_test::piece("ch-1", at(9), at(10)), yq_test::piece("ch-1", at(11), at(12)),
                                    yq_test::piece("ch-1", at(13), at(14))});
    selectCell(0);
    m_anchor.show();

    // The file list closed: the hint, also with checked files behind it.
    EXPECT_FALSE(exportWith(cancel).opened);
    // Outside time-select mode the page passes the export on, to the view first and to the left
    // bar last. The hint checked next is the left bar's.
    EXPECT_EQ(1, receivedOf(0, YQ::NotifyExport)) << "the view had it first";
    EXPECT_EQ(kFileHint, balloonText());
    QWhatsThis::hideText();

    button("showRecordListBtn")->click();
    NvrRecordList* list = m_page->leftBar()->recordList();
    ASSERT_FALSE(list->isHidden());
    // One row for each of the three stored pieces of the selected cell's channel.
    ASSERT_EQ(3u, list->recordList()->size());
    EXPECT_EQ("Cam 1", (*list->recordList())[0].recordName());
    EXPECT_FALSE(exportWith(cancel).opened) << "nothing checked";
    EXPECT_EQ(kFileHint, balloonText());
    QWhatsThis::hideText();

    QAbstractItemModel* model = list->tableView()->model();
    // RecordListModel inverts the flag on each such call, whatever value is passed, so a second
    // call for the same row would uncheck it. Rows 0 and 2 leave a gap, which shows that checked
    // rows are exported and not a run of them.
    model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    const QString folder = QDir::tempPath();
    const Shown shown = exportWith(exportInto(folder));
    ASSERT_TRUE(shown.opened);
    EXPECT_EQ("NVR Video Export", shown.name);
    EXPECT_EQ("Export Video", shown.title);
    EXPECT_TRUE(balloonText().isEmpty());
    const std::vector<const YQ::_EXPORT_TASK*> queued = tasks();
    ASSERT_EQ(2u, queued.size());
    // The pieces from 9:00 and 13:00 are queued in list order; the unchecked one from 11:00 is
    // left out.
    EXPECT_EQ(at(9), queued[0]->StartTime);
    EXPECT_EQ(at(13), queued[1]->StartTime);
    EXPECT_EQ("NVR Video Export", queued[1]->TaskName);
    EXPECT_EQ(folder, queued[1]->SavePath);

    // Another cell's channel without results empties the list.
    selectCell(1);
    EXPECT_TRUE(list->recordList()->empty());
    list->findChild<QPushButton*>("hideBtn")->click();
    EXPECT_TRUE(list->isHidden());
}

TEST_F(PageSearch, CellChannelsSearchTheCalendarsDayInThePlaybackTabOnly)
{
    // The tab, the entry chosen in the record type box, the search mode it must give, and whether
    // new cell channels alone start the search.
    struct Case {
        YQ::TabType tab;
        int typeIndex;
        int mode;
        bool searchedAtOnce;
    };
    const Case cases[] = {
        {YQ::PlayBackTab, 0, QD_RECORD_MODE_ALL, true},
        {YQ::PlayBackTab, 1, QD_RECORD_MODE_NORMAL, true},
        {YQ::PlayBackTab, 2, QD_RECORD_MODE_ALARM, true},
        {YQ::RealPlayTab, 0, QD_RECORD_MODE_ALL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " type " << c.typeIndex);
        makePage(c.tab);
        // Chosen before the grid opens, because in the playback tab opening it searches at once
        // with the type set by then.
        m_page->findChild<QComboBox*>("recordType")->setCurrentIndex(c.typeIndex);
        EXPECT_EQ(c.mode, m_page->leftBar()->getSearchRecordMode());
        m_world.clientWorld().server().clearCalls();
        openGrid();
        if (c.searchedAtOnce) {
            // One search for each of the grid's four cameras. They arrive at the server some time
            // after the call, hence the wait.
            ASSERT_TRUE(yq_test::waitFor([this] { return searches().size() == 4; }));
        } else {
            // A search that must not happen cannot be waited for, so one started by mistake gets
            // 200 ms to show up.
            yq_test::spin(200);
            ASSERT_TRUE(searches().empty());
            // The search button searches whatever the tab.
            m_page->findChild<QPushButton*>("searchRecordBtn")->click();
            ASSERT_TRUE(yq_test::waitFor([this] { return searches().size() == 4; }));
        }
        for (const sdk_test::PluginCall& call : searches()) {
            // The whole day from 00:00:00 to 23:59:59, though the calendar was set to 15:00.
            EXPECT_EQ(at(0), call.start);
            EXPECT_EQ(at(23, 59, 59), call.stop);
            EXPECT_EQ(c.mode, call.type);
        }
    }

    // No day chosen in the calendar: no search.
    makePage(YQ::PlayBackTab);
    m_world.clientWorld().server().clearCalls();
    openGrid();
    // This page does search while a day is chosen, so the silence at the end is due to the missing
    // day and not to a page that never searches.
    ASSERT_TRUE(yq_test::waitFor([this] { return searches().size() == 4; }));
    m_world.clientWorld().server().clearCalls();
    // Emits the table's signal as a click on that cell would. It leaves the calendar without a
    // valid day, which the next check confirms before anything is searched.
    emit m_page->findChild<QTableWidget*>("dayTableWidget")->cellClicked(5, 6);
    EXPECT_FALSE(m_page->leftBar()->getSearchRecordDateTime().isValid());
    // Tries both ways into a search, the button here and the cell channels on the next line;
    // neither may reach the server.
    m_page->findChild<QPushButton*>("searchRecordBtn")->click();
    routeBack(YQ::NotifyCellChannels);
    yq_test::spin(200);
    EXPECT_TRUE(searches().empty());
}

TEST_F(PageSearch, FoundPiecesShowTheSearchedDayAndStopTheCells)
{
    // The server answers later and not within the call, so the results meet a page whose grid is
    // already open.
    m_world.clientWorld().server().setRecords({yq_test::piece("ch-1", at(9), at(10)), yq_test::piece("ch-2", at(11), at(12))},
                                              sdk_test::When::Later);
    openGrid();
    // Four channels are searched and each answer is awaited, also for the two without pieces. At
    // least four, because further notifications would do no harm here.
    ASSERT_TRUE(yq_test::waitFor([this] { return receivedOf(0, YQ::NotifyRecordDataChanged) >= 4; }));
    NvrTimeline* timeline = m_page->timelineBar()->timeline();
    EXPECT_EQ(QDateTime(kDay, QTime(0, 0)), timeline->dayStart());
    EXPECT_EQ(QDateTime(kDay, QTime(0, 0)), yqPlayController(view())->playTime());
    // The visible left edge starts at midnight of the searched day as well, not at the first piece
    // at 9:00.
    EXPECT_EQ(at(0), timeline->leftDateTime());
}
