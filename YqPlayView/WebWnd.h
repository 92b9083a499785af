// The cell window of a web page (view-item kind 2): a web view that asks for
// its address when a page node is dropped, keeps clicked links inside
// itself, lets the cell see mouse, key and drag input, and writes its address
// into the view item in view editing. The engine renders in-process: plugins
// stay off and no script object is published to pages.
#pragma once

#include "IChild.h"
#include "YqPlayViewGlobal.h"

#include <QWebView>

class YQPLAYVIEW_EXPORT WebWnd : public QWebView, public IChild
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit WebWnd(QWidget* parent = nullptr);
    ~WebWnd() override;

    void setTab(YQ::TabType tab) override;
    void setState(YQ::StateType state) override;
    void init(YQ::TabType tab, YQ::StateType state, void* pParam) override;
    void unInit(void* pParam) override;
    void setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode) override;
    QWidget* createPropertyWidget() override;
    void setPos(int x, int y, int w, int h) override;
    void setShow(bool show) override;
    void safeDelete() override;
    int type() override;
    void updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason) override;

    // Loaded as typed or stored: the address is kept unnormalised.
    void showWeb(const QString& address);
    // The dialog's address for a page node, the stored address for a web
    // view item, else empty.
    QString getWebAddress(CTreeNodeInfo* node);
    QString webAddress() const { return _webAddress; }

public slots:
    void loadUrl(const QUrl& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString _webAddress;
};
