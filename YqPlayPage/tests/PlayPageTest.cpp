// The live view and playback page over the real client logic: its name,
// its tab flag and bar per tab and state, what it hands its view and its
// bar, and the export of the selected time from the checked cells.
#include <PageTimeLineBar.h>
#include <PlayPage.h>

#include <ExportVideoDialog.h>
#include <GridWorld.h>

#include <Artefacts.h>
#include <ExportDialogAnswer.h>
#include <PaintedText.h>

#include <ClientParams.h>
#include <ExportModel.h>
#include <LayoutItem.h>
#include <PlayView.h>
#include <TimeLine.h>
#include <YqLogic.h>

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable failures.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Two saved views of four cameras: one with a UTF-8 name, one whose name
// fills its field to the last byte.
CClientContent pageContent()
{
    // Starts from the shared content with four cameras and adds what the page tests need: view
    // rights, export rights and the two views.
    CClientContent c = yq_test::content(4);
    c.user.rights.SharedViews = 1;
    c.user.rights.PrivateViews = 1;
    // Only two of the four cameras get the export right. That is why checking all cells in the
    // export tests yields two channels and not four.
    for (const char* guid : {"ch-1", "ch-2"}) {
        __tagQdUserChannelRights rights;
        qd::zeroFill(rights);
        qd::writeText(rights.channelGuid, guid);
        qd::writeText(rights.userGuid, "user-1");
        rights.Access = 1;
        rights.AviExport = 1;
        c.channelRights.push_back(rights);
    }
    // "lobby" fills its 2x2 layout with four cameras, while "full" is an empty 3x3. The two
    // layouts differ, so opening one after the other has to change the page's layout too.
    CClientViewGroup group = grid_test::viewGroup(
        1, {{"lobby", QD_LAYOUT_2X2, QD_ASPECT_1_1, 0, grid_test::cameras(4)}, {"full", QD_LAYOUT_3X3, QD_ASPECT_1_1, 0, {}}});
    // Only the displayed names are replaced here; the tests still look the views up as "lobby" and
    // "full".
    qd::writeText(group.views[0].name, "Lobby \xc3\xa4");
    // Leaves no terminating zero in the field, so whoever reads the name must stop at the field's
    // size. The name test expects exactly 64 characters back.
    std::memset(group.views[1].name, 'x', sizeof(group.views[1].name));
    c.viewGroups.push_back(group);
    return c;
}

// The client world is built from pageContent() in the constructor, so it is ready before SetUp()
// makes the first page.
class Page : public ::testing::Test {
protected:
    Page() : m_world(pageContent()) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_params.isValid());
        // Sends the client's parameter file to a temporary folder, so the tests don't read or
        // change the settings of the person running them.
        ClientParams::setDefaultFolder(m_params.path());
        // Must be set before the page exists, since its cells make their windows through this
        // hook. Camera cells get a FakeWnd that a test can question; other kinds keep their
        // default window.
        LayoutItem::setWindowMaker([](int kind, LayoutItem* cell) -> IChild* {
            if (kind != QD_CAMERA_VIEW_ITEM)
                return LayoutItem::makeDefaultWindow(kind, cell);
            return new FakeWnd(kind, cell);
        });
        makePage();
    }
    void TearDown() override
    {
        // The page is uninitialised and destroyed while the logic instance still exists. The
        // window maker and the default folder are static, so they are reset here for the next
        // test.
        m_page->unInit(nullptr);
        m_page.reset();
        LayoutItem::setWindowMaker(nullptr);
        ClientParams::setDefaultFolder(QString());
        YqLogic::ReleaseInstance();
    }

    // Also used in the middle of a test to get a page without any earlier state.
    void makePage()
    {
        // The old page is uninitialised first, because the assignment below builds the new page
        // before it destroys the old one.
        if (m_page)
            m_page->unInit(nullptr);
        m_page = std::make_unique<PlayPage>();
        // The geometry checks count on exactly this size.
        m_page->resize(1000, 600);
        m_page->show();
    }
    void notify(YQ::NotifyType type, const void* data)
    {
        YQ::_NOTIFY_PARAM notification;
        notification.type = type;
        notification.data = data;
        m_page->setNotify(&notification);
    }
    // Chooses a layout as the tool bar does, with command 2. The structure is zeroed first, so
    // only the two fields set here carry anything.
    void chooseLayout(int layout)
    {
        YQ::_TOOLBAR_COMMAND command;
        std::memset(&command, 0, sizeof(command));
        command.command = 2;
        command.layoutType = layout;
        notify(YQ::NotifyToolBarCommand, &command);
    }
    CTreeNodeInfo* view(const std::string& guid) { return grid_test::viewNodeIn(m_world.client(), guid); }
    // Null when the cell has no window or one that isn't a FakeWnd. The index must be that of an
    // existing cell.
    FakeWnd* tile(int index) const { return dynamic_cast<FakeWnd*>(m_page->playView()->item(index)->child()); }
    // Relative to the page, so the answer depends on the bar and not on whether the page itself is
    // on screen.
    bool barShown() const { return m_page->timeLineBar()->isVisibleTo(m_page.get()); }

    // Declared first and therefore destroyed last, after the parameter folder and the page.
    yq_test::ClientWorld m_world;
    QTemporaryDir m_params;
    std::unique_ptr<PlayPage> m_page;
};

} // namespace

