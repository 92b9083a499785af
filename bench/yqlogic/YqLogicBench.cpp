// Side by side in one run:
// - one paint of a 1920-pixel time line over 16 channels x 30 days of
//   10-minute pieces, answered by the record manager, and by a plain source
//   that answers from the same pieces in sorted vectors with
//   std::upper_bound;
// - one export: the server test plug-in's download of the bench clip
//   through the export queue, the client SDK and the display bridge into a
//   .mov file, and the same frames written straight through the player
//   layer's stream recorder. Both time up to the last frame written; the
//   files are closed outside the timing.
#include "ClientWorld.h"
#include "ExportModel.h"
#include "RecordMgr.h"
#include "YqLogic.h"

#include <TimeLine.h>
#include <avplayer/AvTypes.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each group of benchmarks here runs on one shared input. piecesOf() derives the recordings from
// the channel number alone, so SortedVectorSource and FilledRecordMgr hold the same pieces, and
// paint() queries either one through TimeLineDataMgrBase with the same widget settings. The three
// export benchmarks write the frames of one clip, read a steady clock around the work and report
// it with SetIterationTime(), which is why they are registered with UseManualTime(). Where the
// client logic is in use, its instance is released only after the painting is over or the task
// list is cleared.
constexpr int kChannels = 16;
constexpr int kDays = 30;
constexpr uint32_t kPieceSeconds = 600;
// Qt takes this as local time, so the epoch seconds depend on the machine's time zone. The pieces
// of both sources and the painted position are all derived from it.
const QDateTime kBegin(QDate(2026, 3, 1), QTime(0, 0, 0));

// Adding 10 gives all 16 guids two digits, ch-10 to ch-25, so their text order is also their
// number order.
std::string channelGuid(int c)
{
    return "ch-" + std::to_string(c + 10);
}

// Pieces with a 10-second gap after each; every 13th an alarm piece, and
// in the first channel every fourth piece missing.
std::vector<__tagQdRecordElementParam> piecesOf(int c)
{
    const uint32_t begin = static_cast<uint32_t>(kBegin.toSecsSinceEpoch());
    // 30 days of 144 pieces make 4320 per channel; the first channel keeps 3240 of them, as the
    // loop skips 1080.
    const uint32_t count = kDays * 24 * 3600 / kPieceSeconds;
    std::vector<__tagQdRecordElementParam> out;
    out.reserve(count);
    for (uint32_t p = 0; p < count; ++p) {
        // A skipped piece leaves a hole and does not move the later ones, because the start comes
        // from p and not from the size of the list. In channel 0, piece 2 ends at 1790 s and the
        // next one, piece 4, starts at 2400 s.
        if (c == 0 && p % 4 == 3)
            continue;
        const uint32_t start = begin + p * kPieceSeconds;
        const int mode = p % 13 == 0 ? QD_RECORD_MODE_ALARM : QD_RECORD_MODE_NORMAL;
        const int type = p % 7 == 0 ? 2 : 1;
        // Piece 0 covers 0 to 590 s and piece 1 starts at 600 s. Rising p without overlap keeps
        // the list sorted by StartTime and by StopTime alike; the binary searches of
        // SortedVectorSource depend on both orders.
        out.push_back(yq_test::piece(channelGuid(c), start, start + kPieceSeconds - 10, mode, type));
    }
    return out;
}

// The reference: the same pieces, sorted vectors, std::upper_bound.
class SortedVectorSource : public TimeLineDataMgrBase
{
public:
    SortedVectorSource()
    {
        for (int c = 0; c < kChannels; ++c) {
            _lists.push_back(piecesOf(c));
            // The alarm pieces are copied in list order, so they stay sorted, and
            // alarmInTimeRange() can decide from one entry per channel without stepping over
            // normal pieces.
            std::vector<__tagQdRecordElementParam> alarms;
            for (const auto& p : _lists.back()) {
                if (p.RecordMode == QD_RECORD_MODE_ALARM)
                    alarms.push_back(p);
            }
            _alarms.push_back(std::move(alarms));
        }
    }

    bool recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int time,
                              bool currentOnly) override
    {
        // With currentOnly just channel 0 is asked, the same channel that FilledRecordMgr selects
        // in the record manager.
        const size_t count = currentOnly ? 1 : _lists.size();
        for (size_t c = 0; c < count; ++c) {
            const auto& list = _lists[c];
            // Finds the first piece that starts after the time; the one before it is the last that
            // has started. For 595 s that is piece 0, which stopped at 590 s, so the time lies in
            // a gap and the next channel is tried. The first channel with a hit decides type and
            // mode.
            auto it = std::upper_bound(list.begin(), list.end(), time,
                                       [](unsigned int t, const __tagQdRecordElementParam& p) { return t < p.StartTime; });
            if (it == list.begin())
                continue;
            --it;
            if (time >= it->StopTime)
                continue;
            type = it->RecordType;
            mode = it->RecordMode;
            return true;
        }
        return false;
    }

    bool alarmInTimeRange(unsigned int begin, unsigned int end, bool currentOnly) override
    {
        const size_t count = currentOnly ? 1 : _alarms.size();
        for (size_t c = 0; c < count; ++c) {
            const auto& list = _alarms[c];
            // Finds the first alarm that ends after begin. Later alarms start later still, so if
            // this one does not start before end, none does. With alarms at 0 to 590 s and 7800 to
            // 8390 s, the range 590 to 7800 finds the second and answers no, as touching ends do
            // not count.
            auto it = std::upper_bound(list.begin(), list.end(), begin,
                                       [](unsigned int t, const __tagQdRecordElementParam& p) { return t < p.StopTime; });
            if (it != list.end() && it->StartTime < end)
                return true;
        }
        return false;
    }

    bool hasRecordInTimeRange(const QDateTime& begin, const QDateTime& end) override
    {
        for (const auto& list : _lists) {
            // Compares the range with the span from the first start to the last stop of each
            // channel, without looking at the gaps inside it.
            if (!list.empty() && end.toSecsSinceEpoch() > list.front().StartTime &&
                begin.toSecsSinceEpoch() < list.back().StopTime)
                return true;
        }
        return false;
    }

