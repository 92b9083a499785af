// The strip under the recorder page's play view: the multi-row time line
// and one row of controls above it (sync control, time selection, speed,
// play control, record navigation and the three layouts). Play commands go
// straight to the page's own view through its setNotify; the layouts go to
// the page as a signal.
#pragma once

#include "YqNvrPlayPageGlobal.h"

#include <IClientUiElement.h>

#include <QFrame>

class MySlider;
class NvrTimeline;
class PlayView;
class QCheckBox;
class QLabel;
class QPushButton;

class YQNVRPLAYPAGE_EXPORT NvrTimelineBar : public QFrame, public IClientUiElement
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    explicit NvrTimelineBar(QWidget* parent = nullptr);
    ~NvrTimelineBar() override;

    // data is the page's PlayView.
    void init(YQ::TabType tab, YQ::StateType state, void* data) override;
    void unInit(void* data) override;
    // A go-to-time tool-bar command for the shown day plays from that time.
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex) override;

    NvrTimeline* timeline() const { return _timeline; }
    bool isSelectMode() const;
    // Enables the play and navigation buttons for a cell with a video
    // window (or under sync control) and takes over the cell's speed.
    void updateTimelineBar();

signals:
    void layoutBtnClicked(int layoutType);

private slots:
    void onSyncControlCheckBoxClicked();
    void onTimeSelectModeBtnClicked();
    void onPlaySpeedChanged(int speed);
    void onForwardPlayBtnClicked();
    void onPauseBtnClicked();
    void onStopBtnClicked();
    void onNextImageBtnClicked();
    void onFirstRecordBtnClicked();
    void onPreRecordBtnClicked();
    void onNextRecordBtnClicked();
    void onLastRecordBtnClicked();
    void onLayout1X1BtnClicked();
    void onLayout2X2BtnClicked();
    void onLayout4X4BtnClicked();

private:
    QPushButton* makeButton(const char* name, const char* buttonType, const char* toolTip, const char* image,
                            int column, int iconSize);
    void layoutControls();
    void goToRecord(int findType);
    void sendToView(YQ::NotifyType type, const void* data);
    void sendInt(YQ::NotifyType type, int value);

    PlayView* _playView = nullptr;
    NvrTimeline* _timeline = nullptr;
    QCheckBox* _syncControl = nullptr;
    QPushButton* _timeSelectBtn = nullptr;
    MySlider* _speedSlider = nullptr;
    QLabel* _speedLabel = nullptr;
    QPushButton* _forwardBtn = nullptr;
    QPushButton* _pauseBtn = nullptr;
    QPushButton* _stopBtn = nullptr;
    QPushButton* _nextFrameBtn = nullptr;
    QPushButton* _firstRecordBtn = nullptr;
    QPushButton* _preRecordBtn = nullptr;
    QPushButton* _nextRecordBtn = nullptr;
    QPushButton* _lastRecordBtn = nullptr;
    QPushButton* _layout1x1Btn = nullptr;
    QPushButton* _layout2x2Btn = nullptr;
    QPushButton* _layout4x4Btn = nullptr;
};
