/*
 * Paints a list cell in layers: first the background for its selection state, then an icon or
 * check box in column 0, then the text. paint is the plain form with the row's icon, and
 * paintDeviceCell is the form for derived delegates, which pass in the check state. Both take
 * their content from the index's data roles and share the draw helpers.
 */
#include "XDelegate.h"

#include "CheckBoxPictures.h"

#include <QIcon>
#include <QPainter>

namespace {

const QColor kSelectedBackground(51, 153, 255);
const QColor kBackground(51, 51, 51);
const QColor kSelectedText(0, 0, 0);
const QColor kText(255, 255, 255);
constexpr int kIconSize = 18;
constexpr int kTextInset = 10;

bool isSelected(const QStyleOptionViewItem& option)
{
    return option.state.testFlag(QStyle::State_Selected);
}

} // namespace

// The two box pictures are fetched once and kept, so painting a cell only has to choose between
// them.
XDelegate::XDelegate(QObject* parent)
    : QStyledItemDelegate(parent), _checked(CheckBoxPictures::checked()), _unchecked(CheckBoxPictures::unchecked())
{
}

QSize XDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The width is handed back as given; only the height is set, which keeps the rows equally
    // high.
    return QSize(option.rect.width(), kRowHeight);
}

void XDelegate::drawBk(QPainter* painter, const QRect& rect, bool selected) const
{
    painter->fillRect(rect, QBrush(selected ? kSelectedBackground : kBackground));
}

void XDelegate::drawIcon(QPainter* painter, const QRect& rect, const QIcon& icon) const
{
    if (icon.isNull())
        return;
    // In a row 35 high the icon starts (35 - 18) / 2 = 8 pixels below the top.
    const QPixmap pixmap = icon.pixmap(QSize(kIconSize, kIconSize), QIcon::Normal, QIcon::Off);
    painter->drawPixmap(QRect(5, rect.top() + (rect.height() - kIconSize) / 2, kIconSize, kIconSize), pixmap);
}

void XDelegate::drawText(QPainter* painter, const QRect& rect, const QString& text, bool selected) const
{
    if (text.isEmpty())
        return;
    // The pen is changed below, and restore puts it back for whatever is painted next with this
    // painter.
    painter->save();
    painter->setPen(selected ? kSelectedText : kText);
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    const QRect area(rect.left() + kTextInset, rect.top(), rect.width() - 2 * kTextInset, rect.height());
    painter->drawText(area, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter->restore();
}

void XDelegate::drawCheckBoxIcon(QPainter* painter, const QRect& rect, bool checked) const
{
    // Integer division centres the box: in an area 20 wide and 35 high it starts 2 pixels in and 9
    // down.
    const QRect box(rect.left() + (rect.width() - kCheckBoxSize) / 2, rect.top() + (rect.height() - kCheckBoxSize) / 2,
                    kCheckBoxSize, kCheckBoxSize);
    painter->drawPixmap(box, checked ? _checked : _unchecked);
}

void XDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    drawBk(painter, option.rect, isSelected(option));
    // A decoration that holds no QIcon converts to a null icon, which drawIcon skips.
    if (index.column() == 0)
        drawIcon(painter, option.rect, index.data(Qt::DecorationRole).value<QIcon>());
    drawText(painter, option.rect, index.data(Qt::DisplayRole).toString(), isSelected(option));
}

void XDelegate::paintDeviceCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                bool checked) const
{
    const bool selected = isSelected(option);
    drawBk(painter, option.rect, selected);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (index.column() != 0) {
        drawText(painter, option.rect, text, selected);
        return;
    }
    const QRect& cell = option.rect;
    // The cell is split in two, so the text is centred in what remains right of the box's 20
    // pixels and cannot run under it.
    drawCheckBoxIcon(painter, QRect(cell.left(), cell.top(), kCheckBoxArea, cell.height()), checked);
    drawText(painter, QRect(cell.left() + kCheckBoxArea, cell.top(), cell.width() - kCheckBoxArea, cell.height()),
             text, selected);
}
