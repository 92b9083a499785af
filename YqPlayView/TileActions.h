// The action dispatch of a video tile: each action its context menu and
// compact tool bar report, and each notification a page sends the tile,
// routed through a table to the tile's calls. Holds only the tile's
// TileActionTarget. GUI thread only.
#pragma once

#include "TileActionTarget.h"
#include "YqPlayViewGlobal.h"

#include <QCoreApplication>

class QDateTime;

class YQPLAYVIEW_EXPORT TileActions
{
    // The tile's texts, under the tile's name in the translations.
    Q_DECLARE_TR_FUNCTIONS(VideoWnd)

public:
    explicit TileActions(TileActionTarget& tile) : _tile(tile) {}

    // A VideoWndActionType; an unknown one does nothing.
    void run(int actionType);
    void notify(const YQ::_NOTIFY_PARAM* notification);
    // A page's scale command: 0 fits, 1 stretches, 2 to 4 zoom 1x to 3x.
    void displayScale(int value);

private:
    void toolBarCommand(const YQ::_TOOLBAR_COMMAND& command);
    void localRecord();
    void timeNotify(int type, const QDateTime* time);
    QPoint centre() const;

    TileActionTarget& _tile;
};