private:
    std::vector<std::vector<__tagQdRecordElementParam>> _lists;
    std::vector<std::vector<__tagQdRecordElementParam>> _alarms;
};

// A record manager of one view, filled the way search results fill it.
struct FilledRecordMgr {
    FilledRecordMgr()
    {
        mgr = yqRecordMgr(&view);
        for (int c = 0; c < kChannels; ++c) {
            __tagQdChannelParam record;
            qd::zeroFill(record);
            qd::writeText(record.guid, channelGuid(c));
            records.push_back(record);
        }
        // The pointers are taken only after all records are in place, since a push_back that
        // reallocates the vector would leave earlier pointers dangling.
        for (__tagQdChannelParam& record : records)
            channels.push_back(&record);
        mgr->setChannelPtrVector(&channels);
        mgr->setSelectedChannel(channels[0]);
        for (int c = 0; c < kChannels; ++c) {
            std::vector<__tagQdRecordElementParam> elements = piecesOf(c);
            QD_RECORD_PARAM result;
            qd::zeroFill(result);
            qd::writeText(result.ChannelGuid, channelGuid(c));
            result.count = static_cast<int32_t>(elements.size());
            result.elements = elements.data();
            searchRecordResultCallback(&result, mgr);
        }
        // Runs until the last channel given to the callback answers a search backwards from the
        // largest 32-bit time, so painting does not start before its pieces can be found.
        yq_test::waitFor([this] { return mgr->find(channelGuid(kChannels - 1).c_str(), 0xffffffffu,
                                                    RecordMgr::FindPrevious) != nullptr; });
    }
    QObject view;
    RecordMgr* mgr = nullptr;
    std::vector<__tagQdChannelParam> records;
    std::vector<QD_CHANNEL_PARAM*> channels;
};

