/*
 * Draws a list row entirely by hand, without the base class's paint, and fixes its height.
 * Painting goes in layers over a copy of the option filled from the model: background, icon, text,
 * then a line along the bottom edge.
 */
#include "ListItemDelegate.h"

#include <QIcon>
#include <QPainter>

ListItemDelegate::ListItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QPalette& palette = opt.palette;
    const bool selected = opt.state & QStyle::State_Selected;
    const bool enabled = opt.state & QStyle::State_Enabled;

    painter->save();
    if (selected)
        painter->fillRect(opt.rect, palette.brush(QPalette::Highlight));
    else if (opt.state & QStyle::State_MouseOver)
        painter->fillRect(opt.rect, palette.color(QPalette::Highlight).lighter(170));

    constexpr int margin = 6;
    // The bottom pixel row is kept for the line, so a 28-pixel row centres its contents in 27.
    QRect textRect = opt.rect.adjusted(margin, 0, -margin, -1);
    if (!opt.icon.isNull()) {
        const QRect iconRect(textRect.left(), textRect.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        opt.icon.paint(painter, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
        // QRect::right() is left + width - 1, hence the 1: in a row starting at x 0 the icon
        // covers 6 to 25 and the text starts at 32.
        textRect.setLeft(iconRect.right() + 1 + margin);
    }
    painter->setPen(palette.color(enabled ? QPalette::Normal : QPalette::Disabled,
                                  selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    const QString text = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);

    painter->setPen(palette.color(QPalette::Mid));
    painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    painter->restore();
}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width stays the base class's.
    size.setHeight(kRowHeight);
    return size;
}
