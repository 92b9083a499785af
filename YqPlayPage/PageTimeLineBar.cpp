/*
 * Builds the playback bar and turns its input into calls on the attached view's play controller
 * and record manager. init() attaches a PlayView and unInit() lets it go; while there is none,
 * commands and searches do nothing. A play command goes out through control(), and the
 * controller's change signal comes back to onPlayControlTypeChanged(), which updates time line,
 * icons and view, so the bar shows the controller's state and not merely the last press. Search
 * results move the time line, and a moved time line in turn sets the play time.
 */
#include "PageTimeLineBar.h"

#include <PlayView.h>

#include <FlexibleSlider.h>
#include <MemBufferTimeLine.h>
#include <MySlider.h>
#include <TwoCalendarPicker.h>

#include <PlayController.h>
#include <RecordMgr.h>
#include <SkinMgr.h>
#include <YqLogic.h>

#include <qd/QdBase.h>

#include <QCursor>
#include <QDesktopWidget>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <iterator>
#include <string>

namespace {

const char* const kSkinDir = "PlayPage";

// Indexed by the speed slider's value: 0 gives "1/8x", 3 gives "1x" and 6, the slider's top, gives
// "8x".
const char* const kSpeedLabels[] = {"1/8x", "1/4x", "1/2x", "1x", "2x", "4x", "8x", "16x"};

struct RangeLabel {
    int number;
    const char* unit;
};
// Indexed by the range slider's value, 0 to 15, which the time line gets too, so the order here
// must match its own. 3 gives "1 Hour", 10 "1 Day" and 15 "4 Weeks". Each unit is marked for
// translation once; the repeats are found by the same text.
const RangeLabel kRangeLabels[] = {
    {5, QT_TRANSLATE_NOOP("PageTimeLineBar", "Minutes")}, {10, "Minutes"}, {20, "Minutes"},
    {1, QT_TRANSLATE_NOOP("PageTimeLineBar", "Hour")},    {2, QT_TRANSLATE_NOOP("PageTimeLineBar", "Hours")},
    {4, "Hours"},  {8, "Hours"},  {12, "Hours"}, {16, "Hours"}, {20, "Hours"},
    {1, QT_TRANSLATE_NOOP("PageTimeLineBar", "Day")},     {2, QT_TRANSLATE_NOOP("PageTimeLineBar", "Days")},
    {4, "Days"},
    {1, QT_TRANSLATE_NOOP("PageTimeLineBar", "Week")},    {2, QT_TRANSLATE_NOOP("PageTimeLineBar", "Weeks")},
    {4, "Weeks"},
};

QString speedLabel(int speed)
{
    // A value outside the table gives an empty text, which blanks the label rather than reading
    // past the array.
    if (speed < 0 || speed >= static_cast<int>(std::size(kSpeedLabels)))
        return QString();
    return QString::fromLatin1(kSpeedLabels[speed]);
}

QPixmap skinCell(const char* file, int column)
{
    // Pictures with several icons are read from row 0. Without a column the row is -1 too, which
    // asks for the picture undivided.
    return yqSkinMgr()->getPixmap(kSkinDir, file, QSize(24, 24), column, column < 0 ? -1 : 0);
}

// The layout it is added to takes ownership, so each call has to make a new one.
QSpacerItem* expandingSpacer()
{
    return new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

PageTimeLineBar::PageTimeLineBar(QWidget* parent) : QFrame(parent)
{
    create();
    setObjectName("timelineBar");
}

PageTimeLineBar::~PageTimeLineBar() = default;

TimeLine* PageTimeLineBar::timeLine() const
{
    return _timeLine;
}

QPushButton* PageTimeLineBar::makeButton(const char* buttonType)
{
    auto* button = new QPushButton(this);
    // The bar watches its own buttons: most of them act in eventFilter(), while the two checkable
    // ones use their clicked signal.
    button->installEventFilter(this);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(27, 27);
    // A dynamic property, by which a style sheet can tell check buttons from tool buttons.
    button->setProperty("buttonType", buttonType);
    return button;
}

void PageTimeLineBar::create()
{
    _timeLine = new MemBufferTimeLine(this);
    _timeLine->setObjectName("timeLine");
    _timeLine->setFixedHeight(60);

    _selectModeBtn = makeButton("typeCheckBtn");
    _selectModeBtn->setObjectName("selectModeBtn");
    _selectModeBtn->setCheckable(true);
    _dateTimeBtn = makeButton("typeToolBtn");
    _dateTimeBtn->setObjectName("dateTimeBtn");

    _dateTimePicker = new TwoCalendarPicker(this);
    // As a popup the picker is a window of its own that closes on a click outside, though the bar
    // still owns it.
    _dateTimePicker->setWindowFlags(Qt::Popup);
    _dateTimePicker->hide();

    _defaultPlaySpeedBtn = makeButton("typeCheckBtn");
    _defaultPlaySpeedBtn->setObjectName("defaultPlaySpeedBtn");
    _defaultPlaySpeedBtn->setText("1x");
    _defaultPlaySpeedBtn->setCheckable(true);

    _playSpeedSlider = new MySlider(Qt::Horizontal, this);
    _playSpeedSlider->setObjectName("playSpeedSlider");
    _playSpeedSlider->setRange(0, 6);
    _playSpeedSlider->setValue(YQ::PlaySpeed1_1);
    _playSpeedSlider->setFixedWidth(140);
    _playSpeedSlider->setSingleStep(1);
    _playSpeedLabel = new QLabel("1x", this);
    _playSpeedLabel->setObjectName("playSpeedLabel");

    _preFrameBtn = makeButton("typeToolBtn");
    _preFrameBtn->setObjectName("preFrameBtn");
    _backBtn = makeButton("typeToolBtn");
    _backBtn->setObjectName("backBtn");

    _playSlider = new FlexibleSlider(Qt::Horizontal, this);
    _playSlider->setObjectName("playSlider");
    _playSlider->setFixedWidth(110);
    _playSlider->setRange(0, 6);
    // The middle of 0 to 6, which leaves three steps to either side.
    _playSlider->setValue(3);
    _playSlider->setSingleStep(1);

    _forwardBtn = makeButton("typeToolBtn");
    _forwardBtn->setObjectName("forwardBtn");
    _nextFrameBtn = makeButton("typeToolBtn");
    _nextFrameBtn->setObjectName("nextFrameBtn");
    _firstRecordBtn = makeButton("typeToolBtn");
    _firstRecordBtn->setObjectName("firstRecordBtn");
    _preRecordBtn = makeButton("typeToolBtn");
    _preRecordBtn->setObjectName("preRecordBtn");
    _nextRecordBtn = makeButton("typeToolBtn");
    _nextRecordBtn->setObjectName("nextRecordBtn");
    _lastRecordBtn = makeButton("typeToolBtn");
    _lastRecordBtn->setObjectName("lastRecordBtn");

    _timeRangeSlider = new MySlider(Qt::Horizontal, this);
    _timeRangeSlider->setObjectName("timeRangeSlider");
    _timeRangeSlider->setRange(0, 15);
    _timeRangeSlider->setValue(0);
    _timeRangeSlider->setFixedWidth(140);
    _timeRangeSlider->setSingleStep(1);
    // Written by hand to agree with range 0, the first entry of kRangeLabels, since the slot that
    // sets this label is not connected yet.
    _timeRangeLabel = new QLabel(QStringLiteral("5 ") + tr("Minutes"), this);
    _timeRangeLabel->setObjectName("timeRangeLabel");

    _optionsBtn = makeButton("typeToolBtn");
    _optionsBtn->setObjectName("optionsBtn");
    _optionsBtn->hide();

    // Needs every button to exist already, and has to come before blankBackwardButtons(), which
    // clears two of the icons and tool tips set here.
    setIcons();
    if (!g_isEnablePlayBackBack)
        blankBackwardButtons();
    layoutControls();

    // Connected last, so that the starting values set above cannot run the slots on a half-built
    // bar.
    connect(_dateTimePicker, &TwoCalendarPicker::dateTimeCommited, this, &PageTimeLineBar::onDateTimePickerCommited);
    connect(_timeRangeSlider, &MySlider::myValueChanged, this, &PageTimeLineBar::onTimeRangeChanged);
    connect(_playSpeedSlider, &MySlider::myValueChanged, this, &PageTimeLineBar::onPlaySpeedChanged);
    connect(_playSlider, &FlexibleSlider::handleDragging, this, &PageTimeLineBar::onPlaySliderHandleDragging);
    connect(_timeLine, &TimeLine::dragMoved, this, &PageTimeLineBar::onTimeLineDragMoved);
    connect(_timeLine, &TimeLine::dragMovingStop, this, &PageTimeLineBar::onTimeLineDragMovingStop);
    connect(_timeLine, &TimeLine::dateTimeChanged, this, &PageTimeLineBar::onTimeLineDateTimeChanged);
    connect(_selectModeBtn, &QPushButton::clicked, this, &PageTimeLineBar::onSelectModeBtnClicked);
    connect(_defaultPlaySpeedBtn, &QPushButton::clicked, this, &PageTimeLineBar::onDefaultPlaySpeedBtnClicked);
}

void PageTimeLineBar::setIcons()
{
    struct Look {
        QPushButton* button;
        const char* toolTip;
        const char* file; // null: no icon
        int column;       // -1: the whole picture
    };
    // The texts are only marked here; tr() looks them up when they are set below. Two buttons can
    // share a picture, as "play-left.png" holds previous frame in column 0 and back in column 1.
    const Look looks[] = {
        {_selectModeBtn, QT_TR_NOOP("Time select mode"), "range.png", -1},
        {_dateTimeBtn, QT_TR_NOOP("Set start/end time"), "time.png", -1},
        {_defaultPlaySpeedBtn, QT_TR_NOOP("1x Speed"), nullptr, -1},
        {_preFrameBtn, QT_TR_NOOP("Pre frame"), "play-left.png", 0},
        {_backBtn, QT_TR_NOOP("Back"), "play-left.png", 1},
        {_forwardBtn, QT_TR_NOOP("Forward"), "play-right.png", 0},
        {_nextFrameBtn, QT_TR_NOOP("Next frame"), "play-right.png", 1},
        {_firstRecordBtn, QT_TR_NOOP("First record"), "pre-image.png", 0},
        {_preRecordBtn, QT_TR_NOOP("Pre record"), "pre-image.png", 1},
        {_nextRecordBtn, QT_TR_NOOP("Next record"), "next-image.png", 0},
        {_lastRecordBtn, QT_TR_NOOP("Last record"), "next-image.png", 1},
        {_optionsBtn, QT_TR_NOOP("Timeline options"), "setting.png", -1},
    };
    for (const Look& look : looks) {
        look.button->setToolTip(tr(look.toolTip));
        // The speed button has no picture and keeps its "1x" text.
        if (look.file != nullptr)
            look.button->setIcon(QIcon(skinCell(look.file, look.column)));
    }
}

// Backward play is off: the two buttons keep their places, blank and inert.
void PageTimeLineBar::blankBackwardButtons()
{
    // updatePlayBtnIcon() and eventFilter() test the same switch, otherwise a change of play state
    // would bring an icon back, or a press would still play backward.
    for (QPushButton* button : {_preFrameBtn, _backBtn}) {
        button->setEnabled(false);
        button->setStyleSheet("background:none;border:none;");
        button->setIcon(QIcon());
        button->setToolTip(QString());
    }
}

void PageTimeLineBar::layoutControls()
{
    auto* left = new QGridLayout;
    left->setContentsMargins(2, 2, 2, 2);
    left->setSpacing(10);
    left->addWidget(_selectModeBtn, 0, 0, Qt::AlignCenter);
    left->addWidget(_dateTimeBtn, 0, 1, Qt::AlignCenter);
    // Takes the spare width, which pushes the mode and time buttons to the left edge and the rest
    // towards the play slider.
    left->addItem(expandingSpacer(), 0, 2);
    left->addWidget(_defaultPlaySpeedBtn, 0, 3, Qt::AlignCenter);
    left->addWidget(_playSpeedSlider, 0, 4, Qt::AlignCenter);
    left->addWidget(_preFrameBtn, 0, 5, Qt::AlignCenter);
    left->addWidget(_backBtn, 0, 6, Qt::AlignCenter);
    // Row 1 of the same column as the speed slider, so the label stays centred under it. The right
    // side does the same for the time range in column 8.
    left->addWidget(_playSpeedLabel, 1, 4, Qt::AlignCenter);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet("QFrame{border-color:white;}");

    auto* right = new QGridLayout;
    right->setContentsMargins(2, 2, 2, 2);
    right->setSpacing(10);
    right->addWidget(_forwardBtn, 0, 0, Qt::AlignCenter);
    right->addWidget(_nextFrameBtn, 0, 1, Qt::AlignCenter);
    right->addWidget(line, 0, 2);
    right->addWidget(_firstRecordBtn, 0, 3, Qt::AlignCenter);
    right->addWidget(_preRecordBtn, 0, 4, Qt::AlignCenter);
    right->addWidget(_nextRecordBtn, 0, 5, Qt::AlignCenter);
    right->addWidget(_lastRecordBtn, 0, 6, Qt::AlignCenter);
    right->addItem(expandingSpacer(), 0, 7);
    right->addWidget(_timeRangeSlider, 0, 8, Qt::AlignCenter);
    right->addWidget(_optionsBtn, 0, 9, Qt::AlignCenter);
    right->addWidget(_timeRangeLabel, 1, 8, Qt::AlignCenter);

    auto* controls = new QGridLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(0);
    controls->setRowStretch(0, 1);
    controls->setRowStretch(1, 2);
    controls->setRowStretch(2, 1);
    // Equal shares of 5 on both sides keep the play slider in the middle, whatever the two groups
    // contain.
    controls->setColumnStretch(0, 5);
    controls->setColumnStretch(1, 1);
    controls->setColumnStretch(2, 5);
    // Both side groups span rows 1 and 2 to make room for the label under their slider; the play
    // slider takes row 1 alone.
    controls->addLayout(left, 1, 0, 2, 1);
    controls->addWidget(_playSlider, 1, 1, Qt::AlignCenter);
    controls->addLayout(right, 1, 2, 2, 1);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(_timeLine);
    box->addLayout(controls);
}

// Stops play separately, because setTab() itself does not touch the controller.
void PageTimeLineBar::preSetTab()
{
    control(YQ::PlayControlStop, false);
}

void PageTimeLineBar::setTab(YQ::TabType tab)
{
    IClientUiElement::setTab(tab);
    // Entering the playback tab starts a search. Its result arrives through
    // onRecordDataChangeded(), so nothing is moved here.
    if (tab == YQ::PlayBackTab)
        searchRecord_helper();
}

void PageTimeLineBar::setState(YQ::StateType state)
{
    IClientUiElement::setState(state);
    if (state == YQ::SettingState)
        control(YQ::PlayControlStop, false);
}

void PageTimeLineBar::init(YQ::TabType tab, YQ::StateType state, void* context)
{
    // The base versions are called directly: the bar's own setTab() and setState() would search or
    // stop play on a view that is only being attached below.
    IClientUiElement::setTab(tab);
    IClientUiElement::setState(state);
    // The context must have been passed as a PlayView pointer, as a void pointer carries no type
    // to check. Null is accepted and leaves the bar unattached.
    _playView = static_cast<PlayView*>(context);
    if (_playView == nullptr)
        return;
    RecordMgr* records = yqRecordMgr(_playView);
    // Unique: a second init with the same view must not double the slots.
    connect(records, &RecordMgr::recordDataChangeded, this, &PageTimeLineBar::onRecordDataChangeded,
            Qt::UniqueConnection);
    connect(yqPlayController(_playView), &PlayController::playControlTypeChanged, this,
            &PageTimeLineBar::onPlayControlTypeChanged, Qt::UniqueConnection);
    _timeLine->setTimeLineDataMgr(records);
}

void PageTimeLineBar::unInit(void*)
{
    // Must come first: control() needs _playView, and the change it causes can reach the time line
    // and the view only while the signals are still connected.
    control(YQ::PlayControlStop, false);
    // A search answered later, or the view dying before this bar, must
    // find nothing of the bar left on its manager and controller.
    if (_playView != nullptr) {
        disconnect(yqRecordMgr(_playView), nullptr, this, nullptr);
        disconnect(yqPlayController(_playView), nullptr, this, nullptr);
    }
    // The manager belongs to the view, so the time line must not keep a pointer to it beyond this
    // point.
    _timeLine->setTimeLineDataMgr(nullptr);
    _playView = nullptr;
}

void PageTimeLineBar::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    if (notification == nullptr)
        return;
    // The type decides what data points to, so each case casts it differently; sender and receiver
    // have to agree on that pairing.
    switch (notification->type) {
    case YQ::NotifyToolBarCommand: {
        const auto* command = static_cast<const YQ::_TOOLBAR_COMMAND*>(notification->data);
        if (command != nullptr && command->command == YQ::GoToTimeCommand && command->argument != nullptr)
            _timeLine->setMiddleDateTime(QDateTime(*command->argument));
        break;
    }
    case YQ::NotifyRecordElement: {
        // StartTime counts seconds since 1970 in UTC, and fromTime_t() turns it into local time
        // for the time line.
        const auto* record = static_cast<const __tagQdRecordElementParam*>(notification->data);
        if (record != nullptr)
            _timeLine->setMiddleDateTime(QDateTime::fromTime_t(record->StartTime));
        break;
    }
    case YQ::NotifyCellChannels: {
        // The record manager is the view's: nothing to feed before init.
        if (_playView == nullptr)
            break;
        auto* channels = static_cast<std::vector<__tagQdChannelParam*>*>(const_cast<void*>(notification->data));
        yqRecordMgr(_playView)->setChannelPtrVector(channels);
        // On other tabs the manager only takes the channels; the search follows when setTab()
        // enters playback.
        if (tab() != YQ::PlayBackTab)
            break;
        // Stopped before searching, because jumpToDateTimeHavingRecord() refuses to move the time
        // line once play has started.
        control(YQ::PlayControlStop, false);
        // When the search is accepted, the jump comes later with its result. When it is not, the
        // time line goes to a record the manager already has.
        if (!searchRecord_helper())
            jumpToDateTimeHavingRecord(nullptr);
        break;
    }
    case YQ::NotifySelectedChannel: {
        if (_playView == nullptr)
            break;
        auto* channel = static_cast<__tagQdChannelParam*>(const_cast<void*>(notification->data));
        yqRecordMgr(_playView)->setSelectedChannel(channel);
        if (tab() != YQ::PlayBackTab)
            break;
        // A cleared selection has no record to go to, so the time line is only repainted.
        if (channel == nullptr) {
            _timeLine->update();
            break;
        }
        // Held in a named string, so that the pointer from c_str() stays valid during the call.
        const std::string guid = qd::readText(channel->guid);
        jumpToDateTimeHavingRecord(guid.c_str());
        break;
    }
    default:
        break;
    }
}

bool PageTimeLineBar::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first, because the cast to a mouse event is valid only after that.
    // Presses, other buttons and all other events go on untouched.
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QFrame::eventFilter(watched, event);
    if (watched == _dateTimeBtn) {
        openDateTimePicker();
    } else if (watched == _preFrameBtn || watched == _backBtn) {
        // An event filter runs before a disabled button discards the event, so a release on a
        // blank button does arrive here and has to be swallowed.
        if (!g_isEnablePlayBackBack)
            return true;
        control(watched == _preFrameBtn ? YQ::PlayControlPreviousFrame : YQ::PlayControlBackward, false);
    } else if (watched == _forwardBtn) {
        control(YQ::PlayControlForward, false);
    } else if (watched == _nextFrameBtn) {
        control(YQ::PlayControlNextFrame, false);
    } else if (watched == _firstRecordBtn) {
        goToRecord(RecordMgr::FindFirst);
    } else if (watched == _preRecordBtn) {
        goToRecord(RecordMgr::FindPrevious);
    } else if (watched == _nextRecordBtn) {
        goToRecord(RecordMgr::FindNext);
    } else if (watched == _lastRecordBtn) {
        goToRecord(RecordMgr::FindLast);
    }
    // The release is passed on after the action, as the button needs it to leave its pressed look.
    return QFrame::eventFilter(watched, event);
}

