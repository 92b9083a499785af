/*
 * Computes the rectangles of a layout's cells for a given grid size. Regular layouts are derived
 * from their row and column counts; special ones come from a table of unit squares that is scaled
 * to the grid. The order of the resulting list is the cell numbering, so reordering a table entry
 * would move a cell's content elsewhere on screen.
 */
#include "GridShape.h"

#include <LayoutTable.h>

#include <qd/QdEnums.h>

namespace {

double aspectOfProperty(int property)
{
    switch (property) {
    case QD_ASPECT_4_3:
        return 1.33;
    case QD_ASPECT_4_3_PORTRAIT:
        return 0.75;
    case QD_ASPECT_16_9:
        return 1.78;
    case QD_ASPECT_16_9_PORTRAIT:
        return 0.56;
    default:
        return 1.0;
    }
}

// A cell of a special layout in unit squares: column, row, spans.
struct UnitCell {
    // Column and row must be given; spans left out default to a single unit square.
    int column;
    int row;
    int columns = 1;
    int rows = 1;
};

struct SpecialLayout {
    int rows = 0;
    int columns = 0;
    std::vector<UnitCell> cells;
};

SpecialLayout specialLayout(int layout)
{
    SpecialLayout s;
    switch (layout) {
    case QD_LAYOUT_1P5:
        s.rows = s.columns = 3;
        // The large cell covers columns 0 and 1 of rows 0 and 1. Two cells fill the right column
        // beside it and three the bottom row.
        s.cells = {{0, 0, 2, 2}, {2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
        break;
    case QD_LAYOUT_1P7:
        s.rows = s.columns = 4;
        s.cells = {{0, 0, 3, 3}};
        for (int i = 1; i <= 3; ++i)
            s.cells.push_back({3, i - 1});
        // Cells 1 to 3 run down the right column, then cells 4 to 7 fill the whole bottom row from
        // the left.
        for (int i = 4; i <= 7; ++i)
            s.cells.push_back({i - 4, 3});
        break;
    case QD_LAYOUT_1P12:
        s.rows = s.columns = 4;
        for (int i = 0; i <= 3; ++i)
            s.cells.push_back({i, 0});
        s.cells.push_back({0, 1});
        // The large cell sits in the middle and has index 5 here, not 0, because cells are
        // numbered from the top left.
        s.cells.push_back({1, 1, 2, 2});
        s.cells.push_back({3, 1});
        s.cells.push_back({0, 2});
        s.cells.push_back({3, 2});
        for (int i = 9; i <= 12; ++i)
            s.cells.push_back({i - 9, 3});
        break;
    case QD_LAYOUT_2P18:
        s.rows = s.columns = 6;
        s.cells = {{0, 0, 3, 3}, {3, 0, 3, 3}};
        // The 18 small cells fill the lower three rows. Index 2 gives 18, so column 0 and row 3;
        // index 19 gives 35, so column 5 and row 5.
        for (int i = 2; i <= 19; ++i)
            s.cells.push_back({(i + 16) % 6, (i + 16) / 6});
        break;
    default:
        break;
    }
    return s;
}

} // namespace

double GridShape::aspectOf(int property)
{
    return aspectOfProperty(property);
}

bool GridShape::cells(int layout, double width, double height, int maxCells, std::vector<QRectF>* cells)
{
    // Cleared before any check, so a false result comes with an empty list and the caller has to
    // hold its present cells elsewhere.
    cells->clear();
    const _LayoutItemCountInfo info = getLayoutItemCountInfo(static_cast<__enumQdViewLayoutType>(layout));
    if (info.regular) {
        const int rows = info.rows;
        const int columns = info.columns;
        if (rows < 1 || columns < 1 || rows * columns > maxCells)
            return false;
        const double cw = width / static_cast<double>(columns);
        const double ch = height / static_cast<double>(rows);
        // Numbers run row by row: in a 3 x 3 grid of 300 x 300, cell 5 is column 2 and row 1, at
        // (200, 100).
        for (int i = 0; i < rows * columns; ++i)
            cells->emplace_back((i % columns) * cw, (i / columns) * ch, cw, ch);
        return true;
    }
    const SpecialLayout s = specialLayout(layout);
    // A layout without a table entry succeeds with no cells. The limit of maxCells is not applied
    // to special layouts.
    if (s.cells.empty())
        return true;
    const double cw = width / static_cast<double>(s.columns);
    const double ch = height / static_cast<double>(s.rows);
    for (const UnitCell& u : s.cells)
        cells->emplace_back(u.column * cw, u.row * ch, u.columns * cw, u.rows * ch);
    return true;
}
