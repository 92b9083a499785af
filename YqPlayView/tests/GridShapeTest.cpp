// The play view's grid shape for each stored layout, without cells.
#include "GridShape.h"

#include <qd/QdEnums.h>

#include <gtest/gtest.h>

#include <vector>

// Three checks together prove a full tiling: the cells lie inside the grid, no two overlap, and
// their areas add up to the whole, so no gap can remain.
TEST(GridShape, EveryLayoutTilesTheGridWithItsCellsAndNoOverlap)
{
    struct Case {
        int layout;
        int cells;
    };
    const Case cases[] = {
        {QD_LAYOUT_1X1, 1},   {QD_LAYOUT_2X2, 4},   {QD_LAYOUT_1P5, 6},    {QD_LAYOUT_2X3, 6},
        {QD_LAYOUT_3X2, 6},   {QD_LAYOUT_1P7, 8},   {QD_LAYOUT_3X3, 9},    {QD_LAYOUT_1P12, 13},
        {QD_LAYOUT_4X4, 16},  {QD_LAYOUT_2P18, 20}, {QD_LAYOUT_5X5, 25},   {QD_LAYOUT_6X6, 36},
        {QD_LAYOUT_7X7, 49},  {QD_LAYOUT_8X8, 64},  {QD_LAYOUT_9X9, 81},   {QD_LAYOUT_10X10, 100},
        {QD_LAYOUT_3X4, 12},  {QD_LAYOUT_4X3, 12},  {QD_LAYOUT_6X8, 48},   {QD_LAYOUT_8X6, 48},
        {QD_LAYOUT_9X12, 108}, {QD_LAYOUT_12X9, 108},
    };
    const double W = 1200;
    const double H = 720;
    for (const Case& c : cases) {
        std::vector<QRectF> cells;
        // The limit of 121 lies above the largest layout here, 108 cells, so it turns none of them
        // away.
        ASSERT_TRUE(GridShape::cells(c.layout, W, H, 121, &cells)) << c.layout;
        ASSERT_EQ(c.cells, static_cast<int>(cells.size())) << c.layout;
        double area = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            // The tolerance is needed because a width such as 1200 / 7 has no exact double, and a
            // last cell may end a hair outside.
            EXPECT_TRUE(QRectF(0, 0, W, H).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(cells[i]))
                << c.layout << " cell " << i;
            area += cells[i].width() * cells[i].height();
            for (size_t j = 0; j < i; ++j) {
                const QRectF both = cells[i].intersected(cells[j]);
                EXPECT_LT(both.width() * both.height(), 1e-6) << c.layout << " cells " << j << " and " << i;
            }
        }
        EXPECT_NEAR(W * H, area, 1e-3) << c.layout;
    }
}

TEST(GridShape, TooManyCellsLeaveTheGridAndAspectsFollowTheProperty)
{
    // The list starts with one rectangle, so finding it empty below shows that the call cleared
    // it.
    std::vector<QRectF> cells{QRectF(0, 0, 1, 1)};
    // 9 x 12 makes 108 cells, over the limit of 100.
    EXPECT_FALSE(GridShape::cells(QD_LAYOUT_9X12, 100, 100, 100, &cells));
    EXPECT_TRUE(GridShape::cells(-7, 100, 100, 121, &cells)) << "an unknown layout has no cells";
    EXPECT_TRUE(cells.empty());

    // The ratios are rounded constants: 4/3 or 9/16 at full precision would fail here.
    EXPECT_DOUBLE_EQ(1.33, GridShape::aspectOf(QD_ASPECT_4_3));
    EXPECT_DOUBLE_EQ(0.75, GridShape::aspectOf(QD_ASPECT_4_3_PORTRAIT));
    EXPECT_DOUBLE_EQ(1.78, GridShape::aspectOf(QD_ASPECT_16_9));
    EXPECT_DOUBLE_EQ(0.56, GridShape::aspectOf(QD_ASPECT_16_9_PORTRAIT));
    EXPECT_DOUBLE_EQ(1.0, GridShape::aspectOf(-1));
}
