/*
 * Stacks a play view over a time-line bar and passes tab, state and notifications to both, so the
 * two stay in step. A new tab or state is stored in the base page first, because the bar's
 * visibility is worked out from the stored values, and only then handed to the view and the bar.
 * An export request is the one notification handled here: the bar supplies the time span, the view
 * supplies the channels, and the export dialog takes both. Server events and the menu concern the
 * view alone.
 */
#include "PlayPage.h"

#include "PageTimeLineBar.h"

#include <ExportVideoDialog.h>

#include <ClientParams.h>
#include <ExportModel.h>
#include <LayoutTable.h>
#include <PageCallObserver.h>
#include <PlayView.h>
#include <TimeLine.h>
#include <YqLogic.h>

#include <qd/QdBase.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QDateTime>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

const int kTimeLineBarHeight = 110;

} // namespace

PlayPage::PlayPage(QWidget* parent) : PageWidget(parent)
{
    create();
}

PlayPage::~PlayPage() = default;

void PlayPage::create()
{
    // Both are children of the page and die with it.
    _playView = new PlayView(this);
    _timeLineBar = new PageTimeLineBar(this);
    // With the bar's height fixed, the view takes all the remaining height, and the whole page
    // while the bar is hidden.
    _timeLineBar->setFixedHeight(kTimeLineBarHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_playView);
    layout->addWidget(_timeLineBar);
}

YQ::_PageData PlayPage::pageData() const
{
    YQ::_PageData data;
    data.pageType = YQ::LivePlayPage;
    data.name = pageText();
    // The tab is read from the view rather than from the page's own copy. Live gives 0 and
    // playback 1; any other tab leaves tabKind untouched.
    if (_playView->tab() == YQ::RealPlayTab)
        data.tabKind = 0;
    else if (_playView->tab() == YQ::PlayBackTab)
        data.tabKind = 1;
    data.layoutType = _playView->layoutType();
    data.viewNode = _playView->viewNode();
    data.carousel = _playView->isViewCarouseling();
    data.independentWindow = true;
    return data;
}

QString PlayPage::pageText() const
{
    CTreeNodeInfo* node = _playView->viewNode();
    const auto layout = static_cast<__enumQdViewLayoutType>(_playView->layoutType());
    // A saved view shown in another layout than its own (a layout chosen
    // on the tool bar) is named after the layout it shows.
    if (node != nullptr && node->GetTreeNodeType() == TreeNodeType_View && node->GetViewInfo() != nullptr
        && node->GetViewInfo()->layoutType == layout)
        return QString::fromStdString(qd::readText(node->GetViewInfo()->name));
    // Also reached without a node, with a node that is not a view, and with a view node that
    // carries no view info.
    return tr("View") + getLayoutName(layout);
}

void PlayPage::preSetTab()
{
    trace("preSetTab", 0, 0);
    _playView->preSetTab();
    _timeLineBar->preSetTab();
}

void PlayPage::setTab(YQ::TabType tab)
{
    trace("setTab", 0, tab);
    PageWidget::setTab(tab);
    updateTimeLineBarVisiblity();
    _playView->setTab(tab);
    _timeLineBar->setTab(tab);
}

void PlayPage::setState(YQ::StateType state)
{
    trace("setState", 0, state);
    PageWidget::setState(state);
    updateTimeLineBarVisiblity();
    _playView->setState(state);
    _timeLineBar->setState(state);
}

// Tab and state are both stored before visibility is decided, so it is worked out once from the
// final pair. The context argument is ignored.
void PlayPage::init(YQ::TabType tab, YQ::StateType state, void*)
{
    trace("init", tab, state);
    PageWidget::setTab(tab);
    PageWidget::setState(state);
    updateTimeLineBarVisiblity();
    _playView->init(tab, state, _playView);
    _timeLineBar->init(tab, state, _playView);
}

void PlayPage::unInit(void* context)
{
    trace("unInit", 0, 0);
    // The bar was initialised with the view as its context, so it is taken down first, while the
    // view is still initialised.
    _timeLineBar->unInit(context);
    _playView->unInit(context);
}

void PlayPage::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    int command = 0;
    // What data points to depends on the notification type, so it is cast only after the type
    // check. The command serves the trace alone.
    if (notification->type == YQ::NotifyToolBarCommand && notification->data != nullptr)
        command = static_cast<const YQ::_TOOLBAR_COMMAND*>(notification->data)->command;
    trace("setNotify", notification->type, command);
    if (notification->type == YQ::NotifyExport) {
        // For an export, data is the widget handed to the hint, and neither the view nor the bar
        // sees the notification.
        exportSelection(static_cast<QWidget*>(const_cast<void*>(notification->data)));
        return;
    }
    _playView->setNotify(notification);
    _timeLineBar->setNotify(notification);
}

void PlayPage::setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex)
{
    // A null event is traced as type 0 and still passed on.
    trace("setEvent", event != nullptr ? event->type : 0, channelIndex);
    _playView->setEvent(event, eventNum, channelIndex);
}

QMenu* PlayPage::menu()
{
    return _playView != nullptr ? _playView->menu() : nullptr;
}

void PlayPage::updateTimeLineBarVisiblity()
{
    _timeLineBar->setVisible(_state != YQ::SettingState && _tab == YQ::PlayBackTab);
}

bool PlayPage::createExportTasks()
{
    TimeLine* timeLine = _timeLineBar->timeLine();
    if (!timeLine->isSelectMode())
        return false;
    // The dialog's result is returned as it is, so a false from it brings up the hint in
    // exportSelection just as a missing selection mode does.
    return ExportVideoDialog::exportSelection(this, _playView->getSelectedChannelGUIDs(),
                                              timeLine->timeLineLeftHandleTime(),
                                              timeLine->timeLineRightHandleTime());
}

void PlayPage::exportSelection(QWidget* anchor)
{
    if (createExportTasks())
        return;
    QWhatsThis::showText(QPoint(0, 0),
                         tr("Select the cameras you want to export in the view, and select an effective time in "
                            "TimeLine,then you can export."),
                         anchor);
}

void PlayPage::trace(const char* what, int type, int value) const
{
    PageCallObserver::report(YQ::LivePlayPage, what, type, value);
}
