// One workspace: the widget of one tab of the main window, or a window of its
// own once detached. It starts empty, makes its page on the first
// notification that names one, and from then on fills itself with that one
// page and passes notifications, server events and the menu request on.
#pragma once

#include "YqMainFrameGlobal.h"

#include <IClientUiElement.h>
#include <yq/YqRecords.h>

#include <QWidget>

class PageWidget;

class YQMAINFRAME_EXPORT PagePannel : public QWidget, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit PagePannel(QWidget* parent = nullptr);
    ~PagePannel() override;

    void setTab(YQ::TabType tab) override;
    void unInit(void* context) override;
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex) override;
    QMenu* menu() override;

    // The page's record, or the empty workspace's.
    YQ::_PageData pageData() const;
    PageWidget* page() const { return _page; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onViewDeleting(const YQ::_NOTIFY_PARAM* notification);
    void makePage(const YQ::_NOTIFY_PARAM* notification);
    void forwardTab(int tab);
    void placePage();

    PageWidget* _page = nullptr;
};
