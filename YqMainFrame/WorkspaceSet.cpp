/*
 * Finds, makes and removes workspaces, which live either as tabs or as detached windows listed in
 * _detached. forTab and forPage choose the workspace for a request: the current one if it suits,
 * then another open one, and a new tab last. pageForCommand gives the page type to ask forPage
 * for. A detached window leaves the tab searches, so at, find and current do not see it. Its entry
 * must be removed through forget or takeDetached, because the list holds bare pointers.
 */
#include "WorkspaceSet.h"

#include <SkinMgr.h>
#include <YqLogic.h>

#include <QCoreApplication>

WorkspaceSet::WorkspaceSet(QWidget* window, TabWidget* tabs) : _window(window), _tabs(tabs)
{
}

int WorkspaceSet::add()
{
    auto* pannel = new PagePannel(_window);
    return _tabs->addTab(pannel, QCoreApplication::translate("MainWindow", "New Workspace"));
}

PagePannel* WorkspaceSet::at(int index) const
{
    // The cast gives null when there is no widget or it is not a PagePannel, so callers check the
    // result before use.
    return qobject_cast<PagePannel*>(_tabs->widget(index));
}

PagePannel* WorkspaceSet::current() const
{
    return at(_tabs->currentIndex());
}

// A negative playbackFlag matches either kind of tab; otherwise tabKind must equal it. The first
// match from the left wins.
PagePannel* WorkspaceSet::find(int pageType, int playbackFlag) const
{
    for (int i = 0; i < _tabs->count(); ++i) {
        PagePannel* pannel = at(i);
        if (pannel == nullptr)
            continue;
        const YQ::_PageData data = pannel->pageData();
        if (data.pageType == pageType && (playbackFlag < 0 || data.tabKind == playbackFlag))
            return pannel;
    }
    return nullptr;
}

PagePannel* WorkspaceSet::forPage(YQ::PageType type, YQ::TabType tab)
{
    PagePannel* pannel = current();
    const int currentType = pannel != nullptr ? pannel->pageData().pageType : -1;
    if (type == YQ::LivePlayPage) {
        // A live page serves both the live and the playback tab, so the current one is taken
        // whatever its tab is. Only the search among the other tabs compares the kind, 0 for live
        // and 1 for playback.
        if (currentType == YQ::EmptyPage || currentType == YQ::LivePlayPage)
            return pannel;
        const int playbackFlag = tab == YQ::RealPlayTab ? 0 : 1;
        if (PagePannel* live = find(YQ::LivePlayPage, playbackFlag))
            return live;
        if (PagePannel* empty = find(YQ::EmptyPage, -1))
            return empty;
        return at(add());
    }
    if (currentType == type)
        return pannel;
    if (PagePannel* same = find(type, -1))
        return same;
    return at(add());
}

PagePannel* WorkspaceSet::forTab(YQ::TabType tab)
{
    if (tab == YQ::RealPlayTab)
        return forPage(YQ::LivePlayPage, tab);
    if (tab == YQ::PlayBackTab) {
        PagePannel* pannel = current();
        const int type = pannel != nullptr ? pannel->pageData().pageType : -1;
        // A recorder playback page already in front also serves the playback tab; forPage would
        // pass it over, as it looks for live pages.
        if (type == YQ::LivePlayPage || type == YQ::RecorderPlaybackPage)
            return pannel;
        return forPage(YQ::LivePlayPage, tab);
    }
    if (tab == YQ::EMapTab)
        return forPage(YQ::EMapPage, tab);
    return current();
}

