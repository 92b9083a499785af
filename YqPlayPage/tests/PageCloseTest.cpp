// Pages closed while their work is still out, through the real client SDK:
// a play page whose record search (over the server link, the SDK's test
// plug-in) is answered or times out after the page is gone, and an export
// list page and a play page deleted while the exports they started run
// against the simulated device. Nothing may reach a dead page; the searches
// and the queue finish on their own. Run under the sanitizers, these show
// any late call into freed memory.
#include "PageCloseWorld.h"

#include <PageTimeLineBar.h>
#include <PlayPage.h>

#include <ExportDialogAnswer.h>
#include <ExportVideoDialog.h>
#include <FakeWnd.h>
#include <GridWorld.h>
#include <YqExportListPage.h>

#include <DeviceSim.h>
#include <H264Clip.h>

#include <ClientParams.h>
#include <ClientWorld.h>
#include <ExportModel.h>
#include <LayoutItem.h>
#include <PlayView.h>
#include <RecordMgr.h>
#include <TimeLine.h>
#include <YqLogic.h>

#include <QApplication>
#include <QThread>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWhatsThis>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace page_close;
using yq_test::waitFor;

namespace {

class PageClose : public PageCloseWorld {
protected:
    std::unique_ptr<PlayPage> makePlayPage(YQ::TabType tab)
    {
        auto page = std::make_unique<PlayPage>();
        page->resize(1000, 600);
        page->show();
        page->init(tab, YQ::NormalState, nullptr);
        return page;
    }
    // The page's channels handed on as the view hands them, on the live
    // tab (stored only), then the playback tab starts the 30-day search.
    void startSearch(PlayPage* page)
    {
        notify(page, YQ::NotifyCellChannels, &m_channelPtrs);
        page->preSetTab();
        page->setTab(YQ::PlayBackTab);
    }
};

} // namespace

TEST_F(PageClose, ASearchAnsweredOrTimedOutAfterThePageIsGoneReachesNoPage)
{
    // One result per channel, each a piece in the last 30 days.
    const uint32_t now = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
    const std::vector<__tagQdRecordElementParam> pieces = {yq_test::piece("ch-1", now - 7200, now - 3600),
                                                           yq_test::piece("ch-2", now - 7200, now - 3600)};
    searchOutlivesThePage<PlayPage>(
        pieces,
        [this] {
            std::unique_ptr<PlayPage> page = makePlayPage(YQ::RealPlayTab);
            startSearch(page.get());
            return page;
        },
        [](PlayPage* page) { return page->timeLineBar(); });

    // The same search on a page that stays is answered and stored.
    m_world->server().setRecords(pieces, sdk_test::When::Later);
    std::unique_ptr<PlayPage> staying = makePlayPage(YQ::RealPlayTab);
    int answers = 0;
    QObject::connect(yqRecordMgr(staying->playView()), &RecordMgr::recordDataChangeded, [&] { ++answers; });
    startSearch(staying.get());
    ASSERT_TRUE(waitFor([&] { return answers == 2; }, 10000)) << "both channels answer";
    EXPECT_TRUE(yqRecordMgr(staying->playView())->aDateTimeHavingRecord("ch-1").isValid());
    close(staying);
}

TEST_F(PageClose, AnExportListPageDeletedDuringAnExportLeavesTheQueueToFinish)
{
    auto list = std::make_unique<YqExportListPage>();
    list->resize(1200, 400);
    list->show();
    list->init(YQ::RealPlayTab, YQ::NormalState, nullptr);
    char guid[] = "ch-1";
    ASSERT_TRUE(yqExportModel()->createOnePlatformTask("closing", m_exports.path(), guid, kT0, kT0 + kExportSeconds));
    ASSERT_TRUE(waitFor(anyExporting, 60000)) << "the export is under way while the list shows it";
    // The list repaints its progress bar from the model's changes.
    yq_test::spin(100);
    list->unInit(nullptr);
    list.reset();

    ASSERT_TRUE(waitFor(allEnded, 30000));
    const YQ::_EXPORT_TASK* task = tasks().front();
    EXPECT_EQ(YQ::FinishedState, task->State) << task->ErrorType;
    EXPECT_EQ(kExportSeconds, secondsDone(0));
    EXPECT_GT(QFileInfo(task->FullFileName).size(), 0) << task->FullFileName.toStdString();
}

TEST_F(PageClose, APlayPageDeletedWhileItsExportsRunLeavesThemToFinish)
{
    std::unique_ptr<PlayPage> page = makePlayPage(YQ::PlayBackTab);
    CTreeNodeInfo* lobby = grid_test::viewNodeIn(m_client, "lobby");
    ASSERT_NE(nullptr, lobby);
    notify(page.get(), YQ::NotifyOpenView, lobby);
    ASSERT_EQ(QD_CAMERA_VIEW_ITEM, page->playView()->item(0)->childType());
    ASSERT_EQ(QD_CAMERA_VIEW_ITEM, page->playView()->item(1)->childType());
    QTest::mouseClick(page->timeLineBar()->findChild<QPushButton*>("selectModeBtn"), Qt::LeftButton);
    const bool all = true;
    notify(page.get(), YQ::NotifyExportCheck, &all);
    // The cells without the export right refuse their check from the event
    // loop, each with a balloon of its own.
    QCoreApplication::processEvents();
    QWhatsThis::hideText();
    ASSERT_EQ(2u, page->playView()->getSelectedChannelGUIDs().size());
    TimeLine* line = page->timeLineBar()->timeLine();
    line->setTimeLineLeftHandleTime(QDateTime::fromSecsSinceEpoch(kT0));
    line->setTimeLineRightHandleTime(QDateTime::fromSecsSinceEpoch(kT0 + kExportSeconds));

    QPushButton anchor("Export");
    const ShownExportDialog shown =
        answerExportDialog([&] { notify(page.get(), YQ::NotifyExport, &anchor); }, exportInto(m_exports.path()));
    ASSERT_TRUE(shown.opened);
    ASSERT_EQ(2u, tasks().size());
    ASSERT_TRUE(waitFor(anyExporting, 60000));
    close(page);

    ASSERT_TRUE(waitFor(allEnded, 30000));
    const std::vector<const YQ::_EXPORT_TASK*> queued = tasks();
    for (size_t row = 0; row < queued.size(); ++row) {
        const YQ::_EXPORT_TASK* task = queued[row];
        SCOPED_TRACE(qd::readText(task->ChannelParam.guid));
        EXPECT_EQ(YQ::FinishedState, task->State) << task->ErrorType;
        EXPECT_EQ(kExportSeconds, secondsDone(static_cast<int>(row)));
        EXPECT_GT(QFileInfo(task->FullFileName).size(), 0) << task->FullFileName.toStdString();
    }
}
