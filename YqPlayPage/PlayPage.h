// The live view and playback page as it stands for now: it holds its place
// in the main window with a play view filling it, records what reaches it,
// and keeps its page record in step with the view it was asked to open and
// with its tab.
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

    // Tab 2 (playback) gives tab kind 1, any other tab kind 0.
    void init(YQ::TabType tab, YQ::StateType state, void* context) override;
    void setTab(YQ::TabType tab) override;
    // Notification 8 with a view node makes it the page's view and its name
    // the page's name.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;

private:
    void setTabKind(YQ::TabType tab);

    PlayView* _playView = nullptr;
};