void PageTimeLineBar::goToRecord(int findType)
{
    if (_playView == nullptr)
        return;
    // Previous and next are meant relative to the time in the middle of the time line, not to the
    // time of a chosen record.
    const QDateTime middle = _timeLine->middleDateTime();
    const QDateTime t = yqRecordMgr(_playView)->findRecordTime(middle, static_cast<RecordMgr::FindType>(findType));
    const QByteArray middleText = middle.toString("yyyyMMddHHmmss").toLatin1();
    const QByteArray tText = t.toString("yyyyMMddHHmmss").toLatin1();
    if (findType == RecordMgr::FindPrevious) {
        qDebug("timeline time%s", middleText.constData());
        qDebug("temp dt%s", tText.constData());
    } else if (findType == RecordMgr::FindNext) {
        qDebug("timeline time %s", middleText.constData());
        qDebug("temp dt %s", tText.constData());
    }
    // The time line ignores an invalid time and stays where it is.
    _timeLine->setMiddleDateTime(t);
}

void PageTimeLineBar::openDateTimePicker()
{
    QPoint p = QCursor::pos();
    const int screenHeight = QApplication::desktop()->screenGeometry(-1).height();
    // Opens at the cursor, or above it when it would run off the bottom: at y 900 with a height of
    // 300 on a screen of 1080, 1200 is too far and the picker moves up to 600.
    if (p.y() + _dateTimePicker->height() > screenHeight)
        p.setY(p.y() - _dateTimePicker->height());
    QDateTime start = _timeLine->middleDateTime();
    // Offers a span of 15 seconds from the middle time as a starting point for the choice.
    QDateTime end = start.addSecs(15);
    _dateTimePicker->setDateTime(start, end);
    _dateTimePicker->move(p);
    _dateTimePicker->show();
}