TEST_F(Page, IsNamedAfterItsSavedViewOrItsLayout)
{
    m_page->init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    EXPECT_EQ("View", m_page->pageData().name) << "no layout yet";

    struct Case {
        int layout;
        const char* name;
    };
    for (const Case c : {Case{QD_LAYOUT_3X3, "View(3x3)"}, Case{QD_LAYOUT_2X2, "View(2x2)"}, Case{9, "View(2+18)"}}) {
        chooseLayout(c.layout);
        const YQ::_PageData data = m_page->pageData();
        EXPECT_EQ(c.name, data.name);
        EXPECT_EQ(c.name, m_page->pageText());
        EXPECT_EQ(c.layout, data.layoutType);
        // A layout picked on the tool bar isn't a saved view, so there is no tree node to report.
        EXPECT_EQ(nullptr, data.viewNode);
    }

    struct Saved {
        const char* guid;
        QString name;
        int layout;
    };
    // "full" comes second on purpose: it is still the open view when the layout changes below, and
    // 3x3 is its own layout.
    for (const Saved& s : {Saved{"lobby", QString::fromUtf8("Lobby \xc3\xa4"), QD_LAYOUT_2X2},
                           Saved{"full", QString(64, 'x'), QD_LAYOUT_3X3}}) {
        SCOPED_TRACE(s.guid);
        CTreeNodeInfo* node = view(s.guid);
        ASSERT_NE(nullptr, node);
        notify(YQ::NotifyOpenView, node);
        const YQ::_PageData data = m_page->pageData();
        EXPECT_EQ(s.name, data.name);
        EXPECT_EQ(node, data.viewNode);
        EXPECT_EQ(s.layout, data.layoutType);
        EXPECT_EQ(YQ::LivePlayPage, data.pageType);
        EXPECT_FALSE(data.carousel);
        EXPECT_TRUE(data.independentWindow);
    }
    // The saved view shown in a layout chosen on the tool bar is named
    // after that layout; back in its own it has its name again.
    chooseLayout(QD_LAYOUT_2X2);
    EXPECT_EQ("View(2x2)", m_page->pageText());
    chooseLayout(QD_LAYOUT_3X3);
    EXPECT_EQ(QString(64, 'x'), m_page->pageText());
}