// Widget, style, range and image are set up before the loop, so an iteration holds nothing but one
// render into the same image, which has the size of the widget.
void paint(benchmark::State& state, TimeLineDataMgrBase* source)
{
    TimeLine timeLine;
    timeLine.setStyleSheet("TimeLine { qproperty-bkColor: rgb(30, 33, 36); qproperty-tickMaskColor: rgb(180, 180, 180);"
                           " qproperty-dataGrooveBkColor: rgb(70, 70, 70); }");
    timeLine.resize(1920, 60);
    timeLine.show();
    timeLine.updateTimeRange(static_cast<int>(state.range(0)));
    // The middle lies halfway through the 30 days and off the piece borders: without a clock
    // change in between, 3 h and 17 s into day 15 is 17 s into piece 15 * 144 + 18 = 2178.
    timeLine.setMiddleDateTime(kBegin.addDays(15).addSecs(3 * 3600 + 17));
    timeLine.setTimeLineDataMgr(source);
    QImage image(1920, 60, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        timeLine.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_TimeLinePaintFromRecordMgr(benchmark::State& state)
{
    FilledRecordMgr filled;
    paint(state, filled.mgr);
    // The time line that held the manager's pointer was local to paint() and is already gone here,
    // while the view in filled still lives until the function returns.
    YqLogic::ReleaseInstance();
}

void BM_TimeLinePaintFromSortedVector(benchmark::State& state)
{
    SortedVectorSource source;
    paint(state, &source);
}

// The 500-frame 1080p bench clip, 25 frames a second.
std::string benchClip()
{
    return std::string(YQLOGIC_BENCH_MEDIA_DIR) + "/bench_1080p.h264";
}

// Runs the event loop without sleeping, so the wait adds no granularity.
bool spinUntil(const std::function<bool()>& done)
{
    // The condition is tested before the deadline in each turn, so false means that 60 seconds
    // passed without it being met. Events are handled on the calling thread, and the yield lets
    // other threads run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    return true;
}

sdk_test::SdkOptions withRealBridge()
{
    sdk_test::SdkOptions options;
    options.display = sdk_test::realDisplayPath();
    return options;
}

std::vector<std::vector<uint8_t>> benchFrames()
{
    return display_test::accessUnits(display_test::readFile(benchClip()), false);
}

void BM_ExportThroughTheQueue(benchmark::State& state)
{
    yq_test::ClientWorld world(yq_test::content(1), true, withRealBridge());
    if (!world.loggedIn()) {
        state.SkipWithError("no login");
        return;
    }
    world.server().setClip(benchClip(), 1920, 1080, 25);
    QTemporaryDir dir;
    ExportModel model;
    char guid[] = "ch-1";
    const uint32_t begin = 1704135845;
    // The 500 frames at 25 a second last 20 seconds, so the requested range matches the length of
    // the clip.
    const uint32_t end = begin + 20;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        model.createOnePlatformTask("bench", dir.path(), guid, begin, end);
        const int row = model.rowCount() - 1;
        // The task just created is taken to be the last row. Its pointer is polled directly, and
        // the wait also ends when the state leaves ExportingState, so an export that stops early
        // does not use up the 60 seconds.
        auto* task = static_cast<const YQ::_EXPORT_TASK*>(model.index(row, 5).internalPointer());
        // The end mark carries the stop time: every frame is in the file.
        const bool written = spinUntil(
            [&] { return task->State != YQ::ExportingState || model.data(model.index(row, 4)).toUInt() == end - begin; });
        // Read before the wait for FinishedState, which keeps the finishing of the file out of the
        // result but still makes sure that it is complete before the next round begins.
        const auto took = std::chrono::steady_clock::now() - started;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        if (!written || !yq_test::waitFor([&] { return task->State == YQ::FinishedState; }, 60000)) {
            state.SkipWithError("the export did not finish");
            break;
        }
    }
    model.clearTasks();
    YqLogic::ReleaseInstance();
}

// The same frames through the client SDK's export file and the display
// bridge, without the queue, the connection and the download.
void BM_ExportStraightIntoTheSdkFile(benchmark::State& state)
{
    const std::vector<std::vector<uint8_t>> frames = benchFrames();
    sdk_test::SdkRun sdk(withRealBridge());
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state) {
        __tagQdExportRecordParam record;
        qd::zeroFill(record);
        qd::writeText(record.path, (dir.path() + "/sdk_" + QString::number(round++) + ".mov").toStdString());
        record.fileType = 3;
        const auto started = std::chrono::steady_clock::now();
        // Opening the file is inside the timing and QdSdkCloseRecord() outside it. A handle of
        // zero or less means failure, and the round number in the path gives each iteration a new
        // file.
        const int handle = QdSdkCreateRecord(&record);
        if (handle <= 0) {
            state.SkipWithError("the export file was not created");
            break;
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            __tagQdDataParam data;
            qd::zeroFill(data);
            data.venderType = QD_VENDER_QUENDRA;
            data.header.videoCodec = 96;
            data.header.width = 1920;
            data.header.height = 1080;
            data.header.frameRate = 25;
            // Milliseconds at 25 frames a second: 1000 / 25 = 40 per frame, so the last of 500
            // frames gets 499 * 40 = 19960.
            data.header.timeStamp = static_cast<uint32_t>(i * 40);
            data.data = const_cast<uint8_t*>(frames[i].data());
            data.length = static_cast<int32_t>(frames[i].size());
            QdSdkInputRecordData(handle, &data);
        }
        const auto took = std::chrono::steady_clock::now() - started;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        QdSdkCloseRecord(handle);
    }
}

void BM_ExportStraightIntoTheRecorder(benchmark::State& state)
{
    const std::vector<std::vector<uint8_t>> frames = benchFrames();
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state) {
        __tagQdExportRecordParam record;
        qd::zeroFill(record);
        qd::writeText(record.path, (dir.path() + "/direct_" + QString::number(round++) + ".mov").toStdString());
        record.fileType = 3;
        _AV_STREAM_INFO info{};
        info.videoCodec = 96;
        info.frameRate = 25;
        info.width = 1920;
        info.height = 1080;
        const auto started = std::chrono::steady_clock::now();
        void* handle = nullptr;
        // A negative result means failure; the handle comes back through the third argument. Frame
        // 0 is passed twice, here to open the recorder and again as the first input of the loop,
        // so the frames must not be empty.
        if (QD_OpenStreamRecord(&record, &info, &handle, frames[0].data(), static_cast<int>(frames[0].size())) < 0) {
            state.SkipWithError("the recorder did not open");
            break;
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            _AV_FRAME_INFO frame{};
            frame.videoCodec = 96;
            frame.timeStamp = i * 40;
            QD_InputRecordData(handle, frames[i].data(), static_cast<int>(frames[i].size()), &frame);
        }
        const auto took = std::chrono::steady_clock::now() - started;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        QD_CloseStreamRecord(handle);
    }
}

} // namespace

// Both paint benchmarks take the same three arguments for updateTimeRange(), so their results can
// be compared line by line.
BENCHMARK(BM_TimeLinePaintFromRecordMgr)->Arg(0)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeLinePaintFromSortedVector)->Arg(0)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond);
// Manual time replaces the library's own clock, which would also count the closing of each file.
BENCHMARK(BM_ExportThroughTheQueue)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ExportStraightIntoTheSdkFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ExportStraightIntoTheRecorder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
