#include "PlayPage.h"

#include <PlayView.h>

#include <sharedata/CTreeNodeInfo.h>

#include <QVBoxLayout>

PlayPage::PlayPage(QWidget* parent) : StandInPage(YQ::_PageData(), parent)
{
    YQ::_PageData data;
    data.pageType = YQ::LivePlayPage;
    data.name = tr("Live View");
    data.tabKind = 0;
    data.independentWindow = true;
    setPageData(data);

    // Owned by the page as its child.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _playView = new PlayView(this);
    layout->addWidget(_playView);
}

PlayPage::~PlayPage() = default;

PlayView* PlayPage::playView() const
{
    return _playView;
}

void PlayPage::init(YQ::TabType tab, YQ::StateType state, void* context)
{
    StandInPage::init(tab, state, context);
    setTabKind(tab);
    _playView->init(tab, state, _playView);
}

void PlayPage::unInit(void* context)
{
    StandInPage::unInit(context);
    _playView->unInit(context);
}

void PlayPage::preSetTab()
{
    StandInPage::preSetTab();
    _playView->preSetTab();
}

void PlayPage::setTab(YQ::TabType tab)
{
    StandInPage::setTab(tab);
    setTabKind(tab);
    _playView->setTab(tab);
}

void PlayPage::setState(YQ::StateType state)
{
    StandInPage::setState(state);
    _playView->setState(state);
}

void PlayPage::setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex)
{
    StandInPage::setEvent(event, eventNum, channelIndex);
    _playView->setEvent(event, eventNum, channelIndex);
}

QMenu* PlayPage::menu()
{
    if (QMenu* own = StandInPage::menu())
        return own;
    return _playView->menu();
}

void PlayPage::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    StandInPage::setNotify(notification);
    rememberView(notification);
    _playView->setNotify(notification);
}

void PlayPage::rememberView(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr || notification->type != YQ::NotifyOpenView || notification->data == nullptr)
        return;
    // The tree hands nodes around as mutable pointers; the page keeps one.
    auto* node = const_cast<CTreeNodeInfo*>(static_cast<const CTreeNodeInfo*>(notification->data));
    if (node->GetTreeNodeType() != TreeNodeType_View || node->GetViewInfo() == nullptr)
        return;
    YQ::_PageData data = pageData();
    data.viewNode = node;
    data.name = QString::fromStdString(qd::readText(node->GetViewInfo()->name));
    setPageData(data);
}

void PlayPage::setTabKind(YQ::TabType tab)
{
    YQ::_PageData data = pageData();
    data.tabKind = tab == YQ::PlayBackTab ? 1 : 0;
    setPageData(data);
}
