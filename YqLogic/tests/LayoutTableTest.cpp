// The layout table: every row, and values outside it.
#include "LayoutTable.h"

#include <gtest/gtest.h>

// The position of a row in the table is the enum value it describes, so inserting or reordering
// layouts in the enum means moving rows here too.
TEST(LayoutTable, EveryLayout)
{
    // Zero rows and columns mark a layout that is not a plain grid: "(1+5)" has 6 cells but 0 by
    // 0.
    struct Row {
        const char* name;
        int count;
        int rows;
        int columns;
    };
    const Row table[] = {
        {"(1x1)", 1, 1, 1},     {"(2x2)", 4, 2, 2},     {"(1+5)", 6, 0, 0},    {"(2x3)", 6, 2, 3},
        {"(3x2)", 6, 3, 2},     {"(1+7)", 8, 0, 0},     {"(3x3)", 9, 3, 3},    {"(1+12)", 13, 0, 0},
        {"(4x4)", 16, 4, 4},    {"(2+18)", 20, 0, 0},   {"(5x5)", 25, 5, 5},   {"(6x6)", 36, 6, 6},
        {"(7x7)", 49, 7, 7},    {"(8x8)", 64, 8, 8},    {"(9x9)", 81, 9, 9},   {"(10x10)", 100, 10, 10},
        {"(3x4)", 12, 3, 4},    {"(4x3)", 12, 4, 3},    {"(6x8)", 48, 6, 8},   {"(8x6)", 48, 8, 6},
        {"(9x12)", 108, 9, 12}, {"(12x9)", 108, 12, 9},
    };
    // The bound must equal the number of table rows, since table[type] is read unchecked.
    for (int type = 0; type < 22; ++type) {
        const Row& row = table[type];
        const auto layout = static_cast<__enumQdViewLayoutType>(type);
        _LayoutItemCountInfo info = getLayoutItemCountInfo(layout);
        EXPECT_EQ(QString::fromLatin1(row.name), getLayoutName(layout)) << type;
        EXPECT_EQ(row.count, info.itemCount) << type;
        EXPECT_EQ(row.rows, info.rows) << type;
        EXPECT_EQ(row.columns, info.columns) << type;
        // A layout is regular exactly when the row gives it a grid; only then can the count be the
        // product, as in 9 * 12 = 108.
        EXPECT_EQ(row.rows > 0, info.regular) << type;
        if (info.regular) {
            EXPECT_EQ(info.itemCount, info.rows * info.columns) << type;
        }
        EXPECT_LE(info.itemCount, 121) << "the live view keeps 121 cells ready";
    }
    // One value below the range, the first one past its end and one far beyond: each must give
    // zeros and an empty name.
    for (int outside : {-1, 22, 1000}) {
        const auto layout = static_cast<__enumQdViewLayoutType>(outside);
        _LayoutItemCountInfo info = getLayoutItemCountInfo(layout);
        EXPECT_EQ(0, info.itemCount);
        EXPECT_EQ(0, info.rows);
        EXPECT_EQ(0, info.columns);
        EXPECT_FALSE(info.regular);
        EXPECT_TRUE(getLayoutName(layout).isEmpty());
    }
}
