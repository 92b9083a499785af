// Any bytes as a week schedule text, read as UTF-8: reading never crashes,
// gives every day at most its slots' worth of periods, each within its day
// and with its end after its start; the days' periods written back (as the
// editor writes its blocks) read as the same periods.
#include "WeekScheduleText.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const WeekPeriods week = WeekScheduleText::read(text);
    WeekBlocks blocks;
    for (int day = 0; day < WeekScheduleText::kDays; ++day) {
        check(week[day].size() <= WeekScheduleText::kMaxPeriodsPerDay);
        for (const WeekPeriod& p : week[day]) {
            check(p.start >= day * WeekScheduleText::kSlotsPerDay);
            check(p.end <= (day + 1) * WeekScheduleText::kSlotsPerDay);
            check(p.start < p.end);
            QString start;
            QString end;
            check(WeekScheduleText::periodTimes(p.start, p.end, &start, &end));
            blocks[day].append({start, end});
        }
    }
    check(WeekScheduleText::read(WeekScheduleText::write(blocks)) == week);
    return 0;
}
