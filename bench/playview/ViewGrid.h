// What the live-view benchmarks open tiles with: the event loop run as the
// program's main loop runs it, the live view's grid in a top-level window
// at the screen's corner, and a saved view's cell showing a channel.
#pragma once

#include <qd/QdEnums.h>

#include <chrono>
#include <functional>
#include <memory>

class CTreeNodeInfo;
class PlayView;
class QWidget;
class VideoWnd;
namespace YQ {
struct _NOTIFY_PARAM;
}

// Runs the event loop until done holds or the time is up; done is checked
// every millisecond.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
void runFor(std::chrono::milliseconds time);

// The property panel takes ownership of what it is handed; nothing else
// of the notifications matters here.
int dropNotification(const YQ::_NOTIFY_PARAM* n, void*);

class Grid {
public:
    Grid(int width, int height, __enumQdViewLayoutType layout);
    ~Grid();
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    void close();
    VideoWnd* tile(int cell) const;
    // The native window a tile draws its pictures into, or 0.
    static unsigned long surfaceOf(VideoWnd* tile);

    PlayView* view = nullptr;

private:
    std::unique_ptr<QWidget> m_parent;
};

// A saved view's cell showing a channel's main stream.
class ViewItemNode {
public:
    explicit ViewItemNode(CTreeNodeInfo* channel);
    ~ViewItemNode();
    ViewItemNode(const ViewItemNode&) = delete;
    ViewItemNode& operator=(const ViewItemNode&) = delete;
    CTreeNodeInfo* node() const { return m_node; }

private:
    CTreeNodeInfo* m_node = nullptr;
};