void PageTimeLineBar::onTimeRangeChanged(int range)
{
    // A range outside the table changes neither the label nor the time line, so the two stay in
    // step.
    if (range < 0 || range >= static_cast<int>(std::size(kRangeLabels)))
        return;
    const RangeLabel& label = kRangeLabels[range];
    _timeRangeLabel->setText(QString::number(label.number) + QLatin1Char(' ') + tr(label.unit));
    _timeLine->updateTimeRange(range);
}

void PageTimeLineBar::onPlaySpeedChanged(int speed)
{
    _playSpeedLabel->setText(speedLabel(speed));
    // Unchecked before currentSpeed() is asked, which would otherwise still answer 1x and ignore
    // the slider. setChecked() emits no clicked signal, so the button's own slot does not run as
    // well.
    if (_defaultPlaySpeedBtn->isChecked())
        _defaultPlaySpeedBtn->setChecked(false);
    setPlaySpeed_helper(currentSpeed());
}

// Direction 1 plays forward, 2 pauses, and any other value counts as the left half. Force is the
// number of steps away from 1x: by the label table, 2 to the right plays at 4x.
void PageTimeLineBar::onPlaySliderHandleDragging(int direction, int force)
{
    qDebug("drag force:%d", force);
    if (direction == 2) {
        // Pausing gives back the speed chosen by the slider or the 1x button, as the dragged speed
        // was only for the drag.
        setPlaySpeed_helper(currentSpeed());
        control(YQ::PlayControlPause, true);
        return;
    }
    if (direction == 1 || g_isEnablePlayBackBack) {
        // The speed is set ahead of the command, so that play begins at the dragged speed. To the
        // left the same force gives the same speed, backward.
        setPlaySpeed_helper(static_cast<YQ::PlaySpeed>(force + YQ::PlaySpeed1_1));
        control(direction == 1 ? YQ::PlayControlForward : YQ::PlayControlBackward, true);
        return;
    }
    // Without backward play the left half plays slowly forward.
    setPlaySpeed_helper(static_cast<YQ::PlaySpeed>(YQ::PlaySpeed1_1 - force));
    control(YQ::PlayControlForward, true);
}

