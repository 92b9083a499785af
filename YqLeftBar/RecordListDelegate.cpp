/*
 * Draws, measures and explains the rows of a recording list, telling them apart by the index's
 * internal pointer. A row with a pointer is a recording and gets a thumbnail beside three lines of
 * text. A row without one is known by its display text alone: two marker strings turn into a
 * translated line, while other rows get zero size and no text. Painting and sizing both rest on
 * recordOf and markerText, so the two must go on agreeing about the kind of a row.
 */
#include "RecordListDelegate.h"

#include <QdRecordElementParam.h>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int kMargin = 4;

// The pointer is cast unchecked, so the delegate fits only models whose internal pointers are
// records or null.
const QdRecordElementParam* recordOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<const QdRecordElementParam*>(index.internalPointer()) : nullptr;
}

} // namespace

RecordListDelegate::RecordListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

bool RecordListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    const QdRecordElementParam* record = recordOf(index);
    // Marker, head and tail rows fall to the base class, as do events other than tool tips.
    if (event == nullptr || event->type() != QEvent::ToolTip || record == nullptr)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The tip gives both ends with their dates; the row itself has the date of the start only,
    // which matters for a recording that runs past midnight.
    const QString tip = record->recordName() + QLatin1Char('\n')
                      + record->startTime().toString("yyyy/MM/dd HH:mm:ss") + QStringLiteral(" - ")
                      + record->stopTime().toString("yyyy/MM/dd HH:mm:ss");
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

QString RecordListDelegate::markerText(const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text == QLatin1String("__rec_list_finding__"))
        return tr("Searching recordings...");
    if (text == QLatin1String("__rec_list_empty__"))
        return tr("No record found");
    return QString();
}

QSize RecordListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (recordOf(index) != nullptr)
        return QSize(option.rect.width(), kRowHeight);
    // A marker row is one text line plus a margin above and below: a font 16 high gives 16 + 8 =
    // 24.
    if (!markerText(index).isEmpty())
        return QSize(option.rect.width(), option.fontMetrics.height() + 2 * kMargin);
    return QSize(0, 0);
}

void RecordListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    const QdRecordElementParam* record = recordOf(index);
    painter->save();
    if (record == nullptr) {
        painter->setPen(palette.color(QPalette::Disabled, QPalette::Text));
        // Head and tail rows come here too, but their marker text is empty, so nothing is drawn.
        painter->drawText(option.rect.adjusted(kMargin, 0, -kMargin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(markerText(index), Qt::ElideRight,
                                                        option.rect.width() - 2 * kMargin));
        painter->restore();
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    if (selected)
        painter->fillRect(option.rect, palette.brush(QPalette::Highlight));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, palette.color(QPalette::Highlight).lighter(170));

    // Centred in height: in a 58 high row the thumbnail starts (58 - 45) / 2 = 6 below the top.
    const QRect thumb(option.rect.left() + kMargin, option.rect.top() + (option.rect.height() - kThumbHeight) / 2,
                      kThumbWidth, kThumbHeight);
    // Asks the thumbnail loader for the picture while it is not loaded.
    const QImage picture = record->previewImage();
    if (picture.isNull())
        painter->fillRect(thumb, palette.color(QPalette::Dark));
    else
        painter->drawImage(thumb, picture.scaled(thumb.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    // In a row 200 wide from x = 0 the thumbnail covers 4 to 83, so the text starts at 88 and is
    // 199 - 83 - 8 = 108 wide, ending one margin before the row's edge.
    const QRect text(thumb.right() + 1 + kMargin, option.rect.top() + kMargin,
                     option.rect.right() - thumb.right() - 2 * kMargin, option.rect.height() - 2 * kMargin);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString name = record->recordName();
    const QString times = record->startTime().toString("HH:mm:ss") + QStringLiteral(" - ")
                        + record->stopTime().toString("HH:mm:ss");
    const QString day = record->startTime().toString("yyyy/MM/dd");
    const QFontMetrics& metrics = option.fontMetrics;
    // A 58 high row leaves 50 for text, so each line gets 16 and 2 stay unused at the bottom.
    const int line = text.height() / 3;
    const QString lines[] = {name, times, day};
    for (int i = 0; i < 3; ++i) {
        const QRect row(text.left(), text.top() + i * line, text.width(), line);
        painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(lines[i], Qt::ElideRight, row.width()));
    }
    painter->restore();
}
