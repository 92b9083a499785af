/*
 * Builds the control row and the time line under it, and turns what the user does there into
 * notifications for the current PlayView. The play and record button slots end in sendToView,
 * through sendInt for a plain value or goToRecord for a time looked up in the records. The view is
 * set by init and dropped by unInit; while it is null, play commands go nowhere. State also flows
 * back, as updateTimelineBar sets the buttons and the speed slider from the selected cell.
 */
#include "NvrTimelineBar.h"

#include "NvrTimeline.h"

#include <PlayView.h>
#include <VideoWndInfo.h>

#include <MySlider.h>

#include <PlayController.h>
#include <RecordMgr.h>
#include <SkinMgr.h>
#include <YqLogic.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

const char* const kSkinDir = "NvrPlayPage";
// The slider value is the index here and is also cast to YQ::PlaySpeed, so these labels, the enum
// order and the slider range 0 to 6 must change together.
const char* const kSpeedLabels[] = {"1/8x", "1/4x", "1/2x", "1x", "2x", "4x", "8x"};

// A negative column asks for the picture without a size or position; from 0 on it asks for a 24x24
// piece. play-right.png serves two buttons this way: column 0 for Forward, column 1 for Next
// frame.
QPixmap skinPicture(const char* file, int column)
{
    if (column < 0)
        return yqSkinMgr()->getPixmap(kSkinDir, file, QSize(), -1, -1);
    return yqSkinMgr()->getPixmap(kSkinDir, file, QSize(24, 24), column, 0);
}

} // namespace