void PageTimeLineBar::onTimeLineDragMoved()
{
    // Play rests while the time line is dragged, and onTimeLineDragMovingStop() sends the matching
    // resume.
    control(YQ::PlayControlPause, false);
}

void PageTimeLineBar::onTimeLineDateTimeChanged(const QDateTime& dt, bool bReset)
{
    if (_playView == nullptr)
        return;
    // The controller follows each change of time, whereas the view is told only of a reset during
    // play.
    yqPlayController(_playView)->setPlayTime(dt);
    if (bReset && isControllerPlaying())
        sendToView(YQ::NotifyPlayTime, &dt);
}

void PageTimeLineBar::onTimeLineDragMovingStop()
{
    control(YQ::PlayControlResume, false);
}

void PageTimeLineBar::onRecordDataChangeded()
{
    // Passes no channel, so a record of any channel will do; during play the call does nothing and
    // new results leave the picture alone.
    jumpToDateTimeHavingRecord(nullptr);
}

void PageTimeLineBar::onDateTimePickerCommited(const QDateTime& dtStart, const QDateTime& dtEnd)
{
    if (!_selectModeBtn->isChecked()) {
        // setChecked() emits no clicked signal, so the steps of onSelectModeBtnClicked() are
        // repeated here. They are skipped if the mode is already on, and the view is not told
        // twice.
        _selectModeBtn->setChecked(true);
        _timeLine->setSelectMode(true);
        const int mode = YQ::ExportSelectionMode;
        sendToView(YQ::NotifyMode, &mode);
    }
    _timeLine->setTimeLineLeftHandleTime(dtStart);
    // An end before the start is raised to the start: 10:00 to 09:00 becomes 10:00 to 10:00, so
    // the handles never cross.
    _timeLine->setTimeLineRightHandleTime(dtEnd >= dtStart ? dtEnd : dtStart);
    _timeLine->setMiddleDateTime(dtStart);
}

