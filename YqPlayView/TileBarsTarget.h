// What a video tile's bars reach on the tile: its form, the aspect its
// picture is placed to, and the refresh of the context menu from the
// tile's state. The tile implements it; GUI thread only.
#pragma once

#include "YqPlayViewGlobal.h"

class VideoWndMenu;

class YQPLAYVIEW_EXPORT TileBarsTarget
{
public:
    virtual ~TileBarsTarget() = default;

    // The preview form: no title bar.
    virtual bool isPreviewTile() const = 0;
    virtual bool isIndependentPlay() const = 0;
    // The aspect the picture is placed to in the cell.
    virtual double pictureAspect() const = 0;
    // Sets the menu's entries, checks and icons from the tile's state.
    virtual void refreshMenu(VideoWndMenu* menu) = 0;
};