TEST_F(Page, TabFlagAndBarFollowTabAndState)
{
    // The bar shows in one of the four combinations only, playback in the normal state. The tab
    // kind follows the tab alone, whatever the state.
    struct Case {
        YQ::TabType tab;
        YQ::StateType state;
        int tabKind;
        bool bar;
    };
    const Case cases[] = {
        {YQ::RealPlayTab, YQ::NormalState, 0, false},
        {YQ::PlayBackTab, YQ::NormalState, 1, true},
        {YQ::PlayBackTab, YQ::SettingState, 1, false},
        {YQ::RealPlayTab, YQ::SettingState, 0, false},
    };
    auto check = [this](const Case& c) {
        EXPECT_EQ(c.tabKind, m_page->pageData().tabKind);
        EXPECT_EQ(c.bar, barShown());
        EXPECT_EQ(c.tab, m_page->playView()->tab());
        EXPECT_EQ(c.tab, m_page->timeLineBar()->tab());
        EXPECT_EQ(c.state, m_page->playView()->state());
        EXPECT_EQ(c.state, m_page->timeLineBar()->state());
        // The bar keeps its height; the view takes the rest of the page.
        m_page->layout()->activate();
        // 600 high less 110 for the bar leaves 490, which is also where the bar begins.
        const int viewHeight = c.bar ? 600 - 110 : 600;
        EXPECT_EQ(QRect(0, 0, 1000, viewHeight), m_page->playView()->geometry());
        if (c.bar) {
            EXPECT_EQ(QRect(0, 490, 1000, 110), m_page->timeLineBar()->geometry());
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " state " << c.state);
        m_page->init(c.tab, c.state, nullptr);
        check(c);
        // The same reached from the other tab and the other state.
        m_page->init(c.tab == YQ::PlayBackTab ? YQ::RealPlayTab : YQ::PlayBackTab,
                     c.state == YQ::SettingState ? YQ::NormalState : YQ::SettingState, nullptr);
        // The tab change is a pair of calls, preSetTab() before setTab(). For the second row the
        // page starts as live view in the setting state and has to arrive at the same result as a
        // direct init().
        m_page->preSetTab();
        m_page->setTab(c.tab);
        m_page->setState(c.state);
        check(c);
    }
}

