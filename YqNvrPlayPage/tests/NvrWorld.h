// The recorder page's test world: the grid's world with sixteen camera
// cells over the four channels ch-1..ch-4 (cell i shows ch-(i % 4 + 1)),
// search results handed to a record manager as the SDK hands them, and
// times of one day on the client's clock.
#pragma once

#include <GridWorld.h>

#include <RecordMgr.h>

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nvr_test {

// 2024-01-02 on the client's clock.
const QDate kDay(2024, 1, 2);

inline uint32_t at(int h, int m = 0, int s = 0, int dayOffset = 0)
{
    return static_cast<uint32_t>(QDateTime(kDay.addDays(dayOffset), QTime(0, 0)).toSecsSinceEpoch() +
                                 h * 3600 + m * 60 + s);
}

inline grid_test::GridWorld sixteenCells()
{
    return grid_test::GridWorld({{"grid", QD_LAYOUT_4X4, QD_ASPECT_1_1, 0, grid_test::cameras(16)}});
}

// One channel's result arriving from the SDK, stored once the GUI thread
// has taken it.
inline void storePieces(RecordMgr* records, const std::string& guid,
                        const std::vector<__tagQdRecordElementParam>& pieces)
{
    std::vector<__tagQdRecordElementParam> elements = pieces;
    __tagQdRecordParam result;
    qd::zeroFill(result);
    qd::writeText(result.ChannelGuid, guid);
    result.flag = 1;
    result.count = static_cast<int32_t>(elements.size());
    result.elements = elements.data();
    QSignalSpy changed(records, &RecordMgr::recordDataChangeded);
    searchRecordResultCallback(&result, records);
    ASSERT_TRUE(yq_test::waitFor([&] { return changed.count() == 1; }));
}

} // namespace nvr_test
