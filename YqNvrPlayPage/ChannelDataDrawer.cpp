/*
 * Paints one row of a recorder time line for one play window: the groove, the recorded pieces, the
 * play marker and the header, then the base class's ticks on top. draw() picks the window from the
 * scroll position and the row's index, and its helpers share the row rectangle _rect. Seconds
 * become x positions in secondToX(), and pieceRect() alone decides the colour and height of a
 * piece. Records are read under the manager's lock in piecesOf() and filled in after it is
 * released.
 */
#include "ChannelDataDrawer.h"

#include "NvrTimeline.h"

#include <PlayView.h>
#include <VideoWndInfo.h>

#include <RecordMgr.h>

#include <QCoreApplication>
#include <QPainter>

#include <cstring>

namespace {

// The label rectangle in drawHeader() starts at 20 and is 70 wide, so it ends exactly at this
// width; change them together.
const int kHeaderWidth = 90;
const int kGuidWidth = 48;

} // namespace

ChannelDataDrawer::ChannelDataDrawer()
{
    _drawTickText = false;
}

ChannelDataDrawer::~ChannelDataDrawer() = default;

// pixelPrecision is the number of milliseconds one pixel stands for and must not be zero. With
// 60000, a time 150 seconds after left gives 150000 / 60000 = 2, the fraction dropped, so x is
// kDataLeft + 2.
long long ChannelDataDrawer::secondToX(long long t, long long left, int pixelPrecision)
{
    return (t - left) * 1000 / pixelPrecision + NvrTimeline::kDataLeft;
}

void ChannelDataDrawer::draw(NvrTimeline* timeline, QPainter* painter)
{
    // With firstRowIndex() 4 and _rowIndex 3 the window index is 5, which drawHeader() labels as
    // number 6.
    const int wndIndex = timeline->firstRowIndex() + _rowIndex - 2;
    PlayView* view = timeline->playView();
    YQ::_VIDEO_WND_INFO* info = view != nullptr ? view->getVideoWndInfo(wndIndex) : nullptr;

    painter->save();
    painter->setClipRect(_rect);
    painter->fillRect(_rect, timeline->dataGrooveBkColor());
    if (info != nullptr && info->channelGuid != nullptr)
        drawPieces(timeline, info->channelGuid, painter);
    if (info != nullptr && info->playing)
        drawPlayPosition(timeline, info->playTime, painter);
    // Comes after the pieces and the marker, so it covers whatever of them reaches into its area.
    drawHeader(timeline, wndIndex, painter);
    painter->restore();
    // restore() has already dropped the clip, pen and font set above, so the base class gets the
    // painter as it was handed in.
    TickMarksDrawer::draw(timeline, painter);
}

void ChannelDataDrawer::drawPieces(NvrTimeline* timeline, const char* channelGuid, QPainter* painter)
{
    RecordMgr* records = timeline->recordMgr();
    if (records == nullptr)
        return;
    // Reading stops at the terminator or after 48 bytes, so a guid that fills all 48 without a
    // terminator is not read past.
    const QString guid = QString::fromUtf8(channelGuid, static_cast<int>(strnlen(channelGuid, kGuidWidth)));
    for (const Piece& piece : piecesOf(records, guid, timeline->leftDateTime(), timeline->rightDateTime(),
                                       timeline->pixelPrecision(), _rect))
        painter->fillRect(piece.rect, piece.colour);
}

std::vector<ChannelDataDrawer::Piece> ChannelDataDrawer::piecesOf(RecordMgr* records, const QString& guid,
                                                                 long long left, long long right,
                                                                 int pixelPrecision, const QRect& row)
{
    std::vector<Piece> pieces;
    records->lock();
    const auto& map = records->recordMap();
    auto it = map.find(guid);
    if (it != map.end()) {
        for (const QdRecordElementParam& record : it->second) {
            // Clamping cuts a record to the shown range and collapses one wholly outside it. For a
            // range of 1000 to 2000, a record from 500 to 1200 becomes 1000 to 1200, while 100 to
            // 900 becomes 1000 to 1000 and is skipped below. left must not be above right.
            const long long s = qBound(left, static_cast<long long>(record.data.StartTime), right);
            const long long e = qBound(left, static_cast<long long>(record.data.StopTime), right);
            if (s >= e)
                continue;
            Piece piece;
            if (pieceRect(static_cast<int>(secondToX(s, left, pixelPrecision)),
                          static_cast<int>(secondToX(e, left, pixelPrecision)), record.data.RecordType,
                          record.data.RecordMode, row, piece))
                pieces.push_back(piece);
        }
    }
    records->unlock();
    return pieces;
}

void ChannelDataDrawer::drawPlayPosition(NvrTimeline* timeline, int position, QPainter* painter)
{
    const long long left = timeline->leftDateTime();
    const long long right = timeline->rightDateTime();
    if (position < left || position > right)
        return;
    const long long x = secondToX(position, left, timeline->pixelPrecision());
    // The marker is 12 pixels wide, so starting 6 to the left centres it on x.
    painter->drawPixmap(QRect(static_cast<int>(x) - 6, _rect.top() + 2, 12, 20), timeline->playingPositionPixmap());
}

void ChannelDataDrawer::drawHeader(NvrTimeline* timeline, int wndIndex, QPainter* painter)
{
    painter->fillRect(QRect(0, _rect.top(), kHeaderWidth, 24), timeline->headerBkColor());
    if (wndIndex == timeline->selectedWndIndex())
        painter->drawPixmap(QRect(0, _rect.top() + 4, 16, 16), timeline->selectFlagPixmap());
    painter->setPen(timeline->headerTextColor());
    painter->setFont(QFont("Arial", 15));
    painter->drawText(QRect(20, _rect.top(), 70, _rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      QCoreApplication::translate("QObject", "WND") + QString::number(wndIndex + 1));
}

// Takes the x positions as they are: nothing is clamped to the shown range and no clip is set
// here.
void ChannelDataDrawer::drawRecordData(int x1, int x2, __enumQdRecordType type, __enumQdRecordMode mode,
                                       QPainter* painter)
{
    Piece piece;
    if (pieceRect(x1, x2, type, mode, _rect, piece))
        painter->fillRect(piece.rect, piece.colour);
}

bool ChannelDataDrawer::pieceRect(int x1, int x2, __enumQdRecordType type, __enumQdRecordMode mode, const QRect& row,
                                  Piece& piece)
{
    const int h = row.height();
    // Black remains for a type 1 piece whose mode is neither normal nor alarm.
    piece.colour = QColor(Qt::black);
    if (type == QD_RECORD_TYPE_1) {
        if (mode == QD_RECORD_MODE_NORMAL)
            piece.colour = QColor(255, 160, 152);
        else if (mode == QD_RECORD_MODE_ALARM)
            piece.colour = QColor(255, 0, 0);
        piece.rect = QRect(x1, row.top(), x2 - x1, h);
    } else if (type == QD_RECORD_TYPE_2 || type == QD_RECORD_TYPE_5) {
        piece.colour = type == QD_RECORD_TYPE_2 ? QColor(0, 240, 0) : QColor(0, 128, 0);
        // These types take the lower half of the row, type 1 its full height. In a row 24 high the
        // piece starts 12 down and, after the cut below, is 9 high.
        piece.rect = QRect(x1, row.top() + h / 2, x2 - x1, h / 2);
    } else {
        // piece.rect has not been set at this point, so a caller may use the piece only when the
        // result is true.
        return false;
    }
    // The base line and the short ticks stay visible under the piece.
    piece.rect.setBottom(piece.rect.bottom() - 3);
    return true;
}
