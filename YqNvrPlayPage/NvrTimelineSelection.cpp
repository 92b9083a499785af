/*
 * Keeps an export range as two handles that each hold both a time and a position. precision is
 * milliseconds per pixel and links the two: place works out positions from times after the view
 * changes, while a drag shifts both by the same step. The drag methods only report when a border
 * is reached, leaving the scrolling to the caller. The paint methods read the handles and change
 * nothing.
 */
#include "NvrTimelineSelection.h"

#include "NvrTimeline.h"

#include <TimeSelectHandle.h>

#include <QCoreApplication>
#include <QPainter>

#include <limits>

namespace {

const int kHandleWidth = 5;

// A handle x from 64-bit arithmetic, kept where setGeometry can take it.
int clampedX(long long x)
{
    // Half the int range leaves room to add a handle's width to x without overflow.
    const long long limit = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(qBound(-limit, x, limit));
}

} // namespace

NvrTimelineSelection::NvrTimelineSelection(QWidget* timeline)
{
    _left = new TimeSelectHandle(1, timeline);
    _right = new TimeSelectHandle(0, timeline);
    _left->setObjectName("leftSelectHandle");
    _right->setObjectName("rightSelectHandle");
}

void NvrTimelineSelection::start(const QRect& groove, const QDateTime& leftEdge, int precision)
{
    _left->setGeometry(groove.x(), groove.y(), kHandleWidth, groove.height());
    _left->setDateTime(leftEdge);
    _left->show();
    _right->setGeometry(210, groove.y(), kHandleWidth, groove.height());
    // The time that lies 120 columns after the left edge: at 60000 ms per pixel that is two hours.
    // The cast makes the product 64-bit, so a coarse precision cannot overflow an int.
    _right->setDateTime(leftEdge.addMSecs(static_cast<qint64>(precision) * 120));
    _right->show();
}

void NvrTimelineSelection::hide()
{
    _left->hide();
    _right->hide();
}

void NvrTimelineSelection::place(const QDateTime& leftEdge, int precision)
{
    for (TimeSelectHandle* handle : {_left, _right}) {
        // A handle one hour after the left edge, at 60000 ms per pixel, lands 60 columns right of
        // kDataLeft. precision must not be zero.
        const long long x = NvrTimeline::kDataLeft + leftEdge.msecsTo(handle->dateTime()) / precision;
        const QRect g = handle->geometry();
        handle->setGeometry(clampedX(x), g.y(), g.width(), g.height());
        // Tests the unclamped x. This also shows a handle that hide() has hidden, so place belongs
        // to a time when a range is being marked.
        handle->setVisible(x >= NvrTimeline::kDataLeft);
    }
}

void NvrTimelineSelection::move(TimeSelectHandle* handle, int dx, int dy, int precision)
{
    handle->move(handle->x() + dx, handle->y() + dy);
    // The time moves by the same step as the pixels: 10 to the right at 1000 ms per pixel adds 10
    // seconds, and a negative dx goes back.
    handle->setDateTime(handle->dateTime().addMSecs(static_cast<qint64>(precision) * dx));
}

NvrTimelineSelection::Drag NvrTimelineSelection::dragLeft(int dx, int dy, int precision)
{
    const int x = _left->left();
    // The border is tested first and the handle stays put, so the caller can scroll instead.
    if (x + dx <= NvrTimeline::kDataLeft)
        return Drag::ScrollEarlier;
    // The ends may meet but not cross: with the right end at 300, a step from 290 by 10 moves and
    // one by 11 is held.
    if (_right->right() < x + dx)
        return Drag::Held;
    move(_left, dx, dy, precision);
    return Drag::Moved;
}

NvrTimelineSelection::Drag NvrTimelineSelection::dragRight(int dx, int dy, int precision, int width)
{
    const int e = _right->right();
    if (e + dx >= width - 32)
        return Drag::ScrollLater;
    if (e + dx < _left->left())
        return Drag::Held;
    move(_right, dx, dy, precision);
    return Drag::Moved;
}

void NvrTimelineSelection::paintMask(const QRect& rect, QPainter& painter, const QColor& shade) const
{
    const int leftWidth = _left->left() - rect.left();
    if (leftWidth > 0)
        painter.fillRect(QRect(rect.left(), rect.top(), leftWidth, rect.height()), shade);
    // When the range ends left of rect, this starts the shade at rect's own left border rather
    // than outside it.
    const int c = qMax(rect.left(), _right->right() - 1);
    const int rightWidth = rect.right() - c;
    if (rightWidth > 0)
        painter.fillRect(QRect(c, rect.top(), rightWidth, rect.height()), shade);
}

void NvrTimelineSelection::paintDragging(QPainter& painter, const Colours& colours) const
{
    for (TimeSelectHandle* handle : {_left, _right}) {
        // Skipping comes before save, so each save has its restore.
        if (!handle->isVisible() || !handle->isMousePressed())
            continue;
        painter.save();
        painter.setPen(colours.text);
        painter.setFont(QFont("Arial", 10, 25));
        const QRect g = handle->geometry();
        const QTime own = handle->dateTime().time();
        painter.drawText(QRect(g.x() - 45, g.y() - 17, 90, 14), QStringLiteral("%1:%2:%3.%4")
                                                                     .arg(own.hour())
                                                                     .arg(own.minute())
                                                                     .arg(own.second())
                                                                     .arg(own.msec()));
        // The panel lies outside the range, 15 pixels from the handle: for one at x 400 and 5 wide
        // it starts at 235 on the left or 420 on the right.
        const int panelX = handle == _left ? g.x() - 165 : g.x() + g.width() + 15;
        const QRect panel(panelX, g.y() + (g.height() - 42) / 2, 150, 42);
        painter.fillRect(panel, colours.panel);

        const QDateTime& start = _left->dateTime();
        const QDateTime& end = _right->dateTime();
        const qint64 span = start.secsTo(end);
        auto hms = [](qint64 h, qint64 m, qint64 s) { return QStringLiteral("%1:%2:%3").arg(h).arg(m).arg(s); };
        const QString captions[3] = {QCoreApplication::translate("NvrTimeline", "Start"),
                                     QCoreApplication::translate("NvrTimeline", "End"),
                                     QCoreApplication::translate("NvrTimeline", "Span")};
        const QString values[3] = {hms(start.time().hour(), start.time().minute(), start.time().second()),
                                   hms(end.time().hour(), end.time().minute(), end.time().second()),
                                   hms(span / 3600, (span % 3600) / 60, span % 60)};
        for (int line = 0; line < 3; ++line) {
            const QRect row(panel.x() + 3, panel.y() + 12 * line, panel.width() - 6, 12);
            painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, captions[line]);
            painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, values[line]);
        }
        painter.restore();
    }
}