void PageTimeLineBar::onSelectModeBtnClicked()
{
    // The button has already toggled when clicked arrives, so this is the new state.
    const bool checked = _selectModeBtn->isChecked();
    _timeLine->setSelectMode(checked);
    const int mode = checked ? YQ::ExportSelectionMode : YQ::NormalMode;
    sendToView(YQ::NotifyMode, &mode);
}

void PageTimeLineBar::onDefaultPlaySpeedBtnClicked()
{
    // Serves both directions: checked gives 1x, and unchecked goes back to the slider's speed.
    setPlaySpeed_helper(currentSpeed());
}

void PageTimeLineBar::onPlayControlTypeChanged(YQ::PlayControlType type)
{
    // A plain cast, so the time line's control values must be numbered like those of
    // YQ::PlayControlType; the speed cast in setPlaySpeed_helper() relies on the same kind of
    // match.
    _timeLine->setPlayControlType(static_cast<TimeLine::TimeLineControlType>(type));
    updatePlayBtnIcon();
    const int code = type;
    sendToView(YQ::NotifyPlayControl, &code);
}

YQ::PlaySpeed PageTimeLineBar::currentSpeed() const
{
    // The checked 1x button overrides the slider, which keeps its position for later.
    if (_defaultPlaySpeedBtn->isChecked())
        return YQ::PlaySpeed1_1;
    return static_cast<YQ::PlaySpeed>(_playSpeedSlider->value());
}

