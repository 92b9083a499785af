/*
 * Draws a check box over the first section and keeps its state in the header itself. A press flips
 * the state and tells listeners through checkBoxClicked, while setChecked just repaints, so a
 * listener can set the box without causing a signal loop.
 */
#include "CheckBoxHeaderView.h"

#include "CheckBoxPictures.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kBoxSize = 16;
constexpr int kBoxLeft = 2;

} // namespace

CheckBoxHeaderView::CheckBoxHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent),
      _checkedPixmap(CheckBoxPictures::checked()),
      _uncheckedPixmap(CheckBoxPictures::unchecked())
{
}

void CheckBoxHeaderView::setChecked(bool checked)
{
    if (checked == _checked)
        return;
    _checked = checked;
    viewport()->update();
}

void CheckBoxHeaderView::mousePressEvent(QMouseEvent* event)
{
    const int x = static_cast<int>(std::lround(event->localPos().x()));
    if (x >= kBoxEdge) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    // Flipped before the signal, so slots that ask isChecked see the new state.
    _checked = !_checked;
    emit checkBoxClicked(_checked);
    viewport()->update();
    event->ignore();
}

void CheckBoxHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != 0)
        return;
    // Centred vertically: in a section 24 high the box starts 4 below the top. Left 2 plus size 16
    // ends at 18, the edge mousePressEvent tests.
    const QRect box(rect.left() + kBoxLeft, rect.top() + (rect.height() - kBoxSize) / 2, kBoxSize, kBoxSize);
    painter->drawPixmap(box, _checked ? _checkedPixmap : _uncheckedPixmap);
}
