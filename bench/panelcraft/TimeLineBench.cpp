// One paint of a 1920-pixel time line over 16 channels x 30 days of
// 10-minute recording pieces, at several zoom steps. The data source answers
// the way a record store does: a binary search in the current channel, and
// for "any channel" a search in each channel until one has a piece; the
// alarm question of a column is a binary search in each channel's alarms.
#include "TimeLine.h"
#include "TimeLineDataMgrBase.h"
#include "../support/LoadAverage.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

struct Piece {
    unsigned int start;
    unsigned int stop;
    int type;
    int mode;
};

class BenchDataSource : public TimeLineDataMgrBase
{
public:
    BenchDataSource(unsigned int begin, int channels, int days)
    {
        const unsigned int pieceSeconds = 600;
        const unsigned int pieces = static_cast<unsigned int>(days) * 24 * 6;
        _channels.resize(channels);
        _alarms.resize(channels);
        for (int c = 0; c < channels; ++c) {
            std::vector<Piece>& list = _channels[c];
            list.reserve(pieces);
            for (unsigned int p = 0; p < pieces; ++p) {
                // The current channel has a gap every fourth piece, so the
                // lower groove falls back to the other channels there.
                if (c == 0 && p % 4 == 3)
                    continue;
                const int type = (p % 7 == 0) ? 2 : (p % 11 == 0 ? 5 : 1);
                const int mode = (p % 13 == 0) ? 2 : 1;
                list.push_back({begin + p * pieceSeconds, begin + (p + 1) * pieceSeconds - 1, type, mode});
                if (mode == 2)
                    _alarms[c].push_back(list.back());
            }
        }
        _first = begin;
        _last = begin + pieces * pieceSeconds;
    }

    bool recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int time,
                              bool currentOnly) override
    {
        const size_t count = currentOnly ? 1 : _channels.size();
        for (size_t c = 0; c < count; ++c) {
            if (find(_channels[c], time, type, mode))
                return true;
        }
        return false;
    }

    bool alarmInTimeRange(unsigned int begin, unsigned int end, bool currentOnly) override
    {
        const size_t count = currentOnly ? 1 : _alarms.size();
        for (size_t c = 0; c < count; ++c) {
            const std::vector<Piece>& list = _alarms[c];
            // The first alarm that ends at or after begin overlaps when it
            // starts before end.
            auto it = std::lower_bound(list.begin(), list.end(), begin,
                                       [](const Piece& p, unsigned int t) { return p.stop < t; });
            if (it != list.end() && it->start < end)
                return true;
        }
        return false;
    }

    bool hasRecordInTimeRange(const QDateTime& begin, const QDateTime& end) override
    {
        return end.toSecsSinceEpoch() >= _first && begin.toSecsSinceEpoch() <= _last;
    }

private:
    static bool find(const std::vector<Piece>& list, unsigned int time, __enumQdRecordType& type,
                     __enumQdRecordMode& mode)
    {
        auto it = std::upper_bound(list.begin(), list.end(), time,
                                   [](unsigned int t, const Piece& p) { return t < p.start; });
        if (it == list.begin())
            return false;
        --it;
        if (time > it->stop)
            return false;
        type = static_cast<__enumQdRecordType>(it->type);
        mode = static_cast<__enumQdRecordMode>(it->mode);
        return true;
    }

    std::vector<std::vector<Piece>> _channels;
    std::vector<std::vector<Piece>> _alarms;
    qint64 _first = 0;
    qint64 _last = 0;
};

const QDateTime kBegin(QDate(2026, 3, 1), QTime(0, 0, 0));

void paintTimeLine(benchmark::State& state, bool withData)
{
    BenchDataSource data(static_cast<unsigned int>(kBegin.toSecsSinceEpoch()), 16, 30);
    TimeLineDataMgrBase empty;
    TimeLine timeLine;
    timeLine.setStyleSheet("TimeLine { qproperty-bkColor: rgb(30, 33, 36); qproperty-tickMaskColor: rgb(180, 180, 180);"
                           " qproperty-dataGrooveBkColor: rgb(70, 70, 70); }");
    timeLine.resize(1920, 60);
    timeLine.show();
    timeLine.updateTimeRange(static_cast<int>(state.range(0)));
    timeLine.setMiddleDateTime(kBegin.addDays(15).addSecs(3 * 3600 + 17));
    timeLine.setTimeLineDataMgr(withData ? static_cast<TimeLineDataMgrBase*>(&data) : &empty);
    QImage image(1920, 60, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        timeLine.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel("load " + loadAverage());
}

void BM_TimeLinePaint(benchmark::State& state)
{
    paintTimeLine(state, true);
}

void BM_TimeLinePaintNoData(benchmark::State& state)
{
    paintTimeLine(state, false);
}

}  // namespace

BENCHMARK(BM_TimeLinePaint)->Arg(0)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeLinePaintNoData)->Arg(10)->Unit(benchmark::kMillisecond);
