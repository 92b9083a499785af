/*
 * Turns mouse input on a block into signals and lets the receiver decide its place. During a drag
 * mouseMoveEvent emits moveLabel with the wished left edge, and the receiver must answer before
 * the emit returns, through setSnappedLeft and setTips, because the tooltip and the move that
 * follow use those values.
 */
#include "CLabel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

const int kScaleMargin = 20;

} // namespace

CLabel::CLabel(QWidget* parent) : QLabel(parent)
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("periodMenu"));
    m_deleteAction = new QAction(tr("Delete"), this);
    connect(m_deleteAction, &QAction::triggered, this, &CLabel::sendDel);
    setCursor(Qt::PointingHandCursor);
}

CLabel::~CLabel() = default;

void CLabel::setTips(const QString& start, const QString& end)
{
    m_start = start;
    m_end = end;
    setToolTip(start + QStringLiteral(" -> ") + end);
}

void CLabel::sendDel()
{
    emit delSelf();
}

void CLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(255, 0, 255, 100));
}

void CLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::LeftButton)
        m_pressPos = event->pos();
}

void CLabel::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::LeftButton)
        return;
    // Mouse positions are relative to the block: at x 100, pressed at 10 and now at 25, the wished
    // edge is 115.
    int left = x() + event->pos().x() - m_pressPos.x();
    if (left < kScaleMargin)
        left = kScaleMargin;
    const int scaleWidth = parentWidget() != nullptr ? parentWidget()->width() : 0;
    // On a scale 500 wide, a block 60 wide stops at 420.
    if (left + kScaleMargin + width() > scaleWidth)
        left = scaleWidth - kScaleMargin - width();
    emit moveLabel(left);
    QToolTip::showText(event->globalPos(), m_start + QStringLiteral(" -> ") + m_end, this);
    move(m_snappedLeft, y());
}

void CLabel::mouseReleaseEvent(QMouseEvent*)
{
    emit onRect();
}

void CLabel::contextMenuEvent(QContextMenuEvent* event)
{
    // clear() deletes only actions the menu owns; this one belongs to the label and can be added
    // again.
    m_menu->clear();
    m_menu->addAction(m_deleteAction);
    m_menu->exec(event->globalPos());
    event->accept();
}
