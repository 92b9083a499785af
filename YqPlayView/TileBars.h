// The bars of a video tile: its context menu and compact tool bar, made
// when first asked for, and the placing of the title bar, the play widget,
// the overlay text and the tool bar in the tile. The tile makes the title
// bar, play widget and overlay label itself (the play widget's native
// window must be made between them) and hands them over. Holds the tile's
// parts the bars drive and the tile's narrow TileBarsTarget. GUI thread
// only.
#pragma once

#include "YqPlayViewGlobal.h"

class QLabel;
class QWidget;
class TileActions;
class TileBarsTarget;
class TileDisplay;
class TileIndependentPlay;
class VideoWndMacToolBar;
class VideoWndMenu;
class VideoWndPlayWidget;
class VideoWndTitleBar;

class YQPLAYVIEW_EXPORT TileBars
{
public:
    struct Parts {
        TileActions& actions;
        TileIndependentPlay& independent;
        TileDisplay& display;
    };
    struct Widgets {
        VideoWndTitleBar* titleBar;
        VideoWndPlayWidget* playWidget;
        QLabel* infoLabel;
    };

    // tile: the bars' parent and the context of their connections.
    TileBars(QWidget& tile, TileBarsTarget& target, const Parts& parts)
        : _tileWidget(tile), _tile(target), _parts(parts)
    {
    }

    // withBars: the tile may have its context menu and compact tool bar.
    void attach(const Widgets& widgets, bool withBars);
    // Null on a tile without bars.
    VideoWndMenu* contextMenu();
    VideoWndMacToolBar* macToolBar();
    // The tool bar if made already, else null.
    VideoWndMacToolBar* madeMacToolBar() const { return _macToolBar; }
    // Places the bars, the play widget and the overlay text for the tile's
    // size, form and independent play.
    void adjustPos();

private:
    void onMenuAboutToShow();

    QWidget& _tileWidget;
    TileBarsTarget& _tile;
    Parts _parts;
    Widgets _widgets{nullptr, nullptr, nullptr};
    bool _withBars = false;
    VideoWndMenu* _menu = nullptr;
    VideoWndMacToolBar* _macToolBar = nullptr;
};