void PageTimeLineBar::setPlaySpeed_helper(YQ::PlaySpeed speed)
{
    if (_playView == nullptr)
        return;
    PlayController* controller = yqPlayController(_playView);
    // An unchanged speed ends here, so repeated drag signals at the same force do not reach the
    // time line or the view.
    if (controller->playSpeed() == speed)
        return;
    _timeLine->setPlaySpeed(static_cast<TimeLine::TimeLineSpeed>(speed));
    controller->setPlaySpeed(speed);
    // The view hears of a speed only during play; otherwise the time line and the controller alone
    // take it.
    if (controller->isPlaying()) {
        const int code = speed;
        sendToView(YQ::NotifyPlaySpeed, &code);
    }
}

bool PageTimeLineBar::searchRecord_helper()
{
    if (_playView == nullptr)
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    // False without a view, else the manager's own answer, by which setNotify() decides whether to
    // jump at once.
    return yqRecordMgr(_playView)->searchRecord(&now);
}

void PageTimeLineBar::jumpToDateTimeHavingRecord(const char* channelGuid)
{
    // Only a controller that has not started may be moved, so a search answered late cannot tear a
    // running playback to another time.
    if (_playView == nullptr || !yqPlayController(_playView)->isNotStart())
        return;
    const QDateTime t = yqRecordMgr(_playView)->aDateTimeHavingRecord(channelGuid);
    // No record was found: the middle time stays, and a repaint is enough to show the changed
    // data.
    if (!t.isValid()) {
        _timeLine->update();
        return;
    }
    _timeLine->setMiddleDateTime(t);
    qDebug("setMiddleDateTime to data, dt:%s .", t.toString("yyyy/MM/dd HH:mm:ss").toLatin1().constData());
}