NvrTimelineBar::NvrTimelineBar(QWidget* parent) : QFrame(parent)
{
    // Created without a parent; layoutControls adds it to the bar's layout, which makes it a child
    // of the bar and so owned by it.
    _timeline = new NvrTimeline;
    _timeline->setObjectName("nvrTimeline");
    _syncControl = new QCheckBox(tr("Sync Control"), this);
    _syncControl->setObjectName("syncControl");
    _timeSelectBtn = makeButton("timeSelectBtn", "typeCheckBtn", QT_TR_NOOP("Time select mode"), "range.png", -1, 24);
    _timeSelectBtn->setCheckable(true);
    _timeSelectBtn->hide();
    _speedSlider = new MySlider(Qt::Horizontal, this);
    _speedSlider->setObjectName("speedSlider");
    _speedSlider->setRange(0, 6);
    _speedSlider->setValue(YQ::PlaySpeed1_1);
    _speedSlider->setSingleStep(1);
    _speedSlider->setFixedWidth(140);
    // Set by hand, because onPlaySpeedChanged is not connected yet and cannot fill it.
    _speedLabel = new QLabel("1x", this);
    _speedLabel->setObjectName("speedLabel");
    _speedLabel->setFixedWidth(30);
    _forwardBtn = makeButton("forwardBtn", "typeToolBtn", QT_TR_NOOP("Forward"), "play-right.png", 0, 24);
    _pauseBtn = makeButton("pauseBtn", "typeToolBtn", QT_TR_NOOP("Pause"), "pause.png", -1, 24);
    _stopBtn = makeButton("stopBtn", "typeToolBtn", QT_TR_NOOP("Stop"), "stop.png", -1, 24);
    _nextFrameBtn = makeButton("nextFrameBtn", "typeToolBtn", QT_TR_NOOP("Next frame"), "play-right.png", 1, 24);
    _firstRecordBtn = makeButton("firstRecordBtn", "typeToolBtn", QT_TR_NOOP("First record"), "pre-image.png", 0, 24);
    _preRecordBtn = makeButton("preRecordBtn", "typeToolBtn", QT_TR_NOOP("Pre record"), "pre-image.png", 1, 24);
    _nextRecordBtn = makeButton("nextRecordBtn", "typeToolBtn", QT_TR_NOOP("Next record"), "next-image.png", 0, 24);
    _lastRecordBtn = makeButton("lastRecordBtn", "typeToolBtn", QT_TR_NOOP("Last record"), "next-image.png", 1, 24);
    _layout1x1Btn = makeButton("nvrLayout1x1Btn", "typeToolBtn", QT_TR_NOOP("View 1x1"), "camView_1.png", -1, 14);
    _layout2x2Btn = makeButton("nvrLayout2x2Btn", "typeToolBtn", QT_TR_NOOP("View 2x2"), "camView_2x2.png", -1, 14);
    _layout4x4Btn = makeButton("nvrLayout4x4Btn", "typeToolBtn", QT_TR_NOOP("View 4x4"), "camView_4x4.png", -1, 14);

    // The start value is set before the connection: building sends nothing.
    connect(_syncControl, &QCheckBox::clicked, this, &NvrTimelineBar::onSyncControlCheckBoxClicked);
    connect(_timeSelectBtn, &QPushButton::clicked, this, &NvrTimelineBar::onTimeSelectModeBtnClicked);
    connect(_speedSlider, &MySlider::myValueChanged, this, &NvrTimelineBar::onPlaySpeedChanged);
    connect(_forwardBtn, &QPushButton::clicked, this, &NvrTimelineBar::onForwardPlayBtnClicked);
    connect(_pauseBtn, &QPushButton::clicked, this, &NvrTimelineBar::onPauseBtnClicked);
    connect(_stopBtn, &QPushButton::clicked, this, &NvrTimelineBar::onStopBtnClicked);
    connect(_nextFrameBtn, &QPushButton::clicked, this, &NvrTimelineBar::onNextImageBtnClicked);
    connect(_firstRecordBtn, &QPushButton::clicked, this, &NvrTimelineBar::onFirstRecordBtnClicked);
    connect(_preRecordBtn, &QPushButton::clicked, this, &NvrTimelineBar::onPreRecordBtnClicked);
    connect(_nextRecordBtn, &QPushButton::clicked, this, &NvrTimelineBar::onNextRecordBtnClicked);
    connect(_lastRecordBtn, &QPushButton::clicked, this, &NvrTimelineBar::onLastRecordBtnClicked);
    connect(_layout1x1Btn, &QPushButton::clicked, this, &NvrTimelineBar::onLayout1X1BtnClicked);
    connect(_layout2x2Btn, &QPushButton::clicked, this, &NvrTimelineBar::onLayout2X2BtnClicked);
    connect(_layout4x4Btn, &QPushButton::clicked, this, &NvrTimelineBar::onLayout4X4BtnClicked);

    layoutControls();
    setFixedHeight(160);
    setObjectName("nvrTimelineBar");
}

NvrTimelineBar::~NvrTimelineBar() = default;

// toolTip has to be a literal marked with QT_TR_NOOP by the caller: tr looks it up here at run
// time, and the mark lets lupdate find the text.
QPushButton* NvrTimelineBar::makeButton(const char* name, const char* buttonType, const char* toolTip,
                                        const char* image, int column, int iconSize)
{
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    button->setProperty("buttonType", buttonType);
    button->setToolTip(tr(toolTip));
    button->setIcon(QIcon(skinPicture(image, column)));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setFixedSize(27, 27);
    return button;
}

void NvrTimelineBar::layoutControls()
{
    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    controls->setContentsMargins(5, 0, 5, 0);
    controls->addWidget(_syncControl);
    controls->addSpacing(10);
    controls->addWidget(_timeSelectBtn);
    controls->addStretch();
    controls->addWidget(_speedLabel);
    controls->addWidget(_speedSlider);
    controls->addStretch();
    for (QPushButton* button : {_forwardBtn, _pauseBtn, _stopBtn, _nextFrameBtn, _firstRecordBtn, _preRecordBtn,
                                _nextRecordBtn, _lastRecordBtn})
        controls->addWidget(button);
    controls->addStretch();
    for (QPushButton* button : {_layout1x1Btn, _layout2x2Btn, _layout4x4Btn})
        controls->addWidget(button);

    auto* box = new QVBoxLayout(this);
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(controls);
    // Takes up the spare height, so the time line stays at the bottom edge.
    box->addStretch();
    box->addWidget(_timeline);
}

