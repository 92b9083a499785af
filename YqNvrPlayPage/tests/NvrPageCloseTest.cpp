// The recorder playback page closed while its work is still out, through the
// real client SDK: a day's search answered or timed out after the page is
// gone, and an export of files checked in its list running against the
// simulated device. Nothing may reach the dead page; the searches and the
// export queue finish on their own. Run under the sanitizers, these show any
// late call into freed memory.
#include "PageCloseWorld.h"

#include <VideoWnd.h>

#include <NvrLeftBar.h>
#include <NvrRecordList.h>
#include <NvrTimelineBar.h>
#include <YqNvrPlayPage.h>

#include <ExportDialogAnswer.h>

#include <RecordMgr.h>

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace page_close;
using yq_test::waitFor;

namespace {

class NvrPageClose : public PageCloseWorld {
protected:
    std::unique_ptr<YqNvrPlayPage> makePage()
    {
        auto page = std::make_unique<YqNvrPlayPage>();
        page->resize(1400, 900);
        page->show();
        page->init(YQ::PlayBackTab, YQ::NormalState, nullptr);
        return page;
    }
};

} // namespace

TEST_F(NvrPageClose, ADaysSearchAnsweredOrTimedOutAfterThePageIsGoneReachesNoPage)
{
    const uint32_t now = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
    const std::vector<__tagQdRecordElementParam> pieces = {yq_test::piece("ch-1", now - 60, now - 30),
                                                           yq_test::piece("ch-2", now - 60, now - 30)};
    // The cells' channels, as the view hands them on: the playback tab
    // searches the day at once.
    searchOutlivesThePage<YqNvrPlayPage>(
        pieces,
        [this] {
            std::unique_ptr<YqNvrPlayPage> page = makePage();
            notify(page.get(), YQ::NotifyCellChannels, &m_channelPtrs);
            return page;
        },
        [](YqNvrPlayPage* page) { return page->timelineBar(); });
}

TEST_F(NvrPageClose, APageDeletedWhileItsFileExportsRunLeavesThemToFinish)
{
    std::unique_ptr<YqNvrPlayPage> page = makePage();
    CTreeNodeInfo* lobby = grid_test::viewNodeIn(m_client, "lobby");
    ASSERT_NE(nullptr, lobby);
    notify(page.get(), YQ::NotifyOpenView, lobby);
    ASSERT_EQ(QD_CAMERA_VIEW_ITEM, page->playView()->item(0)->childType());
    // The first cell's channel holds two pieces of the device's file.
    std::vector<__tagQdRecordElementParam> elements = {yq_test::piece("ch-1", kT0, kT0 + kExportSeconds),
                                                       yq_test::piece("ch-1", kT0 + kExportSeconds, kT0 + kFileSeconds)};
    __tagQdRecordParam result;
    qd::zeroFill(result);
    qd::writeText(result.ChannelGuid, "ch-1");
    result.count = static_cast<int32_t>(elements.size());
    result.elements = elements.data();
    int stored = 0;
    QObject::connect(yqRecordMgr(page->playView()), &RecordMgr::recordDataChangeded, [&] { ++stored; });
    searchRecordResultCallback(&result, yqRecordMgr(page->playView()));
    ASSERT_TRUE(waitFor([&] { return stored == 1; }));
    page->playView()->setSelectedWndIndex(0);
    page->findChild<QPushButton*>("showRecordListBtn")->click();
    NvrRecordList* list = page->leftBar()->recordList();
    ASSERT_EQ(2u, list->recordList()->size());
    QAbstractItemModel* model = list->tableView()->model();
    for (int row = 0; row < 2; ++row)
        model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);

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
        SCOPED_TRACE(row);
        EXPECT_EQ(YQ::FinishedState, task->State) << task->ErrorType;
        EXPECT_GT(QFileInfo(task->FullFileName).size(), 0) << task->FullFileName.toStdString();
    }
}

TEST_F(NvrPageClose, APageDeletedWhileACellPlaysBackAPieceTakesThePlaybackDown)
{
    // Real tiles in the camera cells.
    LayoutItem::setWindowMaker(nullptr);
    std::unique_ptr<YqNvrPlayPage> page = makePage();
    CTreeNodeInfo* lobby = grid_test::viewNodeIn(m_client, "lobby");
    ASSERT_NE(nullptr, lobby);
    notify(page.get(), YQ::NotifyOpenView, lobby);
    auto* tile = dynamic_cast<VideoWnd*>(page->playView()->item(0)->child());
    ASSERT_NE(nullptr, tile);
    std::vector<__tagQdRecordElementParam> elements = {yq_test::piece("ch-1", kT0, kT0 + kFileSeconds)};
    __tagQdRecordParam result;
    qd::zeroFill(result);
    qd::writeText(result.ChannelGuid, "ch-1");
    result.count = 1;
    result.elements = elements.data();
    int stored = 0;
    QObject::connect(yqRecordMgr(page->playView()), &RecordMgr::recordDataChangeded, [&] { ++stored; });
    searchRecordResultCallback(&result, yqRecordMgr(page->playView()));
    ASSERT_TRUE(waitFor([&] { return stored == 1; }));

    // A seek on the stopped cell opens a playback of the piece from there.
    page->playView()->setSelectedWndIndex(0);
    const QDateTime from = QDateTime::fromSecsSinceEpoch(kT0 + 2);
    notify(page.get(), YQ::NotifySeekTime, &from);
    QPointer<VideoWnd> watched = tile;
    ASSERT_TRUE(waitFor([&] { return watched != nullptr && watched->isPlaying(); }, 10000))
        << tile->findChild<QLabel*>("videoInfoLabel")->text().toStdString();
    EXPECT_EQ(QD_SEARCH_MODE_BY_FILE, tile->playBackParam().playMode);
    EXPECT_EQ(1, tile->playBackParam().elementCount);
    EXPECT_EQ(kT0 + 2, tile->playBackParam().elements->StartTime) << "the piece from the chosen time";
    yq_test::spin(300);
    close(page);
    yq_test::spin(500);
    EXPECT_TRUE(watched.isNull());
}
