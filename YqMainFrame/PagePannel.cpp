/*
 * Holds at most one page and stands between it and the main window. setNotify is the main entry:
 * it treats a view's deletion apart, has makePage build a page while there is none, then passes
 * the notification on, with tab changes going through forwardTab. Each method copes with _page
 * being null, which is the state before the first page and again after the shown view was deleted.
 * The page gets its size from placePage and its tear-down through unInit.
 */
#include "PagePannel.h"

#include "PageFactory.h"

#include <PageWidget.h>
#include <PlayPage.h>
#include <PlayView.h>
#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>

#include "MainWindow.h"

namespace {

// The GUID texts of two view nodes, compared within their field.
bool sameView(CTreeNodeInfo* a, CTreeNodeInfo* b)
{
    // A null node or a node without a view record matches nothing, not even another such node.
    if (a == nullptr || b == nullptr)
        return false;
    const QD_VIEW_RECORD* left = a->GetViewInfo();
    const QD_VIEW_RECORD* right = b->GetViewInfo();
    if (left == nullptr || right == nullptr)
        return false;
    return qd::readText(left->guid) == qd::readText(right->guid);
}

} // namespace

PagePannel::PagePannel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("pagePannel");
}

PagePannel::~PagePannel()
{
    // The page is a child widget, deleted only later by the QWidget destructor, so it still exists
    // here. After a close this is a repeated call, so a page's unInit must bear running twice.
    unInit(nullptr);
}

YQ::_PageData PagePannel::pageData() const
{
    if (_page != nullptr)
        return _page->pageData();
    YQ::_PageData empty;
    empty.pageType = YQ::EmptyPage;
    empty.name = tr("New Workspace");
    return empty;
}

void PagePannel::setTab(YQ::TabType tab)
{
    IClientUiElement::setTab(tab);
}

void PagePannel::unInit(void*)
{
    if (_page != nullptr)
        _page->unInit(nullptr);
}

QMenu* PagePannel::menu()
{
    return _page == nullptr ? nullptr : _page->menu();
}

void PagePannel::setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex)
{
    // Server events are meant for live view pages; an empty workspace or another kind of page
    // drops them.
    if (_page == nullptr || _page->pageData().pageType != YQ::LivePlayPage)
        return;
    _page->setEvent(event, eventNum, channelIndex);
}

void PagePannel::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    if (notification->type == YQ::NotifyViewDeleting) {
        onViewDeleting(notification);
        return;
    }
    // The notification that makes the page is also handed to it below, once init has run.
    if (_page == nullptr)
        makePage(notification);
    if (_page == nullptr)
        return;
    if (notification->type == YQ::NotifyTabType) {
        const auto* tab = static_cast<const int*>(notification->data);
        if (tab != nullptr)
            forwardTab(*tab);
        return;
    }
    _page->setNotify(notification);
}

void PagePannel::onViewDeleting(const YQ::_NOTIFY_PARAM* notification)
{
    if (_page == nullptr)
        return;
    const int type = _page->pageData().pageType;
    if (type == YQ::ViewSetupPage) {
        _page->setNotify(notification);
        return;
    }
    if (type != YQ::LivePlayPage)
        return;
    auto* deleted = static_cast<CTreeNodeInfo*>(const_cast<void*>(notification->data));
    if (!sameView(_page->pageData().viewNode, deleted))
        return;
    // _page is cleared before the tear-down, so a resize or a notification arriving during it
    // finds an empty workspace. deleteLater keeps the object until control is back in the event
    // loop.
    PageWidget* page = _page;
    _page = nullptr;
    page->unInit(nullptr);
    page->hide();
    page->deleteLater();
}

void PagePannel::makePage(const YQ::_NOTIFY_PARAM* notification)
{
    YQ::StateType initState = YQ::NormalState;
    PageWidget* page = PageFactory::create(notification, this, &initState);
    if (page == nullptr)
        return;
    _page = page;
    const YQ::TabType tab = g_mainwindow != nullptr ? g_mainwindow->tab() : YQ::RealPlayTab;
    _page->init(tab, initState, nullptr);
    if (notification->type == YQ::NotifyToolBarCommand) {
        // command cannot be null here: the factory makes no page for a tool-bar command without
        // data, and makePage has then already returned.
        const auto* command = static_cast<const YQ::_TOOLBAR_COMMAND*>(notification->data);
        auto* playPage = qobject_cast<PlayPage*>(_page);
        if (command->command == YQ::LayoutCommand && playPage != nullptr && playPage->playView() != nullptr)
            playPage->playView()->setLayoutType(static_cast<__enumQdViewLayoutType>(command->layoutType),
                                                 QD_ASPECT_4_3);
    }
    _page->installEventFilter(this);
    placePage();
}

// Only a live view page changes between the live and the playback tab.
void PagePannel::forwardTab(int tab)
{
    if (_page->pageData().pageType != YQ::LivePlayPage)
        return;
    if (tab != YQ::RealPlayTab && tab != YQ::PlayBackTab)
        return;
    if (tab == _page->tab())
        return;
    _page->preSetTab();
    _page->setTab(static_cast<YQ::TabType>(tab));
}

void PagePannel::placePage()
{
    if (_page == nullptr)
        return;
    // No layout manages the page, so it is sized by hand, once when made and again on each resize.
    _page->setGeometry(0, 0, width(), height());
    _page->show();
}

void PagePannel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePage();
}

void PagePannel::closeEvent(QCloseEvent* event)
{
    unInit(nullptr);
    QWidget::closeEvent(event);
}

bool PagePannel::eventFilter(QObject* watched, QEvent* event)
{
    // The menu pops up only while the workspace has no parent, as after a detach. The release
    // still goes on to the page, since the base class filter does not consume it.
    if (watched == _page && event->type() == QEvent::MouseButtonRelease && parentWidget() == nullptr) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QMenu* pageMenu = mouse->button() == Qt::RightButton ? _page->menu() : nullptr;
        if (pageMenu != nullptr)
            pageMenu->popup(QCursor::pos());
    }
    return QWidget::eventFilter(watched, event);
}
