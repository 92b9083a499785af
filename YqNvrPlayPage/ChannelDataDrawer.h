// One window row of the recorder time line: the play window's header, its
// recorded pieces of the shown range, its play position and short ticks.
#pragma once

#include "TickMarksDrawer.h"

#include <qd/QdEnums.h>

#include <QColor>
#include <QRect>
#include <QString>

#include <vector>

class RecordMgr;

class ChannelDataDrawer : public TickMarksDrawer
{
public:
    ChannelDataDrawer();
    ~ChannelDataDrawer() override;

    void draw(NvrTimeline* timeline, QPainter* painter) override;

    // One piece from x1 to x2, in the colour of its type and mode.
    void drawRecordData(int x1, int x2, __enumQdRecordType type, __enumQdRecordMode mode, QPainter* painter);

    // The x of second t on a row whose range starts at second left; 64-bit,
    // so a time far from the range cannot wrap into view.
    static long long secondToX(long long t, long long left, int pixelPrecision);

    // One piece as it is filled into a row.
    struct Piece {
        QRect rect;
        QColor colour;
    };
    // The rectangle and colour of a piece from x1 to x2 in the row; false
    // for a type that is not drawn.
    static bool pieceRect(int x1, int x2, __enumQdRecordType type, __enumQdRecordMode mode, const QRect& row,
                          Piece& piece);
    // The channel's pieces within the seconds [left, right], clipped to
    // them, as rectangles of the row. Only this walk holds the manager's
    // lock; the filling comes after.
    static std::vector<Piece> piecesOf(RecordMgr* records, const QString& guid, long long left, long long right,
                                       int pixelPrecision, const QRect& row);

private:
    void drawPieces(NvrTimeline* timeline, const char* channelGuid, QPainter* painter);
    void drawPlayPosition(NvrTimeline* timeline, int position, QPainter* painter);
    void drawHeader(NvrTimeline* timeline, int wndIndex, QPainter* painter);
};
