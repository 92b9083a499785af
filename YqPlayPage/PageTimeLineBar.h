// The bar under the play view in the playback tab: a recording time line
// fed by the view's record manager, play and frame-step buttons driving the
// view's play controller, speed and visible-span sliders, a spring-back
// shuttle, record navigation and the export selection. Play-control, speed,
// seek and mode changes go straight to the page's own view through its
// setNotify, never through the process-wide callback.
#pragma once

#include "YqPlayPageGlobal.h"

#include <IClientUiElement.h>

#include <yq/YqTypes.h>

#include <QDateTime>
#include <QFrame>

class FlexibleSlider;
class MemBufferTimeLine;
class MySlider;
class PlayView;
class QLabel;
class QPushButton;
class TimeLine;
class TwoCalendarPicker;

class YQPLAYPAGE_EXPORT PageTimeLineBar : public QFrame, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit PageTimeLineBar(QWidget* parent = nullptr);
    ~PageTimeLineBar() override;

    TimeLine* timeLine() const;

    void preSetTab() override;
    void setTab(YQ::TabType tab) override;
    void setState(YQ::StateType state) override;
    // context is the page's PlayView.
    void init(YQ::TabType tab, YQ::StateType state, void* context) override;
    void unInit(void* context) override;
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected slots:
    void onTimeRangeChanged(int range);
    void onPlaySpeedChanged(int speed);
    void onPlaySliderHandleDragging(int direction, int force);
    void onTimeLineDragMoved();
    void onTimeLineDateTimeChanged(const QDateTime& dt, bool bReset);
    void onTimeLineDragMovingStop();
    void onRecordDataChangeded();
    void onDateTimePickerCommited(const QDateTime& dtStart, const QDateTime& dtEnd);
    void onSelectModeBtnClicked();
    void onDefaultPlaySpeedBtnClicked();
    void onPlayControlTypeChanged(YQ::PlayControlType type);

private:
    void create();
    QPushButton* makeButton(const char* buttonType);
    void layoutControls();
    void setIcons();
    void blankBackwardButtons();
    void openDateTimePicker();

    YQ::PlaySpeed currentSpeed() const;
    void setPlaySpeed_helper(YQ::PlaySpeed speed);
    bool searchRecord_helper();
    void jumpToDateTimeHavingRecord(const char* channelGuid);
    void updatePlayBtnIcon();
    // Record navigation with a RecordMgr::FindType.
    void goToRecord(int findType);
    // Stop, pause, play... on the view's controller; nothing without a view.
    void control(YQ::PlayControlType type, bool isDragPlay);
    bool isControllerPlaying() const;
    void sendToView(YQ::NotifyType type, const void* data);

    MemBufferTimeLine* _timeLine = nullptr;
    QPushButton* _selectModeBtn = nullptr;
    QPushButton* _dateTimeBtn = nullptr;
    TwoCalendarPicker* _dateTimePicker = nullptr;
    QPushButton* _defaultPlaySpeedBtn = nullptr;
    MySlider* _playSpeedSlider = nullptr;
    QLabel* _playSpeedLabel = nullptr;
    QPushButton* _preFrameBtn = nullptr;
    QPushButton* _backBtn = nullptr;
    FlexibleSlider* _playSlider = nullptr;
    QPushButton* _forwardBtn = nullptr;
    QPushButton* _nextFrameBtn = nullptr;
    QPushButton* _firstRecordBtn = nullptr;
    QPushButton* _preRecordBtn = nullptr;
    QPushButton* _nextRecordBtn = nullptr;
    QPushButton* _lastRecordBtn = nullptr;
    MySlider* _timeRangeSlider = nullptr;
    QLabel* _timeRangeLabel = nullptr;
    QPushButton* _optionsBtn = nullptr;
    PlayView* _playView = nullptr;
};
