/*
 * Polls a condition while Qt's event loop runs, and uses that to let a live view's window come on
 * screen before its tiles are used. A Grid owns the top-level window and the view lives as its
 * child; a ViewItemNode owns the tree node that a cell is given.
 */
#include "ViewGrid.h"

#include <LayoutItem.h>
#include <PlayView.h>
#include <VideoWnd.h>
#include <VideoWndPlayWidget.h>

#include <qd/QdBase.h>
#include <qd/QdRecords.h>
#include <sharedata/CTreeNodeInfo.h>
#include <yq/YqTypes.h>

#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <string>

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    const auto until = Clock::now() + timeout;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || Clock::now() >= until)
            loop.quit();
    });
    check.start();
    loop.exec();
    // Asked again because the loop also ends at the deadline; done must therefore bear repeated
    // calls.
    return done();
}

void runFor(std::chrono::milliseconds time)
{
    runUntil([] { return false; }, time);
}

int dropNotification(const YQ::_NOTIFY_PARAM* n, void*)
{
    if (n != nullptr && n->type == YQ::NotifyPropertyPanel)
        delete static_cast<QWidget*>(const_cast<void*>(n->data));
    return 0;
}

Grid::Grid(int width, int height, __enumQdViewLayoutType layout)
{
    m_parent = std::make_unique<QWidget>();
    m_parent->setGeometry(0, 0, width, height);
    view = new PlayView(m_parent.get());
    view->setGeometry(0, 0, width, height);
    m_parent->show();
    view->init(YQ::RealPlayTab, YQ::NormalState, view);
    view->setLayoutType(layout, QD_ASPECT_16_9);
    runUntil([this] { return m_parent->windowHandle() != nullptr && m_parent->windowHandle()->isExposed(); }, 5s);
    runFor(100ms);
}

Grid::~Grid()
{
    close();
}

void Grid::close()
{
    if (!m_parent)
        return;
    // The view is a child of m_parent and is deleted with it, so unInit has to come first. A later
    // call, such as the destructor's after an explicit close(), finds m_parent empty and returns
    // above.
    view->unInit(view);
    m_parent.reset();
    view = nullptr;
}

VideoWnd* Grid::tile(int cell) const
{
    // Null when the cell's child is not a VideoWnd. Not to be called after close(), which clears
    // view.
    return dynamic_cast<VideoWnd*>(view->item(cell)->child());
}

unsigned long Grid::surfaceOf(VideoWnd* tile)
{
    auto* surface = tile->findChild<VideoWndPlayWidget*>();
    return surface != nullptr ? static_cast<unsigned long>(surface->winId()) : 0;
}

ViewItemNode::ViewItemNode(CTreeNodeInfo* channel)
{
    QD_VIEW_ITEM_RECORD item;
    qd::zeroFill(item);
    // Derived from the channel's guid, so items of different channels differ while two items of
    // one channel share a guid.
    qd::writeText(item.guid, std::string("bench-item-") + channel->GetGuid());
    item.itemKind = QD_CAMERA_VIEW_ITEM;
    qd::writeText(item.channelGuid, channel->GetGuid());
    item.streamType = QD_STREAM_MAIN;
    m_node = CTreeNodeInfo::CreateNode(TreeNodeType_ViewItem, &item, 1);
}

ViewItemNode::~ViewItemNode()
{
    CTreeNodeInfo::ReleaseTreeNode(m_node);
}
