// One paint of the recorder time line at 1920 pixels in 4x4, its first
// row at 0, 4, 8 and 12 in turn so that all sixteen windows are painted,
// with 30 days of the recorder's day pattern stored for each of the
// sixteen channels, at every scale; beside it a plain loop filling the same
// pre-clipped rectangles into the same image, and the time the record
// manager's lock is held for one row's walk.
#include <ChannelDataDrawer.h>
#include <NvrTimeline.h>

#include <FakeRecorderGrid.h>
#include <PlayView.h>
#include <VideoWndInfo.h>

#include <RecordMgr.h>
#include <YqLogic.h>

#include "../support/LoadAverage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kChannels = 16;
constexpr int kDays = 30;
constexpr int kWidth = 1920;
const int kFirstRows[] = {0, 4, 8, 12};

// Every hour a normal piece of 50, 30, 10 or 1 minutes, and three alarm
// pieces of 2 minutes a day: the simulated recorder's day.
std::vector<__tagQdRecordElementParam> monthOf(const std::string& guid, uint32_t lastDay)
{
    std::vector<__tagQdRecordElementParam> pieces;
    const uint32_t minutes[] = {50, 30, 10, 1};
    for (int day = kDays - 1; day >= 0; --day) {
        const uint32_t start = lastDay - static_cast<uint32_t>(day) * 86400;
        for (uint32_t hour = 0; hour < 24; ++hour) {
            __tagQdRecordElementParam e;
            qd::zeroFill(e);
            qd::writeText(e.ChannelGuid, guid);
            e.RecordType = QD_RECORD_TYPE_1;
            e.RecordMode = QD_RECORD_MODE_NORMAL;
            e.StartTime = start + hour * 3600;
            e.StopTime = e.StartTime + minutes[hour % 4] * 60;
            pieces.push_back(e);
            if (hour == 2 || hour == 9 || hour == 17) {
                e.RecordMode = QD_RECORD_MODE_ALARM;
                e.StartTime = start + hour * 3600 + 55 * 60;
                e.StopTime = e.StartTime + 120;
                pieces.push_back(e);
            }
        }
    }
    return pieces;
}

struct World {
    std::unique_ptr<PlayView> view;
    std::unique_ptr<NvrTimeline> timeline;
    QDateTime day{QDate(2024, 1, 31), QTime(0, 0)};

    World()
    {
        view = fakeRecorderGrid();

        RecordMgr* records = yqRecordMgr(view.get());
        const uint32_t lastDay = static_cast<uint32_t>(day.toSecsSinceEpoch());
        for (int i = 0; i < kChannels; ++i) {
            const std::string guid = "ch-" + std::to_string(i);
            std::vector<__tagQdRecordElementParam> pieces = monthOf(guid, lastDay);
            __tagQdRecordParam result;
            qd::zeroFill(result);
            qd::writeText(result.ChannelGuid, guid);
            result.count = static_cast<int32_t>(pieces.size());
            result.elements = pieces.data();
            searchRecordResultCallback(&result, records);
        }
        QCoreApplication::processEvents();

        timeline = std::make_unique<NvrTimeline>();
        timeline->resize(kWidth, NvrTimeline::kHeight);
        timeline->show();
        timeline->init(YQ::PlayBackTab, YQ::NormalState, view.get());
        timeline->setWndCount(16);
        timeline->setDateTime(day);
        for (int cell = 0; cell < kChannels; ++cell) {
            YQ::_VIDEO_WND_INFO* info = view->getVideoWndInfo(cell);
            if (info == nullptr)
                continue;
            info->playing = true;
            info->playTime = static_cast<int>(lastDay + 12 * 3600 + cell * 60);
        }
    }

    // The scale, and at a zoomed scale the view moved to the middle of the day.
    void show(int scale, int firstRow)
    {
        timeline->setMinTickMarksType(static_cast<NvrTimeline::MinTickMarksType>(scale));
        timeline->setXOffset(timeline->maxXOffset() / 2);
        timeline->setSelectedWndIndex(firstRow + 3);
        timeline->setSelectedWndIndex(firstRow);
    }
};

World& world()
{
    // Kept to the end of the process: its widgets must not outlive the
    // application object, which main ends first.
    static World* w = new World;
    return *w;
}

// The first row's window index shown now, and its four rows' rectangles.
std::vector<ChannelDataDrawer::Piece> shownPieces(World& w)
{
    std::vector<ChannelDataDrawer::Piece> all;
    RecordMgr* records = yqRecordMgr(w.view.get());
    for (int row = 0; row < 4; ++row) {
        const QString guid = "ch-" + QString::number(w.timeline->firstRowIndex() + row);
        const QRect rect(0, 36 + 24 * row, kWidth, 24);
        std::vector<ChannelDataDrawer::Piece> pieces = ChannelDataDrawer::piecesOf(
            records, guid, w.timeline->leftDateTime(), w.timeline->rightDateTime(), w.timeline->pixelPrecision(), rect);
        all.insert(all.end(), pieces.begin(), pieces.end());
    }
    return all;
}

void BM_NvrTimelinePaint(benchmark::State& state)
{
    World& w = world();
    const int scale = static_cast<int>(state.range(0));
    QImage image(kWidth, NvrTimeline::kHeight, QImage::Format_RGB32);
    size_t paints = 0;
    for (auto _ : state) {
        for (int first : kFirstRows) {
            w.show(scale, first);
            w.timeline->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            ++paints;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["per_paint"] =
        benchmark::Counter(static_cast<double>(paints), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("load " + loadAverage());
}
BENCHMARK(BM_NvrTimelinePaint)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The same rectangles, clipped beforehand, filled by a plain loop.
void BM_BareRectangleFill(benchmark::State& state)
{
    World& w = world();
    const int scale = static_cast<int>(state.range(0));
    std::vector<std::vector<ChannelDataDrawer::Piece>> rows;
    for (int first : kFirstRows) {
        w.show(scale, first);
        rows.push_back(shownPieces(w));
    }
    QImage image(kWidth, NvrTimeline::kHeight, QImage::Format_RGB32);
    size_t paints = 0;
    for (auto _ : state) {
        for (const auto& pieces : rows) {
            QPainter painter(&image);
            for (const ChannelDataDrawer::Piece& piece : pieces)
                painter.fillRect(piece.rect, piece.colour);
            ++paints;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["per_paint"] =
        benchmark::Counter(static_cast<double>(paints), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareRectangleFill)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// What a window row holds the record manager's lock for: the walk over its
// channel's 30 days of pieces; the longest of the sixteen rows.
void BM_RecordLockHeld(benchmark::State& state)
{
    World& w = world();
    w.show(static_cast<int>(state.range(0)), 0);
    RecordMgr* records = yqRecordMgr(w.view.get());
    double longest = 0;
    size_t walks = 0;
    for (auto _ : state) {
        for (int channel = 0; channel < kChannels; ++channel) {
            QElapsedTimer timer;
            timer.start();
            auto pieces = ChannelDataDrawer::piecesOf(records, "ch-" + QString::number(channel),
                                                      w.timeline->leftDateTime(), w.timeline->rightDateTime(),
                                                      w.timeline->pixelPrecision(), QRect(0, 36, kWidth, 24));
            longest = std::max(longest, timer.nsecsElapsed() / 1e6);
            benchmark::DoNotOptimize(pieces.data());
            ++walks;
        }
    }
    // The longest walk includes the machine's preemptions.
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(walks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_RecordLockHeld)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond);

} // namespace