bool WorkspaceSet::pageForCommand(int command, YQ::PageType& page)
{
    switch (command) {
    case YQ::LayoutCommand:
        page = YQ::LivePlayPage;
        return true;
    case YQ::RecorderPlaybackCommand:
        page = YQ::RecorderPlaybackPage;
        return true;
    case YQ::ExportListCommand:
        page = YQ::ExportListPage;
        return true;
    case YQ::AlarmListCommand:
        page = YQ::AlarmListPage;
        return true;
    case YQ::OptionsCommand:
        page = YQ::OptionsPage;
        return true;
    case YQ::DeviceManagementCommand:
        page = YQ::DeviceManagementPage;
        return true;
    case YQ::StoreScheduleCommand:
        page = YQ::StoreSchedulePage;
        return true;
    case YQ::UserManagementCommand:
        page = YQ::UserManagementPage;
        return true;
    case YQ::MapViewCommand:
    case YQ::MapEditCommand:
        page = YQ::EMapPage;
        return true;
    // page is left unchanged here, so the caller may read it only after a true result.
    default:
        return false;
    }
}

bool WorkspaceSet::close(int index)
{
    PagePannel* pannel = at(index);
    if (pannel == nullptr)
        return false;
    // The page is torn down while still in its tab. Taking out a tab does not delete its widget,
    // hence the deleteLater.
    pannel->unInit(nullptr);
    _tabs->removeTab(index);
    pannel->deleteLater();
    return true;
}

void WorkspaceSet::unInitAll()
{
    // Tabs are only torn down and stay in place, so the indexes hold during the loop; detached
    // windows are closed as well.
    for (int i = 0; i < _tabs->count(); ++i) {
        if (PagePannel* pannel = at(i))
            pannel->unInit(nullptr);
    }
    // A page's tear-down may run the event loop, and a window destroyed
    // meanwhile leaves the list: walk a copy.
    const QList<PagePannel*> detached = takeDetached();
    for (PagePannel* pannel : detached) {
        pannel->unInit(nullptr);
        pannel->close();
    }
}

void WorkspaceSet::detach(PagePannel* pannel)
{
    // Losing its parent makes the widget a window of its own and hides it, so show is needed
    // below. It also stops inheriting the parent's style sheet, which is why one is set on it
    // directly.
    pannel->setParent(nullptr);
    pannel->setAttribute(Qt::WA_DeleteOnClose);
    pannel->setStyleSheet(g_strStyleSheet);
    pannel->setWindowTitle(pannel->pageData().name);
    pannel->show();
    _detached.append(pannel);
}

// Only the address is compared and the object is not touched, so this also works for a window
// already being destroyed.
void WorkspaceSet::forget(QObject* pannel)
{
    for (int i = 0; i < _detached.size(); ++i) {
        if (_detached.at(i) == pannel) {
            _detached.removeAt(i);
            return;
        }
    }
}

PagePannel* WorkspaceSet::detachedWindow(const QWidget* window) const
{
    for (PagePannel* pannel : _detached) {
        if (pannel == window)
            return pannel;
    }
    return nullptr;
}

// The list is empty once this returns, so a forget for one of the taken windows finds nothing to
// remove.
QList<PagePannel*> WorkspaceSet::takeDetached()
{
    const QList<PagePannel*> taken = _detached;
    _detached.clear();
    return taken;
}

// False means the workspace is not among the tabs, as when it is detached; its window title is not
// updated here.
bool WorkspaceSet::refresh(PagePannel* pannel)
{
    const int index = _tabs->indexOf(pannel);
    if (index < 0)
        return false;
    const YQ::_PageData data = pannel->pageData();
    _tabs->setTabText(index, data.name);
    if (data.carousel) {
        _tabs->setIconSize(QSize(18, 18));
        _tabs->setTabIcon(index, QIcon(yqSkinMgr()->getPixmap("ToolBar", "viewCarousel_pressed.png", QSize(), -1, -1)));
        _tabs->setTabToolTip(index, QCoreApplication::translate("MainWindow", "View Carouseling"));
    } else {
        // Tabs keep their icon and tool tip, so both are cleared once the carousel has stopped.
        _tabs->setTabIcon(index, QIcon());
        _tabs->setTabToolTip(index, QString());
    }
    if (!data.independentWindow)
        _tabs->showIndependentBtn(index, false);
    return true;
}
