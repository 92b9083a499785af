/*
 * Finds the uncovered stretches of a time range by clipping the recordings to it, sorting them and
 * sweeping once from start to stop. The stretches can then be tested for being the whole range or
 * written as text; both expect them in the time order that leftOut() gives.
 */
#include "RecordGaps.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

std::vector<RecordGaps::Span> RecordGaps::leftOut(uint32_t start, uint32_t stop, const std::vector<Span>& recordings)
{
    std::vector<Span> gaps;
    if (stop < start)
        return gaps;
    std::vector<Span> covered;
    for (const Span& recording : recordings) {
        if (recording.second < recording.first || recording.second < start || recording.first > stop)
            continue;
        covered.emplace_back(std::max(recording.first, start), std::min(recording.second, stop));
    }
    std::sort(covered.begin(), covered.end());
    // 64 bits: the second after a stop of 0xFFFFFFFF.
    uint64_t next = start;
    for (const Span& piece : covered) {
        // For 100 to 200 with recordings 120 to 150 and 140 to 160, next goes 100, 151, 161 and
        // the gaps are 100 to 119 and 161 to 200; the overlap yields none.
        if (piece.first > next)
            gaps.emplace_back(static_cast<uint32_t>(next), piece.first - 1);
        // The maximum keeps next from going back when a piece lies inside an earlier one.
        next = std::max<uint64_t>(next, static_cast<uint64_t>(piece.second) + 1);
    }
    if (next <= stop)
        gaps.emplace_back(static_cast<uint32_t>(next), stop);
    return gaps;
}

bool RecordGaps::wholeRange(uint32_t start, uint32_t stop, const std::vector<Span>& gaps)
{
    return gaps.size() == 1 && gaps.front().first == start && gaps.front().second == stop;
}

QString RecordGaps::text(const std::vector<Span>& gaps)
{
    QStringList parts;
    QDate firstDay;
    for (const Span& gap : gaps) {
        const QDateTime from = QDateTime::fromSecsSinceEpoch(gap.first);
        const QDateTime to = QDateTime::fromSecsSinceEpoch(gap.second);
        if (!firstDay.isValid())
            firstDay = from.date();
        const QString fromText = from.date() == firstDay ? from.toString("HH:mm:ss")
                                                         : from.toString("yyyy/MM/dd HH:mm:ss");
        // The end gets a date only when it falls on another day than its own start.
        const QString toText = to.date() == from.date() ? to.toString("HH:mm:ss") : to.toString("yyyy/MM/dd HH:mm:ss");
        parts << fromText + QStringLiteral(" - ") + toText;
    }
    return parts.join(QStringLiteral(", "));
}
