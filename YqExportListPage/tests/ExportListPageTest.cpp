// The export list page over the process-wide export queue: what its cells
// paint, the button a click puts into a row, cancelling and the details of
// an ended task, and two pages over the one queue.
#include <DialogAnswerer.h>
#include <ExportModel.h>
#include <ItemDelegate.h>
#include <TableView.h>
#include <YqExportListPage.h>
#include <YqLogic.h>

#include <qd/QdBase.h>

#include <Artefacts.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// Records what a row paints instead of looking at pixels.
class RecordingDelegate : public ItemDelegate {
public:
    // Keyed by column and not cleared between rows: painting another row overwrites the columns it
    // writes and leaves the rest. The bars pile up, so a test clears them before it counts again.
    std::map<int, QString> texts;
    std::vector<QStyleOptionProgressBar> bars;
    // drawDisplay() is not told the column, so paintRow() leaves it here before each call of
    // paint().
    int column = -1;

    void paintRow(QAbstractItemModel* model, int row)
    {
        // Only gives the painter something to paint on; its pixels are not looked at.
        QImage image(100, 30, QImage::Format_ARGB32);
        QPainter painter(&image);
        for (column = 0; column < model->columnCount(); ++column) {
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 100, 30);
            paint(&painter, option, model->index(row, column));
        }
    }

protected:
    void drawDisplay(QPainter*, const QStyleOptionViewItem&, const QRect&, const QString& text) const override
    {
        // The override has to be const like the base's method, though the recording delegates
        // themselves are not const objects.
        const_cast<RecordingDelegate*>(this)->texts[column] = text;
    }
    void paintProgressBar(QPainter*, const QStyleOptionProgressBar& bar) const override
    {
        const_cast<RecordingDelegate*>(this)->bars.push_back(bar);
    }
};

class ExportListTest : public ::testing::Test {
protected:
    ExportListTest() { model()->clearTasks(); }
    // Runs before the temporary folder is removed, as members are destroyed after this body. The
    // queue outlives each test, so leftovers would shift the row numbers of the next one.
    ~ExportListTest() override { model()->clearTasks(); }

    static ExportModel* model() { return yqExportModel(); }
    static int stateOf(int row) { return model()->index(row, 5).data().toInt(); }
    // Gives the queue's own task, not a copy. Writing to it changes what the cells show, but no
    // view is told of the change.
    static YQ::_EXPORT_TASK* taskAt(int row)
    {
        return static_cast<YQ::_EXPORT_TASK*>(model()->index(row, 5).internalPointer());
    }

    // A task whose folder cannot be made: it fails as it starts.
    void addFailed(const QString& name)
    {
        YQ::_EXPORT_TASK task;
        task.TaskName = name;
        task.SavePath = "/proc/no-such-folder";
        task.StartTime = 1000;
        task.StopTime = 1600;
        model()->addExportTask(task);
    }
    // A task that stays exporting (or waiting behind one) until the event
    // loop runs: no device is known for it, so its failure is posted.
    void addOpen(const QString& name, uint32_t length = 3600, uint32_t done = 0)
    {
        YQ::_EXPORT_TASK task;
        task.TaskName = name;
        // This folder exists, so the task gets past the step at which addFailed()'s tasks fail.
        task.SavePath = m_dir.path();
        task.StartTime = 1000;
        task.StopTime = 1000 + length;
        // Progress is kept as a point in time: a done of 1500 puts the task at 2500 in a range
        // from 1000 to 4600. Without progress the field stays 0 and not at the start time.
        task.CurrentTime = done == 0 ? 0 : 1000 + done;
        model()->addExportTask(task);
    }

