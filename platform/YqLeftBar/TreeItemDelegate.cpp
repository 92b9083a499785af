/*
 * Paints tree rows from a Look taken at construction, which sets the margin, icon size, row height
 * and whether a line is drawn underneath. Both paint and sizeHint read that Look, so the icon size
 * and the row height have to suit each other.
 */
#include "TreeItemDelegate.h"

#include <QIcon>
#include <QPainter>

// The values are matched to Look's fields by position, so they must follow its declaration order.
TreeItemDelegate::TreeItemDelegate(QObject* parent) : TreeItemDelegate(Look{4, kIconSize, kRowHeight, false}, parent) {}

TreeItemDelegate::TreeItemDelegate(const Look& look, QObject* parent) : QStyledItemDelegate(parent), _look(look) {}

void TreeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QPalette& palette = opt.palette;
    const bool selected = opt.state & QStyle::State_Selected;
    const bool enabled = opt.state & QStyle::State_Enabled;

    // Pen and font changes are undone by restore, as the view goes on using this painter for other
    // rows.
    painter->save();
    if (selected)
        painter->fillRect(opt.rect, palette.brush(QPalette::Highlight));
    else if (opt.state & QStyle::State_MouseOver)
        painter->fillRect(opt.rect, palette.color(QPalette::Highlight).lighter(170));

    const int margin = _look.margin;
    QRect textRect = opt.rect.adjusted(margin, 0, -margin, _look.lineUnder ? -1 : 0);
    if (!opt.icon.isNull()) {
        const int size = _look.iconSize;
        // QRect::center() rounds down, hence the 1: in a 24-pixel row without a line, a 16-pixel
        // icon starts at 11 - 8 + 1 = 4, leaving 4 pixels above and below.
        const QRect iconRect(textRect.left(), textRect.center().y() - size / 2 + 1, size, size);
        opt.icon.paint(painter, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
        textRect.setLeft(iconRect.right() + 1 + margin);
    }
    painter->setPen(palette.color(enabled ? QPalette::Normal : QPalette::Disabled,
                                  selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    const QString text = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);

    if (_look.lineUnder) {
        painter->setPen(palette.color(QPalette::Mid));
        painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    }
    painter->restore();
}

QSize TreeItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(_look.rowHeight);
    return size;
}