TEST_F(Page, HandsNotificationsToViewAndBarEventsToTheViewAndTakesBothDown)
{
    m_page->init(YQ::PlayBackTab, YQ::NormalState, nullptr);
    notify(YQ::NotifyOpenView, view("lobby"));
    // A fatal check, since the loops below fetch cells 0 to 3 and use their windows without asking
    // again.
    ASSERT_EQ(4, m_page->playView()->numToShow());
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(nullptr, tile(i)) << i;

    // The bar centres its time line on a chosen record.
    __tagQdRecordElementParam record = yq_test::piece("ch-1", 1704164645, 1704164700);
    notify(YQ::NotifyRecordElement, &record);
    // The record runs for 55 seconds, and the line must stand at its start. The notification went
    // to the page, so this shows that it was passed on to the bar.
    EXPECT_EQ(QDateTime::fromTime_t(1704164645), m_page->timeLineBar()->timeLine()->middleDateTime());

    QD_EVENT_INFO event;
    std::memset(&event, 0, sizeof(event));
    event.type = 300;
    // Hands over one event, which must reach the window of each of the four cells exactly once.
    m_page->setEvent(&event, 1, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(1, tile(i)->eventCount) << i;
    EXPECT_EQ(nullptr, m_page->menu()) << "no cell selected";

    m_page->unInit(nullptr);
    // Taking the page down also forgets the saved view and the layout (-1), so the name falls back
    // to the plain "View" of a page that hasn't been given one.
    EXPECT_EQ(nullptr, m_page->pageData().viewNode);
    EXPECT_EQ(-1, m_page->playView()->layoutType());
    EXPECT_EQ("View", m_page->pageText());
}

namespace {

// Compared with the balloon's text as a whole, so spacing and punctuation count.
const QString kHint = "Select the cameras you want to export in the view, and select an effective time in "
                      "TimeLine,then you can export.";

// 2024-01-02 03:04:05 on the client's clock.
const QDateTime kStart(QDate(2024, 1, 2), QTime(3, 4, 5));

using Shown = ShownExportDialog;

// Adds an open "lobby" in the playback tab, a folder for the exported files, and a button that
// goes along with the export command as its data.
class PageExport : public Page {
protected:
    void SetUp() override
    {
        Page::SetUp();
        ASSERT_TRUE(m_exports.isValid());
        m_anchor.show();
        openLobby();
    }
    void TearDown() override
    {
        QWhatsThis::hideText();
        // The tasks are cleared while the logic instance is still there; the base class releases
        // it.
        yqExportModel()->clearTasks();
        Page::TearDown();
    }

    void openLobby()
    {
        m_page->init(YQ::PlayBackTab, YQ::NormalState, nullptr);
        notify(YQ::NotifyOpenView, view("lobby"));
    }
    // Selection mode on as the bar's button turns it on (the cells show
    // their boxes), the cells with the export right checked or none, and
    // a selection of ms from kStart.
    void select(bool check, qint64 ms)
    {
        // The click toggles the mode, so calling this twice on one page would switch selection off
        // again. The tests make a new page before each call.
        QTest::mouseClick(m_page->timeLineBar()->findChild<QPushButton*>("selectModeBtn"), Qt::LeftButton);
        // The notification carries a pointer to the flag, so it needs a variable that lasts
        // through the call.
        const bool all = check;
        notify(YQ::NotifyExportCheck, &all);
        // Cells without the export right refuse their check from the event
        // loop, each with a balloon of its own.
        QCoreApplication::processEvents();
        QWhatsThis::hideText();
        TimeLine* line = m_page->timeLineBar()->timeLine();
        line->setTimeLineLeftHandleTime(kStart);
        line->setTimeLineRightHandleTime(kStart.addMSecs(ms));
    }
    // The tool bar's export command; the dialog it opens is answered by
    // answer, which must close it.
    Shown exportWith(const std::function<void(ExportVideoDialog*)>& answer)
    {
        return answering([this] { notify(YQ::NotifyExport, &m_anchor); }, answer);
    }
    // Runs any action that may open the dialog, not just the notification, so a test can call the
    // page's own export method under the same watch.
    Shown answering(const std::function<void()>& action, const std::function<void(ExportVideoDialog*)>& answer)
    {
        return answerExportDialog(action, answer);
    }
    static void cancel(ExportVideoDialog* dialog) { cancelExportDialog(dialog); }

    // Collects the tasks in row order by reading the pointer behind column 5 of each row. The
    // pointers lead into the model, so they have to be used before the tasks are cleared.
    std::vector<const YQ::_EXPORT_TASK*> tasks() const
    {
        std::vector<const YQ::_EXPORT_TASK*> all;
        ExportModel* model = yqExportModel();
        for (int row = 0; row < model->rowCount(); ++row)
            all.push_back(static_cast<const YQ::_EXPORT_TASK*>(model->index(row, 5).internalPointer()));
        return all;
    }

    QTemporaryDir m_exports;
    QPushButton m_anchor{"Export"};
};

} // namespace

TEST_F(PageExport, NothingValidToExportShowsTheHintAndNoDialog)
{
    struct Case {
        const char* name;
        bool check;
        qint64 ms;
        bool selectModeOff; // turned off on the time line alone, the cells stay checked
    };
    // Each case spoils one condition and keeps the others valid. Exactly 500 ms is still too
    // short; the next test shows that 501 ms is enough.
    const Case cases[] = {
        {"selection mode off", true, 60000, true},
        {"no checked cell", false, 60000, false},
        {"exactly 500 ms", true, 500, false},
        {"end before start", true, -1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makePage();
        openLobby();
        select(c.check, c.ms);
        // Two and not four, because only ch-1 and ch-2 have the export right. This confirms that
        // the checks are in place and the refusal below has the intended cause.
        ASSERT_EQ(c.check ? 2u : 0u, m_page->playView()->getSelectedChannelGUIDs().size());
        if (c.selectModeOff)
            m_page->timeLineBar()->timeLine()->setSelectMode(false);
        EXPECT_FALSE(exportWith(cancel).opened);
        EXPECT_EQ(kHint, balloonText());
        EXPECT_EQ(0, yqExportModel()->rowCount());
        // Starts as true, so a false afterwards can only come from the call itself.
        bool handled = true;
        EXPECT_FALSE(answering([&] { handled = m_page->createExportTasks(); }, cancel).opened);
        EXPECT_FALSE(handled);
        // Removes the balloon, so the next case can't pass on the text of this one.
        QWhatsThis::hideText();
    }
}

TEST_F(PageExport, TheDialogProposesTheSelectionsNameAndTheExportFolderAndCancelQueuesNothing)
{
    struct Case {
        const char* name;
        qint64 ms;
        QString folderKey; // empty: no key in params.ini
        QString taskName;
        QString folder;
    };
    const QString chosen = m_exports.path() + "/chosen";
    // The name has whole seconds only, so a selection of 501 ms shows the same time twice, while
    // an hour turns 03 into 04. The case without a key must come first, because the second writes
    // the folder to the parameter file and it stays there.
    const Case cases[] = {
        {"501 ms, no key", 501, QString(), "Export20240102030405To20240102030405", QDir::homePath() + "/Export"},
        {"an hour, the key", 3600 * 1000, chosen, "Export20240102030405To20240102040405", chosen},
    };
    const QString ini = ClientParams().filePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.folderKey.isEmpty())
            ClientParams().setExportFolder(c.folderKey);
        makePage();
        openLobby();
        select(true, c.ms);
        const Shown shown = exportWith([&c](ExportVideoDialog* dialog) {
            // The dialog as the operator first meets it, kept to look at.
            if (c.folderKey.isEmpty()) {
                const std::string shot = wardex_testing::Artefacts::path("export-dialog.png");
                // A failed save is reported but doesn't stop the function, so the dialog is still
                // cancelled below.
                EXPECT_TRUE(dialog->grab().save(QString::fromStdString(shot))) << shot;
            }
            cancel(dialog);
        });
        EXPECT_TRUE(shown.opened);
        EXPECT_EQ("Export Video", shown.title);
        EXPECT_EQ(c.taskName, shown.name);
        EXPECT_EQ(c.folder, shown.path);
        EXPECT_EQ(0, yqExportModel()->rowCount());
        EXPECT_TRUE(balloonText().isEmpty()) << "a cancelled dialog is no failure";
        // The page only reads the folder.
        EXPECT_EQ(!c.folderKey.isEmpty(), QSettings(ini, QSettings::IniFormat).contains("normal/exportVideoPath"));
    }
}

