// The video tile: the window a layout cell, the carousel window, the hot-spot
// window and the preview player host for one camera channel. It looks the
// channel's devices up and has its stream session connect them, log in and
// open a live or recorded stream onto the tile's own native play surface,
// and starts and stops it; recording, sound and PTZ, playback
// control and zoom, the stream events, independent play, the action
// dispatch, the pointer input, the menu and tool bar and the placing of
// the widgets sit in parts of their own, which reach
// the tile through narrow interfaces. GUI thread only, except the
// tile's streamEventReceived signal, which the session emits on the SDK's
// thread.
#pragma once

#include "IChild.h"
#include "TileActionTarget.h"
#include "TileActions.h"
#include "TileChannel.h"
#include "TileBars.h"
#include "TileBarsTarget.h"
#include "TileDisplay.h"
#include "TileFisheye.h"
#include "TileIndependentPlay.h"
#include "TileIndependentTarget.h"
#include "TileInput.h"
#include "TilePlayback.h"
#include "TileReconnect.h"
#include "TileRecorder.h"
#include "TileSession.h"
#include "TileSoundPtz.h"
#include "TileStatusText.h"
#include "TileStreamState.h"
#include "TileStreamTarget.h"
#include "VideoWndInfo.h"
#include "YqPlayViewGlobal.h"

#include <AutoHideSupportWidget.h>
#include <ClientParams.h>
#include <YqMetaTypes.h>

#include <qd/QdRecords.h>

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class PlayController;
class QDateTime;
class QEventLoop;
class QLabel;
class QMenu;
class QTimer;
class VideoWndMacToolBar;
class VideoWndMenu;
class VideoWndPlayWidget;
class VideoWndTitleBar;

namespace YQ {
enum PlayType : int32_t {
    RealPlay = 0, // live stream
    PlayBack = 1, // recorded stream
};
} // namespace YQ

