/*
 * Wires the left bar, the play view and the time-line bar together and works on one record
 * manager, which is looked up through the play view. Cell channels and the selected channel arrive
 * as notifications, go into that manager first and are then passed on to the three parts. Searches
 * start from new cell channels in the playback tab or from the left bar's button, and results come
 * back through the manager's signal, connected in init and disconnected in unInit. An export is
 * handled here in time-select mode and left to the parts otherwise.
 */
#include "YqNvrPlayPage.h"

#include "NvrLeftBar.h"
#include "NvrTimeline.h"
#include "NvrTimelineBar.h"

#include <PlayView.h>

#include <ExportVideoDialog.h>

#include <PlayController.h>
#include <RecordMgr.h>
#include <YqLogic.h>

#include <QSplitter>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <vector>

YqNvrPlayPage::YqNvrPlayPage(QWidget* parent) : PageWidget(parent)
{
    // The left bar and the view are created without a parent. The splitter and the right-hand
    // layout adopt them below, so they are deleted with the page's child widgets.
    _leftBar = new NvrLeftBar;
    connect(_leftBar, &NvrLeftBar::refleshRecordBtnClicked, this, &YqNvrPlayPage::onNvrLeftBarRefleshRecordBtnClicked);
    connect(_leftBar, &NvrLeftBar::showRecordListBtnClicked, this, &YqNvrPlayPage::onNvrLeftBarShowRecordBtnClicked);
    _playView = new PlayView;
    _timelineBar = new NvrTimelineBar(this);
    connect(_timelineBar, &NvrTimelineBar::layoutBtnClicked, this, &YqNvrPlayPage::onNvrTimelineBarLayoutBtnClicked);
    connect(_timelineBar->timeline(), &NvrTimeline::selectedWndIndexChanged, _playView,
            &PlayView::setSelectedWndIndex);
    connect(_playView, &PlayView::selectedWndIndexChanged, _timelineBar->timeline(),
            &NvrTimeline::setSelectedWndIndex);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(_playView);
    rightLayout->addWidget(_timelineBar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    splitter->addWidget(_leftBar);
    splitter->addWidget(right);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter);
}

YqNvrPlayPage::~YqNvrPlayPage() = default;

YQ::_PageData YqNvrPlayPage::pageData() const
{
    YQ::_PageData data;
    data.pageType = YQ::RecorderPlaybackPage;
    data.name = tr("Modality Video");
    return data;
}

void YqNvrPlayPage::init(YQ::TabType tab, YQ::StateType state, void*)
{
    IClientUiElement::setTab(tab);
    IClientUiElement::setState(state);
    // All three parts get the same view pointer, which is also the key for the record manager and
    // the play controller, so they work on the same data.
    _playView->init(tab, state, _playView);
    _timelineBar->init(tab, state, _playView);
    _leftBar->init(tab, state, _playView);
    _playView->setLayoutType(QD_LAYOUT_2X2, QD_ASPECT_1_1);
    // Four matches the 2x2 layout set just before, one time-line window per cell.
    _timelineBar->timeline()->setWndCount(4);
    _playView->setSyncControl(false);
    yqPlayController(_playView)->setPlaybackMode(QD_SEARCH_MODE_BY_FILE);
    // The unique connection keeps a second init without an unInit between from delivering each
    // result twice.
    connect(yqRecordMgr(_playView), &RecordMgr::recordDataChangeded, this, &YqNvrPlayPage::onRecordDataChangeded,
            Qt::UniqueConnection);
}

void YqNvrPlayPage::unInit(void*)
{
    _timelineBar->unInit(nullptr);
    _playView->unInit(nullptr);
    _leftBar->unInit(nullptr);
    // The view object still exists after its unInit, so it can still name the manager whose signal
    // is dropped here.
    disconnect(yqRecordMgr(_playView), &RecordMgr::recordDataChangeded, this, &YqNvrPlayPage::onRecordDataChangeded);
}

void YqNvrPlayPage::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    switch (notification->type) {
    case YQ::NotifyCellChannels: {
        auto* channels = static_cast<std::vector<__tagQdChannelParam*>*>(const_cast<void*>(notification->data));
        // Must come before search(), which passes only a day and a mode; the channels to search
        // are not among its arguments.
        yqRecordMgr(_playView)->setChannelPtrVector(channels);
        if (tab() == YQ::PlayBackTab)
            search();
        break;
    }
    case YQ::NotifySelectedChannel: {
        auto* channel = static_cast<__tagQdChannelParam*>(const_cast<void*>(notification->data));
        // Set before the bar is updated, so that the update can already find the new channel in
        // the manager.
        yqRecordMgr(_playView)->setSelectedChannel(channel);
        if (tab() == YQ::PlayBackTab)
            _timelineBar->updateTimelineBar();
        break;
    }
    case YQ::NotifyExport:
        // The break leads to sendToChildren, so outside time-select mode the view, the time-line
        // bar and the left bar get the export in that order.
        if (!_timelineBar->isSelectMode())
            break;
        // In time-select mode the export is the page's alone.
        if (!createExportTasks())
            QWhatsThis::showText(QPoint(0, 0),
                                 tr("Select the cameras you want to export in the view, and select an effective "
                                    "time in TimeLine,then you can export."),
                                 static_cast<QWidget*>(const_cast<void*>(notification->data)));
        // Returning here keeps the export from the child parts, whether it was queued, cancelled
        // or refused with the hint.
        return;
    default:
        break;
    }
    sendToChildren(notification);
}

void YqNvrPlayPage::sendToChildren(const YQ::_NOTIFY_PARAM* notification)
{
    _playView->setNotify(notification);
    _timelineBar->setNotify(notification);
    _leftBar->setNotify(notification);
}

void YqNvrPlayPage::setEvent(const QD_EVENT_INFO*, int, int)
{
}

QMenu* YqNvrPlayPage::menu()
{
    return _playView->menu();
}

void YqNvrPlayPage::search()
{
    const QDateTime day = _leftBar->getSearchRecordDateTime();
    yqRecordMgr(_playView)->searchNvrRecord(&day, _leftBar->getSearchRecordMode());
}

bool YqNvrPlayPage::createExportTasks()
{
    if (!_timelineBar->isSelectMode())
        return false;
    NvrTimeline* timeline = _timelineBar->timeline();
    return ExportVideoDialog::exportSelection(this, _playView->getSelectedChannelGUIDs(),
                                              timeline->timeLineLeftHandleTime(),
                                              timeline->timeLineRightHandleTime());
}

void YqNvrPlayPage::onNvrTimelineBarLayoutBtnClicked(int layoutType)
{
    _playView->setLayoutType(static_cast<__enumQdViewLayoutType>(layoutType), QD_ASPECT_1_1);
}

void YqNvrPlayPage::onRecordDataChangeded(const QDateTime*, const QDateTime*)
{
    YQ::_NOTIFY_PARAM notification;
    notification.type = YQ::NotifyRecordDataChanged;
    // The cells are told before the time line repaints. The signal's two times are not used, so
    // any result reaches all parts of the view alike.
    _playView->setNotify(&notification);
    _timelineBar->timeline()->update();
}

void YqNvrPlayPage::onNvrLeftBarRefleshRecordBtnClicked()
{
    // No tab check here, unlike for new cell channels: the button searches in whichever tab the
    // page was opened.
    search();
}

void YqNvrPlayPage::onNvrLeftBarShowRecordBtnClicked()
{
}