// data must have been a PlayView pointer when it became void*, since the cast cannot check it. The
// view is stored before updateTimelineBar, which reads the selected cell from it and may send that
// cell's speed back.
void NvrTimelineBar::init(YQ::TabType tab, YQ::StateType state, void* data)
{
    IClientUiElement::setTab(tab);
    IClientUiElement::setState(state);
    _playView = static_cast<PlayView*>(data);
    _timeline->init(tab, state, data);
    updateTimelineBar();
}

// The view is only borrowed, so it is forgotten here and not deleted.
void NvrTimelineBar::unInit(void*)
{
    _timeline->unInit(nullptr);
    _playView = nullptr;
}

void NvrTimelineBar::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr || notification->type != YQ::NotifyToolBarCommand || notification->data == nullptr)
        return;
    const auto* command = static_cast<const YQ::_TOOLBAR_COMMAND*>(notification->data);
    if (command->command != YQ::GoToTimeCommand || command->argument == nullptr)
        return;
    const QDateTime t(*command->argument);
    // Only the day at the left edge counts: with the edge at Monday 10:00, a command for Monday
    // 09:00 passes and one for Tuesday is dropped.
    if (t.date() != QDateTime::fromTime_t(_timeline->leftDateTime()).date())
        return;
    sendToView(YQ::NotifySeekTime, &t);
}

void NvrTimelineBar::setEvent(const QD_EVENT_INFO*, int, int)
{
}

bool NvrTimelineBar::isSelectMode() const
{
    return _timeSelectBtn->isChecked();
}

void NvrTimelineBar::updateTimelineBar()
{
    // Sync control alone enables the buttons; the selected cell is then not asked and the slider
    // keeps its value. Without it, a missing view or a cell without window info leaves them
    // disabled.
    bool enabled = _syncControl->isChecked();
    if (!enabled && _playView != nullptr) {
        const YQ::_VIDEO_WND_INFO* info = _playView->getVideoWndInfo(_playView->getSelectedWndIndex());
        if (info != nullptr) {
            // A different value runs onPlaySpeedChanged, which sends it back.
            _speedSlider->setValue(info->playSpeed);
            enabled = true;
        }
    }
    for (QPushButton* button : {_forwardBtn, _pauseBtn, _stopBtn, _nextFrameBtn, _firstRecordBtn, _preRecordBtn,
                                _nextRecordBtn, _lastRecordBtn})
        button->setEnabled(enabled);
    _timeline->update();
}

void NvrTimelineBar::onSyncControlCheckBoxClicked()
{
    // clicked comes after the box has changed, so this is the new state. The view is told before
    // updateTimelineBar runs, because that call may send the selected cell's speed once sync is
    // off.
    const bool checked = _syncControl->isChecked();
    _timeline->setSyncControl(checked);
    if (_playView != nullptr)
        _playView->setSyncControl(checked);
    updateTimelineBar();
}

void NvrTimelineBar::onTimeSelectModeBtnClicked()
{
    const bool checked = _timeSelectBtn->isChecked();
    _timeline->setTimeSelectMode(checked);
    sendInt(YQ::NotifyMode, checked ? YQ::ExportSelectionMode : YQ::NormalMode);
}

void NvrTimelineBar::onPlaySpeedChanged(int speed)
{
    // Guards only the table lookup, where 4 gives "2x"; the value itself goes on unchanged to the
    // play controller and then out as a notification. Without a view only the label changes.
    if (speed >= 0 && speed < static_cast<int>(std::size(kSpeedLabels)))
        _speedLabel->setText(QString::fromLatin1(kSpeedLabels[speed]));
    if (_playView != nullptr)
        yqPlayController(_playView)->setPlaySpeed(static_cast<YQ::PlaySpeed>(speed));
    sendInt(YQ::NotifyPlaySpeed, speed);
}