class YQPLAYVIEW_EXPORT VideoWnd : public AutoHideSupportWidget, public IChild, private TileActionTarget,
                                   private TileStreamTarget,
                                   private TileIndependentTarget, private TileBarsTarget
{
    Q_OBJECT
    Q_INTERFACES(IClientUiElement)

public:
    enum VideoWndType {
        CellTile = 0,     // a cell's tile, also the hot-spot window's
        CarouselTile = 1, // only the title differs
        PreviewTile = 3,  // no title bar, no reconnection, no heartbeat, playback at 2/1
    };

    // The overlay texts; the numbers are fixed.
    using InfoType = TileStatusText::InfoType;

    // Delay of the automatic reconnection and period of the playback
    // heartbeat, in milliseconds.
    // The default; params.ini may set another (ClientParams::tileReconnectMs).
    static constexpr int kReconnectMs = ClientParams::kDefaultTileReconnectMs;
    static constexpr int kHeartbeatMs = TileSession::kHeartbeatMs;

    // withBars: the tile has its context menu, compact tool bar and own play
    // controller (cells and the hot-spot window pass true).
    explicit VideoWnd(bool withBars, QWidget* parent = nullptr);
    // Destroy through safeDelete, never directly while a connect may run.
    ~VideoWnd() override;

    // Cell window interface.
    void preSetTab() override;
    void setTab(YQ::TabType tab) override;
    void setState(YQ::StateType state) override;
    void init(YQ::TabType tab, YQ::StateType state, void* view) override;
    void unInit(void* view) override;
    void setNotify(const YQ::_NOTIFY_PARAM* notification) override;
    void setEvent(const QD_EVENT_INFO* event, int eventNum, int channelIndex) override;
    QMenu* menu() override;
    void setClicked(bool clicked) override;
    void setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode) override;
    bool canDrop(CTreeNodeInfo* node) override;
    bool canDragMove() override;
    bool createNewWhenStateChanged(YQ::StateType state) override;
    bool createNewWhenTabChanged(YQ::TabType tab) override;
    QWidget* createPropertyWidget() override;
    YQ::_VIDEO_WND_INFO* info() override;
    void setScale(double scale) override;
    void setMax(bool max) override;
    void setTitleRightRoom(int pixels) override;
    void setPos(int x, int y, int w, int h) override;
    void setShow(bool show) override;
    void safeDelete() override;
    int type() override;
    void updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason) override;

    // Kind and stream of the tile.
    void setVideoWndType(VideoWndType type);
    VideoWndType videoWndType() const { return _videoWndType; }
    void setDefaultBitStream(__enumQdStreamType type);
    int defaultStreamType() const override { return _defaultStreamType; }
    // The property panel's choice: the next connection asks for it.
    void setRequestedStreamType(int type);
    YQ::PlayType playType() const { return _playType; }

    // Starting and stopping.
    void startRealPlay(char* channelGuid, __enumQdStreamType type);
    void startPlayBack(char* channelGuid, unsigned int startTime);
    void autoStart();
    void autoStop() override;
    void stopAll(bool showStopText);
    bool canStopNow() const;
    bool isAllStop() const override;
    bool isBreaking() const override { return _isBreaking; }
    bool isPlaying() const override { return _isPlaying; }
    void connectDevice() override;
    // A negative delay: the reconnection time params.ini gives.
    void reconnect(int delayMs = -1) override;
    void showInfoText(InfoType type) override;
    void autoUpdate();

    // Playback control.
    void playControl(YQ::PlayControlType type) override;
    void pause() override;
    void resume();
    void nextFrame();
    void speedTo(YQ::PlaySpeed speed) override;
    void positionTo(unsigned int time) override;
    void synchronizePlay() override;
    void setPlayBackStartTime(unsigned int time) override;
    void enterIndependentPlay() override;
    void quitIndependentPlay() override;
    int playBackPlayingTime() const { return _session->playingTime(); }

    // Local recording and snapshot.
    void startLocalRecord() override;
    void stopLocalRecord(int reason) override;
    void snapshot() override;

    // Sound, talk, PTZ, channel status.
    void openSpeaker() override;
    void closeSpeaker() override;
    void openMicrophone() override;
    void closeMicrophone() override;
    void ptzControl(const QD_PTZ_PARAM* param) override;
    void getRecordStatus(char* channelGuid);
    // Leaves text unchanged without a stream.
    void calcBitRate(QString& text);
    void refreshWindow();

    // User stop and notifications.
    void enterUserStop() override;
    void quitUserStop() override;
    bool canAcceptNotify(const YQ::_NOTIFY_PARAM* notification) const override;
    void updateTitleBar() override;

    // Display: zoom, stretch, fisheye, layout.
    void setDisplayRect(double zoomTimes, const QPoint& centre) override;
    void setStreach(bool stretch) override;
    void fisheyePtzControl(const QD_PTZ_PARAM* ptz) override;
    bool isFisheye() const override { return _channel.isFisheye(); }
    int playWidgetW() const override;
    int playWidgetH() const override;
    void adjustPos() override;

    // What the bars, the pages and tests read.
    const QD_CHANNEL_PARAM& channelParam() const { return _channel.channel(); }
    QString channelName() const { return _channel.name(); }
    const QD_DEVICE_PARAM* deviceParams() const { return _channel.devices(); }
    int deviceCount() const { return _channel.deviceCount(); }
    const QD_PLAYBACK_PARAM& playBackParam() const { return _playBack.param(); }
    YQ::PlaySpeed playSpeed() const { return _playBack.speed(); }
    int streamHandle() const { return _session->streamHandle(); }
    int connectHandle() const { return _session->connectHandle(); }
    int sdkWindowHandle() const { return _session->windowHandle(); }
    bool isUserStop() const override { return _isUserStop; }
    bool isIndependentPlay() const override { return _independent.isOn(); }
    bool isLocalRecording() const override { return _recorder.isRecording(); }
    QString localRecordFile() const { return _recorder.file(); }
    bool isServerRecording() const { return _channel.isServerRecording(); }
    bool isAlarm() const { return _channel.isAlarm(); }
    bool isSpeakerOpen() const override { return _sound.isSpeakerOpen(); }
    bool isMicrophoneOpen() const override { return _sound.isMicrophoneOpen(); }
    bool isNoData() const { return _session->isNoData(); }
    bool isConnectDirectly() const { return _channel.isConnectDirectly(); }
    bool isZoomMode() const override { return _display.isZoomMode(); }
    double zoomTimes() const { return _display.zoom().zoomTimes(); }
    // The shown part of the play widget.
    QRect playRect() const { return _display.zoom().playRect(); }
    int fisheyeMode() const { return _fisheye.mode(); }
    int fisheyeViewCount() const { return _fisheye.viewCount(); }
    int fisheyeSelectedView() const { return _fisheye.selectedView(); }
    QLabel* infoLabel() const { return _infoLabel; }
    VideoWndPlayWidget* playWidget() const { return _playWidget; }
    VideoWndTitleBar* titleBar() const { return _titleBar; }
    // A tile with bars makes its context menu and compact tool bar when
    // they are first asked for; null on a tile without bars.
    VideoWndMenu* contextMenu();
    VideoWndMacToolBar* macToolBar() override;
    QObject* view() const override { return _view; }
    PlayController* ownPlayController() const override { return _playController; }
    QTimer* reconnectTimer() const { return _reconnect.timer(); }
    QTimer* heartbeatTimer() const { return _session->heartbeatTimer(); }

    // Tests: replaces the blocking 800 ms pause of a main or sub stream
    // switch; an empty function restores it.
    static void setStreamSwitchPause(std::function<void()> pause);