TEST_F(PageExport, AConfirmedExportQueuesPiecesOfEachCheckedChannelWithTheEditedTexts)
{
    // Tasks hold their times as seconds since 1970, so the expected ranges are offsets from this
    // number.
    const uint32_t s = static_cast<uint32_t>(kStart.toSecsSinceEpoch());
    using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;
    struct Case {
        int seconds;
        Ranges perChannel;
    };
    // An export is cut into pieces of 1800 seconds, and the next piece starts one second after the
    // last ended, so no second is in both. An hour gives s to s+1800 and s+1801 to s+3600; exactly
    // 1800 seconds stay in one piece, with no empty second one.
    const Case cases[] = {
        {3600, {{s, s + 1800}, {s + 1801, s + 3600}}},
        {1800, {{s, s + 1800}}},
    };
    const QString folder = m_exports.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        makePage();
        openLobby();
        select(true, c.seconds * 1000LL);
        const Shown shown = exportWith([&folder](ExportVideoDialog* dialog) {
            // The spaces at both ends and the ampersand must reach the tasks unchanged.
            dialog->findChild<QLineEdit*>("nameEdit")->setText(" Evening & night ");
            exportInto(folder)(dialog);
        });
        ASSERT_TRUE(shown.opened);
        EXPECT_TRUE(balloonText().isEmpty());
        const std::vector<const YQ::_EXPORT_TASK*> queued = tasks();
        // Two channels times the pieces of each: four tasks for the hour, two for the half hour.
        // It is fatal because the loop below relies on that number.
        ASSERT_EQ(2 * c.perChannel.size(), queued.size());
        for (size_t i = 0; i < queued.size(); ++i) {
            SCOPED_TRACE(i);
            // All pieces of ch-1 come before those of ch-2, and the ranges start over for the
            // second channel. In the hour case task 2 is the first piece of ch-2, as 2 % 2 is 0.
            const std::pair<uint32_t, uint32_t>& range = c.perChannel[i % c.perChannel.size()];
            EXPECT_EQ(i < c.perChannel.size() ? "ch-1" : "ch-2", qd::readText(queued[i]->ChannelParam.guid));
            EXPECT_EQ(range.first, queued[i]->StartTime);
            EXPECT_EQ(range.second, queued[i]->StopTime);
            // The pieces share the name as typed, with no number or channel added to tell them
            // apart.
            EXPECT_EQ(" Evening & night ", queued[i]->TaskName);
            EXPECT_EQ(folder, queued[i]->SavePath);
        }
        // Empties the queue, which outlives the page, so the next case counts only its own tasks.
        yqExportModel()->clearTasks();
    }
}
