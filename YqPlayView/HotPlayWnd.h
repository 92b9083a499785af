// The cell window of a hot spot (view-item kind 6): an idle video tile inset
// two pixels inside an orange frame. The tile is never given a channel; in
// view editing the window only marks its view item as a hot spot. The window
// lives as long as its tile.
#pragma once

#include "IChild.h"
#include "YqPlayViewGlobal.h"

#include <QColor>
#include <QWidget>

class VideoWnd;

class YQPLAYVIEW_EXPORT HotPlayWnd : public QWidget, public IChild
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit HotPlayWnd(QWidget* parent = nullptr);
    ~HotPlayWnd() override;

    void setTab(YQ::TabType tab) override;
    void setState(YQ::StateType state) override;
    void init(YQ::TabType tab, YQ::StateType state, void* pParam) override;
    void unInit(void* pParam) override;
    void setClicked(bool clicked) override;
    void setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode) override;
    void setPos(int x, int y, int w, int h) override;
    void setShow(bool show) override;
    void safeDelete() override;
    int type() override;
    void updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason) override;

    void adjustPos();
    void drawBorder();
    QColor borderColor() const { return QColor(255, 165, 0); }
    VideoWnd* videoWnd() const { return _videoWnd; }

private slots:
    void onVideoWndDestroyed(QObject* object);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    VideoWnd* _videoWnd = nullptr;
};
