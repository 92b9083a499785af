// Where a video tile puts its picture: the area below the title bar, kept
// to the picture's aspect (width over height) with bars on the sides or
// above and below; an aspect of 1 fills the area. Pure; any thread.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QRect>

class YQPLAYVIEW_EXPORT TileLayout
{
public:
    static constexpr int kTitleHeight = 15;
    static constexpr int kToolBarHeight = 40;

    // The picture's rectangle in a tile of width x height; its sides may
    // come out negative for a tile smaller than its title bar.
    static QRect pictureArea(int width, int height, double aspect);
};
