/*
 * Draws an icon and one elided line of text per row, from the measures held in a Look. The look is
 * fixed at construction, so a derived delegate changes the sizes without painting anew. Painting
 * and the tool tip take the text's room from the same textRect, which starts from iconRect; a
 * change to either moves both, and the tip keeps appearing just where the text is cut.
 */
#include "TreeItemDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QToolTip>

TreeItemDelegate::TreeItemDelegate(QObject* parent) : TreeItemDelegate(Look{4, kIconSize, kRowHeight, false}, parent) {}

TreeItemDelegate::TreeItemDelegate(const Look& look, QObject* parent) : QStyledItemDelegate(parent), _look(look) {}

void TreeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // Fills in the index's text, icon and font; the option as passed in need not hold them.
    initStyleOption(&opt, index);
    const QPalette& palette = opt.palette;
    const bool selected = opt.state & QStyle::State_Selected;
    const bool enabled = opt.state & QStyle::State_Enabled;

    // Pen and font change below; the view uses one painter for many rows, so its state is put back
    // at the end.
    painter->save();
    if (selected)
        painter->fillRect(opt.rect, palette.brush(QPalette::Highlight));
    else if (opt.state & QStyle::State_MouseOver)
        painter->fillRect(opt.rect, palette.color(QPalette::Highlight).lighter(170));

    if (!opt.icon.isNull())
        opt.icon.paint(painter, iconRect(opt), Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    const QRect textRect = this->textRect(opt);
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

QRect TreeItemDelegate::iconRect(const QStyleOptionViewItem& opt) const
{
    const int size = _look.iconSize;
    // With a line under the row, its lowest pixel is kept free of icon and text.
    const QRect row = opt.rect.adjusted(_look.margin, 0, -_look.margin, _look.lineUnder ? -1 : 0);
    // The + 1 evens out the rounding of center(): a 24 high row has its centre at 11, so a 16 icon
    // starts at 11 - 8 + 1 = 4 and leaves 4 above and below.
    return QRect(row.left(), row.center().y() - size / 2 + 1, size, size);
}

QRect TreeItemDelegate::textRect(const QStyleOptionViewItem& opt) const
{
    QRect text = opt.rect.adjusted(_look.margin, 0, -_look.margin, _look.lineUnder ? -1 : 0);
    if (!opt.icon.isNull())
        text.setLeft(iconRect(opt).right() + 1 + _look.margin);
    return text;
}

// A name cut to the row's width shows whole in its tip; a tip of the
// model's own goes first.
bool TreeItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    if (event == nullptr || event->type() != QEvent::ToolTip || !index.isValid()
        || index.data(Qt::ToolTipRole).isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int room = textRect(opt).width();
    // Eliding that gives the text back unchanged means it fits, so no tip is needed.
    if (opt.text.isEmpty() || opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, room) == opt.text)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Passing the row's rectangle makes the tip vanish once the cursor leaves the row.
    QToolTip::showText(event->globalPos(), opt.text, view, opt.rect);
    return true;
}

QSize TreeItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is forced, whatever the font or icon; the width stays the base class's.
    size.setHeight(_look.rowHeight);
    return size;
}