    static QPushButton* openButton(const TableView* view)
    {
        for (QPushButton* button : view->viewport()->findChildren<QPushButton*>()) {
            // A closed button may wait for the event loop to delete it and still be a child of the
            // viewport, but it is hidden by then. Asking for hidden rather than visible also works
            // on a page that is not on screen.
            if (!button->isHidden())
                return button;
        }
        return nullptr;
    }
    static QPushButton* clickRow(TableView* view, int row, int column = 1)
    {
        // Calls the slot directly, so the row needs no place on screen as it would for a mouse
        // click. The result is null when no button opened.
        view->onClicked(model()->index(row, column));
        return openButton(view);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ExportListTest, PageHoldsItsHeaderAndTheQueueWithItsColumnWidths)
{
    YqExportListPage page;
    const YQ::_PageData data = page.pageData();
    EXPECT_EQ(YQ::ExportListPage, data.pageType);
    EXPECT_EQ("Export List", data.name);
    // pageData() does not set this field, so this checks the default of YQ::_PageData.
    EXPECT_TRUE(data.independentWindow);
    auto* label = page.findChild<QLabel*>("pageHeaderText");
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("Export List", label->text());
    EXPECT_EQ("pageHeaderFrame", label->parentWidget()->objectName());
    TableView* view = page.tableView();
    EXPECT_EQ(model(), view->model());
    EXPECT_NE(nullptr, qobject_cast<ItemDelegate*>(view->itemDelegate()));
    EXPECT_EQ(QAbstractItemView::NoEditTriggers, view->editTriggers());
    // The page is not shown, so init() takes the width as 0 and the columns get their full widths.
    page.init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    std::vector<int> widths;
    for (int column = 0; column < 7; ++column)
        widths.push_back(view->columnWidth(column));
    EXPECT_EQ((std::vector<int>{200, 250, 150, 150, 600, 100, 30}), widths);
}

// The widths hold in a full HD window, the last column taking what is left;
// a narrower window scales them down so that the state column and its
// button stay in view, not behind the scroll bar.
TEST_F(ExportListTest, TheColumnsFitTheWindowWithTheStateColumnInView)
{
    struct Case {
        int tableWidth;
        bool scaled;
    };
    // 1480 is the sum of the full widths and so the narrowest table that is not scaled.
    for (const Case c : {Case{1900, false}, Case{1480, false}, Case{1346, true}, Case{1000, true}, Case{600, true}}) {
        SCOPED_TRACE(c.tableWidth);
        const std::vector<int> widths = YqExportListPage::columnWidths(c.tableWidth);
        ASSERT_EQ(7u, widths.size());
        int sum = 0;
        for (int width : widths)
            sum += width;
        if (!c.scaled) {
            EXPECT_EQ((std::vector<int>{200, 250, 150, 150, 600, 100, 30}), widths);
            continue;
        }
        // Each division rounds down, so the sum can fall short of the table but not pass it. For
        // 1000 the state column would scale to 67 and is held at 90; the first five share 880 as
        // 130, 162, 97, 97 and 391, and with the last 30 the sum is 997.
        EXPECT_LE(sum, c.tableWidth);
        EXPECT_GE(widths[5], 90) << "the state words and buttons fit";
        EXPECT_EQ(30, widths[6]);
        EXPECT_LT(widths[4], 600);
    }

    // On screen: in a window of 1366 px the state column ends inside the
    // table's viewport.
    addOpen("open");
    YqExportListPage page;
    page.resize(1366, 600);
    page.show();
    // Called after show(), so the columns are fitted to the real viewport and not to the full
    // widths.
    page.init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Lets pending resizes reach the page's event filter. The open task may fail in this run,
    // which does not matter, as only widths are checked below.
    QApplication::processEvents();
    TableView* view = page.tableView();
    const int stateRight = view->columnViewportPosition(5) + view->columnWidth(5);
    EXPECT_LE(stateRight, view->viewport()->width());
    EXPECT_GE(view->columnWidth(5), 90);
}

TEST_F(ExportListTest, LengthsShowHoursMinutesAndSecondsWithoutLeadingZeros)
{
    const std::pair<uint, const char*> table[] = {
        {3725, "1:2:5"}, {0, "0:0:0"}, {59, "0:0:59"}, {3600, "1:0:0"}, {86399, "23:59:59"}, {360000, "100:0:0"},
        {4294967295u, "1193046:28:15"},
    };
    for (const auto& [seconds, text] : table)
        EXPECT_EQ(text, ItemDelegate::durationText(seconds)) << seconds;
}

TEST_F(ExportListTest, CellsPaintTimeLengthProgressAndState)
{
    YQ::_EXPORT_TASK epoch;
    epoch.TaskName = "epoch";
    epoch.SavePath = "/proc/no-such-folder";
    epoch.CreateTime = 0;
    epoch.StartTime = 1000;
    // Gives a length of 4725 - 1000 = 3725 seconds, of which the current time below covers 1000.
    epoch.StopTime = 4725;
    epoch.CurrentTime = 1000 + 1000;
    model()->addExportTask(epoch);
    addFailed("empty"); // start equals stop: a bar of maximum 0
    // Changed in the stored task after it was added; the length cell gives the new value when the
    // row is painted.
    taskAt(1)->StopTime = taskAt(1)->StartTime;
    addOpen("open");
    addOpen("queued");
    // Two failed tasks, one exporting and one waiting: only one task exports at a time. The paint
    // checks below rest on this, and the event loop must not run before them, as it would end the
    // exporting task.
    ASSERT_EQ((std::vector<int>{5, 5, 2, 1}), (std::vector<int>{stateOf(0), stateOf(1), stateOf(2), stateOf(3)}));

    RecordingDelegate delegate;
    delegate.paintRow(model(), 0);
    // The tests run 8 hours east of UTC.
    EXPECT_EQ("1970/01/01 08:00:00", delegate.texts[0]);
    EXPECT_EQ("epoch", delegate.texts[1]);
    EXPECT_EQ("1:2:5", delegate.texts[3]);
    EXPECT_EQ("Error", delegate.texts[5]);
    // count() is used because reading texts[6] would itself add an entry.
    EXPECT_EQ(0u, delegate.texts.count(6));
    ASSERT_EQ(1u, delegate.bars.size());
    EXPECT_EQ(0, delegate.bars[0].minimum);
    EXPECT_EQ(3725, delegate.bars[0].maximum);
    EXPECT_EQ(1000, delegate.bars[0].progress);
    EXPECT_FALSE(delegate.bars[0].textVisible);
    EXPECT_EQ(QRect(0, 0, 100, 30), delegate.bars[0].rect);

    // Equal ends would make the style draw a busy bar.
    delegate.bars.clear();
    // Row 1 has a length of 0, for which the delegate sets the maximum to 1 and the progress to 0.
    delegate.paintRow(model(), 1);
    ASSERT_EQ(1u, delegate.bars.size());
    EXPECT_LT(delegate.bars[0].minimum, delegate.bars[0].maximum);
    EXPECT_EQ(delegate.bars[0].minimum, delegate.bars[0].progress);
    EXPECT_EQ("0:0:0", delegate.texts[3]);

    delegate.paintRow(model(), 2);
    EXPECT_EQ("Exporting", delegate.texts[5]);
    delegate.paintRow(model(), 3);
    EXPECT_EQ("Waiting", delegate.texts[5]);
}

TEST_F(ExportListTest, CancelActsOnlyOnAnOpenTaskAndClosesItsButton)
{
    addFailed("failed");
    // Row 1 exports while rows 2 and 3 wait behind it. The test does not run the event loop
    // itself, since that would let this task fail and move the queue on.
    addOpen("exporting");
    addOpen("waiting");
    addOpen("last");
    YqExportListPage page;
    page.init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    page.resize(1600, 400);
    page.show();
    TableView* view = page.tableView();

    // Any column of the row opens the button of its state cell.
    QPushButton* button = clickRow(view, 2, 0);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("Cancel", button->text());
    // The button sits inside its cell, 2 pixels in from the sides and 5 from the top and bottom.
    EXPECT_EQ(view->visualRect(model()->index(2, 5)).adjusted(2, 5, -2, -5), button->geometry());
    // Closing may delete the button at once or only hide it first; the guarded pointer lets both
    // count as closed.
    QPointer<QPushButton> first = button;
    button->click();
    EXPECT_EQ(YQ::CancelState, stateOf(2));
    EXPECT_EQ(YQ::ExportingState, stateOf(1));
    EXPECT_TRUE(first.isNull() || first->isHidden());
    EXPECT_EQ(nullptr, openButton(view));

    // Cancelling the exporting task starts the next waiting one.
    button = clickRow(view, 1);
    ASSERT_NE(nullptr, button);
    button->click();
    EXPECT_EQ(YQ::CancelState, stateOf(1));
    EXPECT_EQ(YQ::ExportingState, stateOf(3));

    // The task ends while its button is open: the click only closes it.
    button = clickRow(view, 3);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("Cancel", button->text());
    // Ends the task behind the open button's back. The view then offers the new state to the
    // delegate, which must keep the old word, as the next line checks.
    model()->cancelTask(3, false);
    ASSERT_EQ("Cancel", button->text());
    button->click();
    EXPECT_EQ(nullptr, openButton(view));
    // A new button is made for this click and takes its word from the present state.
    button = clickRow(view, 3);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("Detail Info", button->text());

    button = clickRow(view, 0);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("Detail Info", button->text());
}

TEST_F(ExportListTest, TwoPagesOverTheQueueCancelTheirOwnRows)
{
    addOpen("A");
    addOpen("B");
    addOpen("C");
    YqExportListPage docked;
    YqExportListPage detached; // a page moved into a window of its own
    for (YqExportListPage* page : {&docked, &detached}) {
        page->init(YQ::RealPlayTab, YQ::NormalState, nullptr);
        page->resize(1600, 400);
        page->show();
    }
    // Each page has its own delegate, which remembers its own button and cell. With shared memory
    // the second click would take over, and the first button would do nothing or act on the wrong
    // row.
    QPushButton* mine = clickRow(docked.tableView(), 0);
    QPushButton* theirs = clickRow(detached.tableView(), 2);
    ASSERT_TRUE(mine && theirs);
    ASSERT_EQ("Cancel", mine->text());
    ASSERT_EQ("Cancel", theirs->text());

    mine->click();
    EXPECT_EQ(YQ::CancelState, stateOf(0));
    // Cancelling A frees the queue, so B starts and C keeps waiting. Cancelling C afterwards must
    // leave B running.
    EXPECT_EQ(YQ::ExportingState, stateOf(1));
    EXPECT_EQ(YQ::WaitingState, stateOf(2));
    theirs->click();
    EXPECT_EQ(YQ::ExportingState, stateOf(1));
    EXPECT_EQ(YQ::CancelState, stateOf(2));
}

TEST_F(ExportListTest, DetailInfoOfAFailedTaskShowsItsError)
{
    addFailed("failed");
    YqExportListPage page;
    page.resize(1600, 400);
    page.show();
    QPushButton* button = clickRow(page.tableView(), 0, 3);
    ASSERT_NE(nullptr, button);
    ASSERT_EQ("Detail Info", button->text());
    QString state;
    QString detail;
    bool parentless = false;
    DialogAnswerer dialogs;
    // Has to be set up before the click, because click() does not return until the dialog has been
    // answered.
    dialogs.then(DialogAnswer::handle([&](QDialog& dialog) {
        parentless = dialog.parentWidget() == nullptr;
        // The texts are copied out here, as the dialog is gone once the click returns.
        state = dialog.findChild<QLabel*>("stateLabel")->text();
        detail = dialog.findChild<QLabel*>("detailLabel")->text();
        dialog.close();
    }));
    button->click();
    // showDetail() gives the dialog no parent, so it does not belong to the page.
    EXPECT_TRUE(parentless);
    EXPECT_EQ("Download error", state);
    EXPECT_EQ("Create path error", detail);
}

TEST_F(ExportListTest, ScreenshotOfTheQueue)
{
    addFailed("Lobby night");
    addOpen("Front door", 3600, 1500);
    addOpen("Parking");
    addOpen("Back yard");
    // The cell still reads "Error", as only NoRecordError has a word of its own there.
    taskAt(0)->ErrorType = YQ::OpenStreamError;
    // A finished task: the queue finishes tasks only from a download.
    YQ::_EXPORT_TASK done;
    done.TaskName = "Gate morning";
    // Such a task fails as soon as it is added and does not line up behind the open ones; its
    // state is then set by hand in row 4.
    done.SavePath = "/proc/no-such-folder";
    done.StartTime = 1000;
    done.StopTime = 2800;
    done.CurrentTime = 2800;
    model()->addExportTask(done);
    taskAt(4)->State = YQ::FinishedState;
    for (int row = 0; row < model()->rowCount(); ++row) {
        // Fixed times a minute apart keep the picture the same from run to run.
        taskAt(row)->CreateTime = 1704135845 + 60 * static_cast<uint32_t>(row);
        qd::writeText(taskAt(row)->ChannelParam.name, "Cam " + std::to_string(row + 1));
    }
    // Built only after the tasks were changed by hand, so it shows them without being told of a
    // change.
    YqExportListPage page;
    page.init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    page.resize(1560, 320);
    page.show();
    // Row 2 is the waiting task "Parking", so the picture holds an open "Cancel" button.
    ASSERT_NE(nullptr, clickRow(page.tableView(), 2));
    const std::string path = wardex_testing::Artefacts::path("export-list.png");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(page.grab().save(QString::fromStdString(path)));
}