signals:
    void streamEventReceived(int eventType);

public slots:
    void onControlButtonClicked(int btn, int operation);
    void onZoomButtonClicked(int, int);
    void onPlayRectChanged(double xRatio, double yRatio, double zoomTimes);
    void onToolBarIsHided(bool hide);
    void onToolBarBtnClicked(int actionType, void* param = nullptr);
    void onTimeLineDateTimeChanged(const QDateTime& dt, bool bReset);
    void onTimeLineDragMoved();
    void onTimeLineDragMovingStop();
    void onReconnectTimeout();
    void onPlayControlTypeChanged(YQ::PlayControlType type);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool getDeviceInfo(CTreeNodeInfo* node);
    bool lookUpChannel(char* channelGuid, bool connectDirectly) override;
    bool lookUpInitNode() override;
    bool hasInitNode() const override { return initNode() != nullptr; }
    // Whether a playback of the view goes by piece, asked only when needed.
    std::function<bool()> playBackByFile() const;
    void setPlaying(bool playing) override;
    bool isDeletePending() const override { return _deletePending; }
    void endStopWait() override;
    void postStreamEvent(int eventType) override;
    bool isLivePlay() const override { return _playType == YQ::RealPlay; }
    bool isPreviewTile() const override { return _videoWndType == PreviewTile; }
    void switchStream(int streamType, bool pause) override;
    void setFisheyeMode(int mode, int viewCount) override;
    void setZoomMode(bool zoomMode) override;
    bool mayRecordLocally() const override;
    void seekPlaying(unsigned int seconds) override;
    TilePlayback::Route playRoute();
    QPoint tipPoint() const override;
    double pictureAspect() const override;
    void refreshMenu(VideoWndMenu* menu) override;
    PlayController* viewController() const override;
    QByteArray channelGuid() const override;
    bool isLiveTab() const override;
    bool isPlayBackTab() const override;
    bool isNormalState() const override;
    VideoWndMacToolBar* madeMacToolBar() const override { return _bars.madeMacToolBar(); }
    void finishDelete();

    // Window, connection, stream and their worker; first made, last gone.
    // A child of the tile too, so that its worker is found among the tile's.
    std::unique_ptr<TileSession> _session;
    VideoWndTitleBar* _titleBar = nullptr;
    VideoWndPlayWidget* _playWidget = nullptr;
    QLabel* _infoLabel = nullptr;

    // The channel, its devices and its marks.
    TileChannel _channel;
    // The recorded stream's parameters and its controls.
    TilePlayback _playBack;
    int _defaultStreamType = 1;
    // The fisheye expansion and its picked view.
    TileFisheye _fisheye;
    YQ::_VIDEO_WND_INFO _videoWndInfo;
    YQ::PlayType _playType = YQ::RealPlay;
    bool _isPlaying = false;

    // Local recording and snapshots.
    TileRecorder _recorder{this};
    // Stretch and digital zoom.
    TileDisplay _display;
    // Sound, talk and PTZ.
    TileSoundPtz _sound{this};
    // The menu, tool-bar and page commands, routed to the tile's calls.
    TileActions _actions{*this};
    // The tile's own PTZ buttons, drags, presses and the wheel.
    TileInput _input{*this, {*_session, _sound, _display, _fisheye}};

    bool _isBreaking = false;
    bool _isUserStop = false;
    // Playing apart from the view, on the tile's own time line.
    TileIndependentPlay _independent{*this};
    VideoWndType _videoWndType = CellTile;
    // The automatic reconnection's timer and back-off.
    TileReconnect _reconnect{this};
    // The stream's opening, its events and the stop of all that hangs on it.
    TileStreamState _streamState{*this, {*_session, _recorder, _sound, _reconnect, _fisheye, _channel, _playBack}};
    // The context menu, the compact tool bar and the placing of the widgets.
    TileBars _bars{*this, *this, {_actions, _independent, _display}};
    PlayController* _playController = nullptr;
    QObject* _view = nullptr;
    // The nested loop of a stop that waits for the connect worker.
    QEventLoop* _stopWait = nullptr;
    // safeDelete came while an outer stop waited: that stop deletes.
    bool _deletePending = false;
};
