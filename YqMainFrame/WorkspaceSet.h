// The client's workspaces: the main window's tabs, each a PagePannel that
// holds one page, and the workspaces detached into windows of their own.
// New workspaces are made here, and a page type finds the workspace that
// should show it. The tab widget and its workspaces belong to the main
// window; a detached workspace deletes itself when closed and is forgotten
// when it goes. GUI thread only.
#pragma once

#include "PagePannel.h"

#include <TabWidget.h>
#include <yq/YqTypes.h>

#include <QList>

class QObject;
class QWidget;

class WorkspaceSet
{
public:
    // window: the parent of new workspaces; tabs: the window's tab widget.
    WorkspaceSet(QWidget* window, TabWidget* tabs);

    // A new empty workspace as the last tab; its index.
    int add();
    PagePannel* at(int index) const;
    PagePannel* current() const;
    // The first tab showing pageType, with the live or playback tab kind
    // playbackFlag unless it is negative.
    PagePannel* find(int pageType, int playbackFlag) const;
    // The workspace that should show a page of that type, made if needed,
    // not made current. tab: the window's live, playback or map tab.
    PagePannel* forPage(YQ::PageType type, YQ::TabType tab);
    // The workspace that should come to the front when the window changes
    // to that tab.
    PagePannel* forTab(YQ::TabType tab);
    // The page a tool-bar command shows; false for a command that shows
    // none or is handled elsewhere.
    static bool pageForCommand(int command, YQ::PageType& page);

    // Each workspace in turn: the tabs as they stand as it goes, then the
    // detached windows as they were when it started.
    template <typename Visit>
    void forEach(Visit visit) const;

    // Tears the tab's workspace down and removes it; false when the index
    // holds none.
    bool close(int index);
    // Tears every workspace down and closes the detached windows.
    void unInitAll();

    // Makes the tab's workspace a window of its own.
    void detach(PagePannel* pannel);
    void forget(QObject* pannel);
    const QList<PagePannel*>& detached() const { return _detached; }
    // The detached workspace that is the window, or null.
    PagePannel* detachedWindow(const QWidget* window) const;
    // Empties the list of detached windows and hands over what was in it.
    QList<PagePannel*> takeDetached();

    // Shows the workspace's page on its tab: name, carousel mark, and no
    // detach button for a page that cannot go into a window; false when it
    // is no tab.
    bool refresh(PagePannel* pannel);

private:
    QWidget* _window;
    TabWidget* _tabs;
    QList<PagePannel*> _detached;
};

template <typename Visit>
void WorkspaceSet::forEach(Visit visit) const
{
    for (int i = 0; i < _tabs->count(); ++i) {
        if (PagePannel* pannel = at(i))
            visit(pannel);
    }
    const QList<PagePannel*> detached = _detached;
    for (PagePannel* pannel : detached)
        visit(pannel);
}
