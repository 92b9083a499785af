// The shape of the play view's grid for a stored layout: the picture aspect
// the layout's property gives its cells, and where each cell of the layout
// sits in a grid of a given size, in the grid's own (fractional) pixels.
// Regular layouts are rows by columns of equal cells; the special ones
// (1+5, 1+7, 1+12, 2+18) have larger cells among unit squares. Pure; any
// thread.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QRectF>

#include <vector>

class YQPLAYVIEW_EXPORT GridShape
{
public:
    // Width over height of a cell's picture for an aspect property; 1 for
    // none (fill the cell).
    static double aspectOf(int property);
    // The cells of the layout in a grid of width x height; false when a
    // regular layout has more than maxCells and the cells are to stay as
    // they are. An unknown layout has no cells.
    static bool cells(int layout, double width, double height, int maxCells, std::vector<QRectF>* cells);
};
