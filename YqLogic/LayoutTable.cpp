/*
 * Answers questions about a view layout from one constant table indexed by the layout's number.
 * Both public functions find their row through the same bounds check, so a number outside the
 * table gives an empty result instead of a read past its end.
 */
#include "LayoutTable.h"

namespace {

struct LayoutRow {
    const char* name;
    int itemCount;
    int rows;
    int columns;
};

// Indexed by layout type; a special layout has no grid (rows 0).
const LayoutRow kLayouts[] = {
    {"(1x1)", 1, 1, 1},       {"(2x2)", 4, 2, 2},     {"(1+5)", 6, 0, 0},     {"(2x3)", 6, 2, 3},
    {"(3x2)", 6, 3, 2},       {"(1+7)", 8, 0, 0},     {"(3x3)", 9, 3, 3},     {"(1+12)", 13, 0, 0},
    {"(4x4)", 16, 4, 4},      {"(2+18)", 20, 0, 0},   {"(5x5)", 25, 5, 5},    {"(6x6)", 36, 6, 6},
    {"(7x7)", 49, 7, 7},      {"(8x8)", 64, 8, 8},    {"(9x9)", 81, 9, 9},    {"(10x10)", 100, 10, 10},
    {"(3x4)", 12, 3, 4},      {"(4x3)", 12, 4, 3},    {"(6x8)", 48, 6, 8},    {"(8x6)", 48, 8, 6},
    {"(9x12)", 108, 9, 12},   {"(12x9)", 108, 12, 9},
};

// The order of the rows is the key, so a row inserted in the middle would shift the layouts after
// it. The row count comes from the array itself.
const LayoutRow* rowOf(__enumQdViewLayoutType type)
{
    int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(sizeof(kLayouts) / sizeof(kLayouts[0])))
        return nullptr;
    return &kLayouts[index];
}

} // namespace

_LayoutItemCountInfo getLayoutItemCountInfo(__enumQdViewLayoutType type)
{
    _LayoutItemCountInfo info;
    const LayoutRow* row = rowOf(type);
    if (row == nullptr)
        return info;
    info.itemCount = row->itemCount;
    info.rows = row->rows;
    info.columns = row->columns;
    // Derived from the grid: (2x3) has 2 rows and is regular, (1+5) has 0 and is not.
    info.regular = row->rows > 0;
    return info;
}

QString getLayoutName(__enumQdViewLayoutType type)
{
    const LayoutRow* row = rowOf(type);
    return row != nullptr ? QString::fromLatin1(row->name) : QString();
}
