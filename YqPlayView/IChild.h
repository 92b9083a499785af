// What a layout cell needs of the window it hosts (video tile, web page,
// picture, carousel, hot spot), on top of the page life cycle. Hosts never
// delete a window directly: they forget it and call safeDelete.
#pragma once

#include "YqPlayViewGlobal.h"

#include <IClientUiElement.h>

class CTreeNodeInfo;
class QWidget;

namespace YQ {
struct _VIDEO_WND_INFO;
}

class YQPLAYVIEW_EXPORT IChild : public IClientUiElement
{
public:
    IChild();
    ~IChild() override;

    bool isClicked() const { return _clicked; }
    CTreeNodeInfo* initNode() const { return _initNode; }
    CTreeNodeInfo* viewItemNode() const { return _viewItemNode; }
    double scale() const { return _scale; }

    virtual void setClicked(bool clicked);
    virtual void setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode);
    // Outside view editing no drop is taken unless the window says so.
    virtual bool canDrop(CTreeNodeInfo* node);
    virtual bool canDragMove();
    virtual bool createNewWhenStateChanged(YQ::StateType state);
    virtual bool createNewWhenTabChanged(YQ::TabType tab);
    // The receiver of notification 22 owns the widget.
    virtual QWidget* createPropertyWidget();
    // Null for every window but the video tile.
    virtual YQ::_VIDEO_WND_INFO* info();
    virtual void setScale(double scale);
    virtual void setMax(bool max);
    // The cell's export check box lies over the window's top right corner:
    // a window with a title row keeps that many pixels of it free.
    virtual void setTitleRightRoom(int pixels);

    virtual void setPos(int x, int y, int w, int h) = 0;
    virtual void setShow(bool show) = 0;
    virtual void safeDelete() = 0;
    virtual int type() = 0;
    virtual void updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason) = 0;

protected:
    bool _clicked = false;
    CTreeNodeInfo* _initNode = nullptr;
    CTreeNodeInfo* _viewItemNode = nullptr;
    double _scale = 1.0;
    bool _max = false;
};