void NvrTimelineBar::onForwardPlayBtnClicked()
{
    sendInt(YQ::NotifyPlayControl, YQ::PlayControlForward);
}

void NvrTimelineBar::onPauseBtnClicked()
{
    sendInt(YQ::NotifyPlayControl, YQ::PlayControlPause);
}

void NvrTimelineBar::onStopBtnClicked()
{
    sendInt(YQ::NotifyPlayControl, YQ::PlayControlStop);
}

void NvrTimelineBar::onNextImageBtnClicked()
{
    // Pause goes first, so the frame step reaches a view that has already been told to pause.
    sendInt(YQ::NotifyPlayControl, YQ::PlayControlPause);
    sendInt(YQ::NotifyPlayControl, YQ::PlayControlNextFrame);
}

void NvrTimelineBar::onFirstRecordBtnClicked()
{
    goToRecord(RecordMgr::FindFirst);
}

void NvrTimelineBar::onPreRecordBtnClicked()
{
    goToRecord(RecordMgr::FindPrevious);
}

void NvrTimelineBar::onNextRecordBtnClicked()
{
    goToRecord(RecordMgr::FindNext);
}

void NvrTimelineBar::onLastRecordBtnClicked()
{
    goToRecord(RecordMgr::FindLast);
}

void NvrTimelineBar::onLayout1X1BtnClicked()
{
    // Directly connected slots run inside the emit, so they finish before the time line gets its
    // new window count.
    emit layoutBtnClicked(QD_LAYOUT_1X1);
    _timeline->setWndCount(1);
}

void NvrTimelineBar::onLayout2X2BtnClicked()
{
    emit layoutBtnClicked(QD_LAYOUT_2X2);
    _timeline->setWndCount(4);
}

void NvrTimelineBar::onLayout4X4BtnClicked()
{
    emit layoutBtnClicked(QD_LAYOUT_4X4);
    _timeline->setWndCount(16);
}

// Searches from the selected cell's play time. findType carries a RecordMgr::FindType as an int
// and is cast back for the search.
void NvrTimelineBar::goToRecord(int findType)
{
    if (_playView == nullptr)
        return;
    const YQ::_VIDEO_WND_INFO* info = _playView->getVideoWndInfo(_playView->getSelectedWndIndex());
    if (info == nullptr)
        return;
    const QDateTime from = QDateTime::fromTime_t(static_cast<uint>(info->playTime));
    QDateTime t = yqRecordMgr(_playView)->findRecordTime(from, static_cast<RecordMgr::FindType>(findType));
    // No record there: the cell stays where it is rather than seek to an
    // invalid time.
    if (!t.isValid())
        return;
    const QDateTime left = QDateTime::fromTime_t(_timeline->leftDateTime());
    // Only the first-record jump is held to the shown range: with the left edge at 10:00 and a
    // first record at 09:30, the seek goes to 10:00. The other searches seek to the time found.
    if (findType == RecordMgr::FindFirst && t < left)
        t = left;
    sendToView(YQ::NotifySeekTime, &t);
}

// The notification lives on the stack and data is passed on as a bare pointer, so the view has to
// read both before its setNotify returns.
void NvrTimelineBar::sendToView(YQ::NotifyType type, const void* data)
{
    if (_playView == nullptr)
        return;
    YQ::_NOTIFY_PARAM notification;
    notification.type = type;
    notification.data = data;
    _playView->setNotify(&notification);
}

void NvrTimelineBar::sendInt(YQ::NotifyType type, int value)
{
    // The address of the parameter is good only until this call returns, which is enough because
    // sendToView calls the view directly.
    sendToView(type, &value);
}
