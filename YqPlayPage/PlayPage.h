// The live view and playback page as it stands for now: it holds its place
// in the main window with a play view filling it, hands the view its life
// cycle, tab, state, notifications and server events, records what reaches
// it, and keeps its page record in step with the view it was asked to open
// and with its tab.
#pragma once

#include "YqPlayPageGlobal.h"

#include <StandInPage.h>

class PlayView;

class YQPLAYPAGE_EXPORT PlayPage : public StandInPage
{
    Q_OBJECT

public:
    explicit PlayPage(QWidget* parent = nullptr);
    ~PlayPage() override;

    // The page's view, a child filling the page.
    PlayView* playView() const;

    // Tab 2 (playback) gives tab kind 1, any other tab kind 0. The view is
    // initialised with itself as its context.
    void init(YQ::TabType tab, YQ::StateType state, void* context) override;
    void unInit(void* context) override;
    void preSetTab() override;
    void setTab(YQ::TabType tab) override;
    void setState(YQ::StateType state) override;
    // Notification 8 with a view node makes it the page's view and its name
    // the page's name; every notification then goes to the view.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex) override;
    // The view's menu (its selected cell's) when the page was given none.
    QMenu* menu() override;

private:
    void setTabKind(YQ::TabType tab);
    void rememberView(const YQ::_NOTIFY_PARAM* notification);

    PlayView* _playView = nullptr;
};
