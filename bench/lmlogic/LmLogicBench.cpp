// Side by side in one run: one paint of a 1920-pixel time line over 64
// channels x 1000 ten-minute pieces, answered by the earlier client's record
// manager, and by a plain source that answers from the same pieces in
// sorted vectors with std::upper_bound.
#include "RecordMgr.h"

#include <TimeLine.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kChannels = 64;
constexpr uint32_t kPieces = 1000;
// 1000 slots of 600 s cover 600,000 s, just under seven days from kBegin.
constexpr uint32_t kPieceSeconds = 600;
const QDateTime kBegin(QDate(2026, 3, 1), QTime(0, 0, 0));

std::string channelGuid(int c)
{
    // The added 10 keeps each id two digits wide, "ch-10" for channel 0 to "ch-73" for channel 63,
    // so text order and number order agree.
    return "ch-" + std::to_string(c + 10);
}

// Pieces with a 10-second gap after each; in the first channel, the one
// the time line selects, every fourth piece is missing, so those columns
// ask every channel.
std::vector<__tagQdRecordElementParam> piecesOf(int c)
{
    const uint32_t begin = static_cast<uint32_t>(kBegin.toSecsSinceEpoch());
    std::vector<__tagQdRecordElementParam> out;
    out.reserve(kPieces);
    for (uint32_t p = 0; p < kPieces; ++p) {
        // Only channel 0 has holes: it keeps 750 of the 1000 pieces, the others keep them all.
        if (c == 0 && p % 4 == 3)
            continue;
        __tagQdRecordElementParam element;
        qd::zeroFill(element);
        qd::writeText(element.ChannelGuid, channelGuid(c));
        // Piece 1, for example, runs from begin + 600 to begin + 1190, and piece 2 starts at begin
        // + 1200.
        element.StartTime = begin + p * kPieceSeconds;
        element.StopTime = element.StartTime + kPieceSeconds - 10;
        element.RecordMode = p % 13 == 0 ? QD_RECORD_MODE_ALARM : QD_RECORD_MODE_NORMAL;
        element.RecordType = static_cast<__enumQdRecordType>(p % 7 == 0 ? 2 : 1);
        out.push_back(element);
    }
    return out;
}

// The reference: the same pieces, sorted vectors, std::upper_bound.
class SortedVectorSource : public TimeLineDataMgrBase
{
public:
    SortedVectorSource()
    {
        for (int c = 0; c < kChannels; ++c)
            _lists.push_back(piecesOf(c));
    }

    bool recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int time,
                              bool selectedOnly) override
    {
        // List 0 is the selected channel, the same one FilledRecordMgr selects, so both sources
        // are asked the same question.
        const size_t count = selectedOnly ? 1 : _lists.size();
        for (size_t c = 0; c < count; ++c) {
            const auto& list = _lists[c];
            // Finds the first piece that starts after the time; as pieces do not overlap, only the
            // one before it can hold the time. For begin + 1195 this is piece 2, the step back
            // gives piece 1, which stopped at 1190, and the search goes on in the next channel.
            auto it = std::upper_bound(list.begin(), list.end(), time,
                                       [](unsigned int t, const __tagQdRecordElementParam& p) { return t < p.StartTime; });
            // The time lies before the first piece, so there is nothing to step back to.
            if (it == list.begin())
                continue;
            --it;
            if (time >= it->StopTime)
                continue;
            type = it->RecordType;
            mode = it->RecordMode;
            return true;
        }
        // On false, type and mode keep whatever the caller had in them.
        return false;
    }

    // Compares only the outer bounds of each list, so a range that falls wholly into a gap between
    // two pieces still counts as recorded.
    bool hasRecordInTimeRange(const QDateTime& begin, const QDateTime& end) override
    {
        for (const auto& list : _lists) {
            if (!list.empty() && end.toSecsSinceEpoch() > list.front().StartTime &&
                begin.toSecsSinceEpoch() < list.back().StopTime)
                return true;
        }
        return false;
    }

private:
    std::vector<std::vector<__tagQdRecordElementParam>> _lists;
};

// A record manager filled the way search results fill it.
struct FilledRecordMgr {
    FilledRecordMgr()
    {
        for (int c = 0; c < kChannels; ++c) {
            __tagQdChannelParam record;
            qd::zeroFill(record);
            qd::writeText(record.guid, channelGuid(c));
            records.push_back(record);
        }
        // The pointers are taken only once records is complete, since a later push_back could move
        // the elements. For the same reason records must not grow afterwards, nor the struct be
        // copied: the manager is given the address of channels.
        for (__tagQdChannelParam& record : records)
            channels.push_back(&record);
        mgr.setChannelPtrVector(&channels);
        mgr.setSelectedChannel(channels[0]);
        for (int c = 0; c < kChannels; ++c) {
            std::vector<__tagQdRecordElementParam> elements = piecesOf(c);
            __tagQdRecordParam result;
            qd::zeroFill(result);
            qd::writeText(result.ChannelGuid, channelGuid(c));
            result.count = static_cast<int32_t>(elements.size());
            // The result only borrows the elements, which live until the end of this loop turn.
            result.elements = elements.data();
            RecordMgr::searchRecordResultCallback(&result, &mgr);
        }
    }
    RecordMgr mgr;
    std::vector<__tagQdChannelParam> records;
    std::vector<__tagQdChannelParam*> channels;
};

void paint(benchmark::State& state, TimeLineDataMgrBase* source)
{
    TimeLine timeLine;
    timeLine.setStyleSheet("TimeLine { qproperty-bkColor: rgb(30, 33, 36); qproperty-tickMaskColor: rgb(180, 180, 180);"
                           " qproperty-dataGrooveBkColor: rgb(70, 70, 70); }");
    timeLine.resize(1920, 60);
    timeLine.show();
    timeLine.updateTimeRange(static_cast<int>(state.range(0)));
    // The middle is 17 s into piece 500, away from a piece boundary: 300,017 s after kBegin.
    timeLine.setMiddleDateTime(kBegin.addSecs(kPieces * kPieceSeconds / 2 + 17));
    // The source belongs to the caller and outlives the time line, which is local to this
    // function.
    timeLine.setTimeLineDataMgr(source);
    QImage image(1920, 60, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        timeLine.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_TimeLinePaintFromRecordMgr(benchmark::State& state)
{
    // Filled before the timed loop starts, so the cost of loading the pieces is not part of the
    // result.
    FilledRecordMgr filled;
    paint(state, &filled.mgr);
}

void BM_TimeLinePaintFromSortedVector(benchmark::State& state)
{
    SortedVectorSource source;
    paint(state, &source);
}

} // namespace

// The argument is the step handed to updateTimeRange; both benchmarks take the same three, so
// their rows compare pairwise.
BENCHMARK(BM_TimeLinePaintFromRecordMgr)->Arg(0)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeLinePaintFromSortedVector)->Arg(0)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond);
