/*
 * Hosts a video tile inside a painted frame and ties its own lifetime to that tile. Clicks and
 * size changes are passed on to the tile, while edit notifications go to the shared item writer.
 * Deletion runs through the tile: its destroyed signal clears the pointer and schedules this
 * window's own deletion.
 */
#include "HotPlayWnd.h"

#include "CellItemWriter.h"
#include "VideoWnd.h"

#include <sharedata/CTreeNodeInfo.h>

#include <QPainter>
#include <QPen>

HotPlayWnd::HotPlayWnd(QWidget* parent) : QWidget(parent)
{
    _videoWnd = new VideoWnd(true, this);
    // Covers a tile that goes away by itself as well as one removed through safeDelete.
    connect(_videoWnd, &QObject::destroyed, this, &HotPlayWnd::onVideoWndDestroyed);
}

HotPlayWnd::~HotPlayWnd()
{
    // A tile deleted with this window as its parent must not call back into
    // a window already half destroyed.
    if (_videoWnd != nullptr)
        disconnect(_videoWnd, nullptr, this, nullptr);
}

void HotPlayWnd::setTab(YQ::TabType tab)
{
    _tab = tab;
}

void HotPlayWnd::setState(YQ::StateType state)
{
    _state = state;
}

// The arguments are not stored: the state that permits item writes is taken from setState.
void HotPlayWnd::init(YQ::TabType, YQ::StateType, void*)
{
}

void HotPlayWnd::unInit(void*)
{
}

void HotPlayWnd::setClicked(bool clicked)
{
    IChild::setClicked(clicked);
    if (_videoWnd != nullptr)
        _videoWnd->setClicked(clicked);
}

void HotPlayWnd::setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode)
{
    IChild::setNode(initNode, viewItemNode);
}

void HotPlayWnd::setPos(int x, int y, int w, int h)
{
    setGeometry(x, y, w, h);
}

void HotPlayWnd::setShow(bool show)
{
    setVisible(show);
}

void HotPlayWnd::safeDelete()
{
    // Hidden and shrunk first, so nothing of the window stays visible while the tile's deletion is
    // pending.
    hide();
    setGeometry(0, 0, 0, 0);
    // The tile's destruction deletes this window.
    if (_videoWnd != nullptr)
        _videoWnd->safeDelete();
    else
        deleteLater();
}

int HotPlayWnd::type()
{
    return QD_HOTSPOT_VIEW_ITEM;
}

void HotPlayWnd::updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason)
{
    // The null text makes the writer set only the kind and leave the item's text alone.
    CellItemWriter::write(viewItemNode, _viewItemNode, _state == YQ::SettingState, reason, QD_HOTSPOT_VIEW_ITEM, nullptr);
}

void HotPlayWnd::adjustPos()
{
    // Leaves two pixels on each side for the frame: a 100 x 80 window holds a 96 x 76 tile at (2,
    // 2).
    if (_videoWnd != nullptr)
        _videoWnd->setGeometry(2, 2, width() - 4, height() - 4);
}

// Opens a painter on the widget itself, so it has to run inside paintEvent. A two-pixel pen
// centred on coordinate 1 covers pixels 0 and 1, exactly the margin adjustPos leaves free.
void HotPlayWnd::drawBorder()
{
    QPainter painter(this);
    painter.save();
    QPen pen(borderColor(), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    const int w = width();
    const int h = height();
    painter.drawLine(0, 1, w, 1);
    painter.drawLine(w - 1, 0, w - 1, h);
    painter.drawLine(w, h - 1, 0, h - 1);
    painter.drawLine(1, h, 1, 0);
    painter.restore();
}

void HotPlayWnd::onVideoWndDestroyed(QObject*)
{
    // Cleared at once because this window lives on until the event loop deletes it, and calls
    // arriving before then test the pointer.
    _videoWnd = nullptr;
    deleteLater();
}

void HotPlayWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    adjustPos();
}

void HotPlayWnd::paintEvent(QPaintEvent*)
{
    drawBorder();
}
