/*
 * Builds the menu and compact tool bar on demand and lays out the parts of a tile. attach has to
 * come before the other calls, since adjustPos works on the widgets it hands over and the bars
 * stay null until it allows them. Clicks on either bar go to TileActions, the tool bar's time line
 * goes to the independent play, and the tile itself refreshes the menu. Layout never creates a
 * bar; it places the tool bar if one was made already.
 */
#include "TileBars.h"

#include "TileActions.h"
#include "TileBarsTarget.h"
#include "TileDisplay.h"
#include "TileIndependentPlay.h"
#include "TileLayout.h"
#include "VideoWndMacToolBar.h"
#include "VideoWndMenu.h"
#include "VideoWndPlayWidget.h"
#include "VideoWndTitleBar.h"

#include <SimpleTimeLine.h>

#include <QLabel>

#include <algorithm>

namespace {

constexpr int kTitleHeight = TileLayout::kTitleHeight;
constexpr int kToolBarHeight = TileLayout::kToolBarHeight;

} // namespace

void TileBars::attach(const Widgets& widgets, bool withBars)
{
    _widgets = widgets;
    _withBars = withBars;
}

// The menu and the compact tool bar, with their icons and the time line,
// are most of what a tile costs to build, and a view's open builds many
// tiles; few of them are ever right-clicked or played on their own.
VideoWndMenu* TileBars::contextMenu()
{
    // Without bars _menu is still null, so this one return serves both a menu already made and a
    // tile that may have none.
    if (_menu != nullptr || !_withBars)
        return _menu;
    TileActions& actions = _parts.actions;
    // Direct connections: an action runs inside the bar's own handling.
    _menu = new VideoWndMenu(&_tileWidget);
    // The lambda keeps a reference to the actions, so those must live as long as the connection.
    QObject::connect(_menu, &VideoWndMenu::menuActionClicked, &_tileWidget,
                     [&actions](int actionType, void*) { actions.run(actionType); }, Qt::DirectConnection);
    // Refreshed at each opening, so the menu needn't follow the tile's state while closed.
    QObject::connect(_menu, &QMenu::aboutToShow, &_tileWidget, [this] { onMenuAboutToShow(); });
    return _menu;
}

VideoWndMacToolBar* TileBars::macToolBar()
{
    if (_macToolBar != nullptr || !_withBars)
        return _macToolBar;
    TileActions& actions = _parts.actions;
    TileIndependentPlay& independent = _parts.independent;
    _macToolBar = new VideoWndMacToolBar(&_tileWidget);
    _macToolBar->setFixedHeight(kToolBarHeight);
    // Stays hidden until adjustPos finds the tile in independent play and gives it a place.
    _macToolBar->hide();
    QObject::connect(_macToolBar, &VideoWndMacToolBar::toolBarBtnClicked, &_tileWidget,
                     [&actions](int actionType, void*) { actions.run(actionType); }, Qt::DirectConnection);
    SimpleTimeLine* timeLine = _macToolBar->timeLine();
    QObject::connect(timeLine, &TimeLine::dateTimeChanged, &_tileWidget,
                     [&independent](const QDateTime& dt, bool reset) { independent.onTimeChanged(dt, reset); });
    QObject::connect(timeLine, &TimeLine::dragMoved, &_tileWidget, [&independent] { independent.onDragMoved(); });
    QObject::connect(timeLine, &TimeLine::dragMovingStop, &_tileWidget,
                     [&independent] { independent.onDragStopped(); });
    return _macToolBar;
}

void TileBars::onMenuAboutToShow()
{
    if (_menu != nullptr)
        _tile.refreshMenu(_menu);
}

void TileBars::adjustPos()
{
    const int W = _tileWidget.width();
    const int H = _tileWidget.height();
    VideoWndPlayWidget* playWidget = _widgets.playWidget;
    QLabel* infoLabel = _widgets.infoLabel;
    TileDisplay& display = _parts.display;
    if (_tile.isPreviewTile()) {
        _widgets.titleBar->hide();
        playWidget->setGeometry(0, 0, W, H);
        infoLabel->setGeometry(0, 0, W, H);
        // Comes after setGeometry, as the display is given the widget's new size.
        display.resize(playWidget->size());
        return;
    }
    _widgets.titleBar->setGeometry(0, 0, W, kTitleHeight);
    const QRect area = TileLayout::pictureArea(W, H, _tile.pictureAspect());
    const int x = area.x();
    const int y = area.y();
    const int w = area.width();
    const int h = area.height();
    // The bar lies along the tile's foot at full width, and the picture gives up that much height.
    // A tile no taller than the bar goes without it, and a picture shorter than the bar gets
    // height 0, not a negative one.
    if (_tile.isIndependentPlay() && _macToolBar != nullptr && H > kToolBarHeight) {
        playWidget->setGeometry(x, y, w, std::max(0, h - kToolBarHeight));
        infoLabel->setGeometry(x, y, w, std::max(0, h - kToolBarHeight));
        _macToolBar->setGeometry(0, H - kToolBarHeight, W, kToolBarHeight);
        _macToolBar->show();
        display.resize(playWidget->size());
        return;
    }
    if (_macToolBar != nullptr)
        _macToolBar->hide();
    playWidget->setGeometry(x, y, std::max(0, w), std::max(0, h));
    infoLabel->setGeometry(x, y, std::max(0, w), std::max(0, h));
    display.resize(playWidget->size());
}
