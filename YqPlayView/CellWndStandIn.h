// What the web page, picture, carousel and hot-spot windows share while they
// stand in for the full windows: a label naming what the cell shows, the
// cell window life cycle, and the view item written back in view editing
// (kind and item text). They play nothing.
#pragma once

#include "IChild.h"
#include "YqPlayViewGlobal.h"

#include <QLabel>

class YQPLAYVIEW_EXPORT CellWndStandIn : public QLabel, public IChild
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    CellWndStandIn(int kind, QWidget* parent);
    ~CellWndStandIn() override;

    void setTab(YQ::TabType tab) override;
    void setState(YQ::StateType state) override;
    void init(YQ::TabType tab, YQ::StateType state, void* pParam) override;
    void unInit(void* pParam) override;
    void setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode) override;

    void setPos(int x, int y, int w, int h) override;
    void setShow(bool show) override;
    void safeDelete() override;
    int type() override;
    void updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason) override;

    // The web address or picture path taken from the init node.
    QString itemText() const { return _itemText; }

private:
    int _kind;
    QString _itemText;
};
