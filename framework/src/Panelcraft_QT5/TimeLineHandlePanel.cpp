#include "TimeLineHandlePanel.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {
// Space around the texts of the panel.
const int kPanelPadding = 3;
}  // namespace

void TimeLineHandlePanel::paint(QPainter& painter, const Handle& handle, const QDateTime& start,
                                const QDateTime& end, const QSize& area, const Colours& colours)
{
    painter.save();
    painter.setPen(colours.text);
    QFont font("Arial", 10, QFont::Light, false);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    const QRect g = handle.geometry;
    // The handle's own time, above it, kept inside the widget.
    const QString handleText = handle.time.toString("HH:mm:ss.zzz");
    const int timeWidth = metrics.horizontalAdvance(handleText) + 2 * kPanelPadding;
    QRect timeRect(g.x() - timeWidth / 2, g.y() - lineHeight - 1, timeWidth, lineHeight);
    timeRect.moveTop(qMax(0, timeRect.y()));
    timeRect.moveLeft(qBound(0, timeRect.x(), qMax(0, area.width() - timeWidth)));
    painter.fillRect(timeRect, colours.background);
    painter.drawText(timeRect, Qt::AlignCenter, handleText);

    const qint64 span = start.secsTo(end);
    const QString spanText = QString("%1%2:%3:%4")
                                 .arg(span < 0 ? "-" : "")
                                 .arg(qAbs(span) / 3600)
                                 .arg((qAbs(span) % 3600) / 60, 2, 10, QChar('0'))
                                 .arg(qAbs(span) % 60, 2, 10, QChar('0'));
    const QString captions[3] = {QCoreApplication::translate("TimeLine", "Start"),
                                 QCoreApplication::translate("TimeLine", "End"),
                                 QCoreApplication::translate("TimeLine", "Span")};
    const QString values[3] = {start.time().toString("HH:mm:ss"), end.time().toString("HH:mm:ss"), spanText};
    int panelWidth = 150;
    for (int line = 0; line < 3; ++line)
        panelWidth = qMax(panelWidth, metrics.horizontalAdvance(captions[line]) +
                                          metrics.horizontalAdvance(values[line]) + 4 * kPanelPadding + 10);
    // One text line each, apart, and the whole panel inside the widget:
    // beside the handle, moved up when it would pass the bottom edge.
    const int panelHeight = 3 * lineHeight + 2 * kPanelPadding;
    int panelX = handle.left ? g.x() - 15 - panelWidth : g.x() + g.width() + 15;
    panelX = qBound(0, panelX, qMax(0, area.width() - panelWidth));
    const int panelY = qBound(0, g.y() - 5, qMax(0, area.height() - panelHeight));
    const QRect panel(panelX, panelY, panelWidth, panelHeight);
    painter.fillRect(panel, colours.panel);
    for (int line = 0; line < 3; ++line) {
        const QRect row(panel.x() + kPanelPadding, panel.y() + kPanelPadding + line * lineHeight,
                        panel.width() - 2 * kPanelPadding, lineHeight);
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, captions[line]);
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, values[line]);
    }
    painter.restore();
}