void PageTimeLineBar::updatePlayBtnIcon()
{
    if (_playView == nullptr)
        return;
    PlayController* controller = yqPlayController(_playView);
    const QPixmap back = skinCell("play-left.png", 1);
    const QPixmap forward = skinCell("play-right.png", 0);
    const QPixmap stop = skinCell("stop.png", -1);
    // The button of the running direction shows the stop picture and the other its own. Types
    // without a case, such as single frames, leave the icons as they are.
    switch (controller->playControlType()) {
    case YQ::PlayControlStop:
    case YQ::PlayControlPause:
        if (g_isEnablePlayBackBack)
            _backBtn->setIcon(QIcon(back));
        _forwardBtn->setIcon(QIcon(forward));
        _forwardBtn->setToolTip(tr("Forward"));
        break;
    case YQ::PlayControlBackward:
        if (g_isEnablePlayBackBack)
            _backBtn->setIcon(QIcon(stop));
        _forwardBtn->setIcon(QIcon(forward));
        break;
    case YQ::PlayControlForward:
        if (g_isEnablePlayBackBack)
            _backBtn->setIcon(QIcon(back));
        _forwardBtn->setIcon(QIcon(stop));
        _forwardBtn->setToolTip(tr("Pause"));
        break;
    default:
        break;
    }
}

void PageTimeLineBar::control(YQ::PlayControlType type, bool isDragPlay)
{
    // Every play command of the bar passes here, so this one test covers all callers that run
    // before init() or after unInit().
    if (_playView != nullptr)
        yqPlayController(_playView)->setPlayControlType(type, isDragPlay);
}

bool PageTimeLineBar::isControllerPlaying() const
{
    return _playView != nullptr && yqPlayController(_playView)->isPlaying();
}

void PageTimeLineBar::sendToView(YQ::NotifyType type, const void* data)
{
    if (_playView == nullptr)
        return;
    // The notification and often its data are locals of the callers, valid only until setNotify()
    // returns, so the view must copy whatever it wants to keep.
    YQ::_NOTIFY_PARAM notification;
    notification.type = type;
    notification.data = data;
    _playView->setNotify(&notification);
}
