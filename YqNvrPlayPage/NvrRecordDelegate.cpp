/*
 * Paints the rows of the file list: column 0 goes to the stock delegate, the other columns become
 * a card filled from the record behind the index. The pictures are loaded once in the constructor,
 * while the colours are read at each paint from a hidden widget that the style sheet fills. A card
 * is built up from border and shadow to background and then text.
 */
#include "NvrRecordDelegate.h"

#include "NvrRecordDelegateColors.h"

#include <QdRecordElementParam.h>
#include <SkinMgr.h>
#include <YqLogic.h>

#include <QPainter>

namespace {

const char* const kSkinDir = "NvrPlayPage";
const char* const kTimeFormat = "yyyy/MM/dd HH:mm:ss";
const int kLineHeight = 20;
const int kIndent = 21;

QPixmap skinPicture(const char* file)
{
    return yqSkinMgr()->getPixmap(kSkinDir, file, QSize(), -1, -1);
}

} // namespace

NvrRecordDelegate::NvrRecordDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    _recordPixmap = skinPicture("record.png");
    _treeLinePixmap = skinPicture("tree-line.png");
    _startTimePixmap = skinPicture("record-starttime.png");
    _endTimePixmap = skinPicture("record-endtime.png");
    // Never shown, it only receives style sheet properties. A parent that is not a widget would
    // leave it without an owner.
    _colors = new NvrRecordDelegateColors(parent);
    _colors->setObjectName("nvrRecordDelegateColors");
    _colors->setGeometry(0, 0, 0, 0);
    _colors->hide();
}

NvrRecordDelegate::~NvrRecordDelegate() = default;

// A cell of 235 by 70 gives a card of 226 by 61: 4 pixels go to the margins and 5 to the shadow.
QRect NvrRecordDelegate::cardRect(const QRect& cell)
{
    return cell.adjusted(2, 2, -2, -2).adjusted(0, 0, -5, -5);
}

void NvrRecordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    paintCard(painter, option, index);
}

QSize NvrRecordDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

void NvrRecordDelegate::paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    // A hidden widget is polished only with its parent; the colours must be
    // there before the first card.
    _colors->ensurePolished();
    QRect r = cardRect(option.rect);
    painter->save();
    QPen pen(Qt::SolidLine);
    pen.setColor(_colors->itemBorderColor());
    painter->setPen(pen);
    painter->drawRect(r);
    // The border colour in a 4 pixel pen makes the shadow; both lines start 5 pixels in, which
    // sets it off from the card's corner.
    pen.setWidth(4);
    painter->setPen(pen);
    painter->drawLine(r.left() + 5, r.bottom() + 3, r.right() + 3, r.bottom() + 3);
    painter->drawLine(r.right() + 3, r.top() + 5, r.right() + 3, r.bottom() + 3);

    // drawRect outlines one pixel past the right and bottom edges, so only left and top move in to
    // keep the fill off the border.
    r.setLeft(r.left() + 1);
    r.setTop(r.top() + 1);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor background = selected ? _colors->itemSelectedBkColor() : _colors->itemBkColor();
    const QColor text = selected ? _colors->selectTextColor() : _colors->textColor();
    painter->fillRect(r, QBrush(background, Qt::SolidPattern));

    // The model must put a QdRecordElementParam pointer into its indexes. With null the card stays
    // empty, and this exit too must balance save().
    const auto* record = static_cast<const QdRecordElementParam*>(index.internalPointer());
    if (record == nullptr) {
        painter->restore();
        return;
    }
    painter->setPen(QPen(text));
    // One line each: a long name is cut at the card's edge, never wrapped.
    QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
    textOption.setWrapMode(QTextOption::NoWrap);
    const QDateTime start = record->startTime();
    const QDateTime stop = record->stopTime();

    QRect line(r.x(), r.y(), r.width(), kLineHeight);
    painter->drawPixmap(line.left(), line.top() + 4, _recordPixmap);
    painter->drawText(line.adjusted(kIndent, 0, 0, 0),
                      tr("%1  (%2 SEC)").arg(record->recordName()).arg(start.secsTo(stop)), textOption);

    const QPixmap* marks[2] = {&_startTimePixmap, &_endTimePixmap};
    const QDateTime times[2] = {start, stop};
    // Start time 20 pixels down, stop time 40. Moving only the left edge, twice by 21, puts the
    // text 42 pixels in and leaves its right end at the card's edge.
    for (int i = 0; i < 2; ++i) {
        line = QRect(r.x(), r.y() + kLineHeight * (i + 1), r.width(), kLineHeight);
        painter->drawPixmap(line.topLeft(), _treeLinePixmap);
        line.setLeft(line.left() + kIndent);
        painter->drawPixmap(line.topLeft(), *marks[i]);
        line.setLeft(line.left() + kIndent);
        painter->drawText(line, times[i].toString(kTimeFormat), textOption);
    }
    painter->restore();
}
