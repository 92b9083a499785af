/*
 * Ties one video cell of the view to the parts that do its work: most methods pass a call on to
 * the stream state, session, recorder, sound, display or input part and redraw the title bar when
 * that part reports a change. Session events arrive through queued signals and go to the stream
 * state, which calls back into the tile for texts, recording and reconnection. A stream is opened
 * only on a stopped tile, so the methods that switch something call autoStop first and open
 * afterwards. autoStop may turn a nested event loop while the connect worker runs, so other calls
 * can reach the tile in the middle of it; _isBreaking and _deletePending keep those calls in
 * order.
 */
#include "VideoWnd.h"

#include "BitRateText.h"
#include "CellItemWriter.h"
#include "StyleSheetSetter.h"
#include "TileLayout.h"
#include "VideoWndActionType.h"
#include "VideoWndMacToolBar.h"
#include "VideoWndMenu.h"
#include "VideoWndPlayWidget.h"
#include "VideoWndProperty.h"
#include "VideoWndTitleBar.h"

#include <ClientParams.h>
#include <PlayController.h>
#include <SimpleTimeLine.h>
#include <YqLogic.h>
#include <qd/QdClientSDK.h>
#include <qd/QdEvents.h>
#include <sharedata/CClient.h>
#include <sharedata/CSystemInfo.h>
#include <sharedata/CTreeNodeInfo.h>

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kTitleHeight = TileLayout::kTitleHeight;
constexpr int kSwitchPauseMs = 800;
const char* const kDirectStyle =
    ".QLabel{background-color:transparent;color:yellow;font-size:18px;text-align:center;}";

// One function shared by all tiles; while it is empty, switchStream sleeps for kSwitchPauseMs
// instead. The local static is built at first use, so it does not depend on the order of static
// initialisation.
std::function<void()>& streamSwitchPause()
{
    static std::function<void()> pause;
    return pause;
}

} // namespace

// Builds the widgets first, then hands them to the bars, and connects the session last. Without
// bars the tile gets no PlayController of its own.
VideoWnd::VideoWnd(bool withBars, QWidget* parent)
    : AutoHideSupportWidget(parent), _session(std::make_unique<TileSession>(this))
{
    _videoWndInfo.channelGuid = _channel.channel().guid;

    _titleBar = new VideoWndTitleBar(kTitleHeight, this);
    _playWidget = new VideoWndPlayWidget(this);
    _playWidget->setMouseTracking(true);
    // winId() makes Qt create a native window for the play widget if it has none yet, so the
    // session gets a real handle.
    _session->createWindow(reinterpret_cast<void*>(_playWidget->winId()));
    _infoLabel = new QLabel(this);
    _infoLabel->setObjectName("videoInfoLabel");
    _infoLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    _infoLabel->setWordWrap(true);
    // Addresses and names come from outside: never read as markup.
    _infoLabel->setTextFormat(Qt::PlainText);
    _infoLabel->hide();

    _bars.attach({_titleBar, _playWidget, _infoLabel}, withBars);
    if (withBars) {
        _playController = new PlayController(this);
        connect(_playController, &PlayController::playControlTypeChanged, this, &VideoWnd::onPlayControlTypeChanged);
    }

    connect(_session.get(), &TileSession::finished, this, [this] { _streamState.onOpened(); });
    // A step's text, queued from the worker before what follows it.
    connect(_session.get(), &TileSession::openingStep, this,
            [this](int infoType) { _streamState.onOpeningStep(infoType); });
    // On the SDK's thread: the tile's own signal posts the event over.
    connect(_session.get(), &TileSession::streamEvent, this, &VideoWnd::streamEventReceived, Qt::DirectConnection);
    // Queued, because the signal may be emitted on the SDK's thread while the stream state belongs
    // to the GUI thread. postStreamEvent emits the same signal, so its events line up behind those
    // already posted.
    connect(this, &VideoWnd::streamEventReceived, this, [this](int eventType) { _streamState.onEvent(eventType); },
            Qt::QueuedConnection);
    connect(_reconnect.timer(), &QTimer::timeout, this, &VideoWnd::onReconnectTimeout);

    QPalette black = palette();
    black.setColor(QPalette::Window, QColor(0, 0, 0, 255));
    setPalette(black);
    setAutoFillBackground(true);
}

// The session is shut down here, while the tile's members still exist, because its signals lead
// into them.
VideoWnd::~VideoWnd()
{
    qDebug("###################~VideoWnd()");
    _session->shutDown();
}

// ---------------------------------------------------------------------------
// Cell window interface

void VideoWnd::preSetTab()
{
    autoStop();
}

// Tabs other than live and playback leave _playType as it was. autoUpdate has to come before
// autoStart: it clears the user's stop, which would otherwise keep the channel from starting.
void VideoWnd::setTab(YQ::TabType tab)
{
    IChild::setTab(tab);
    if (tab == YQ::RealPlayTab)
        _playType = YQ::RealPlay;
    else if (tab == YQ::PlayBackTab)
        _playType = YQ::PlayBack;
    autoUpdate();
    autoStart();
}

void VideoWnd::setState(YQ::StateType state)
{
    IChild::setState(state);
    autoUpdate();
    autoStart();
}

// Only records tab, state and view; unlike setTab and setState it starts nothing.
void VideoWnd::init(YQ::TabType tab, YQ::StateType state, void* view)
{
    IChild::setTab(tab);
    IChild::setState(state);
    _view = static_cast<QObject*>(view);
}

void VideoWnd::unInit(void*)
{
    // Stopped before the view is dropped: while the stop waits, events can still reach code that
    // asks for the controller through _view.
    autoStop();
    _view = nullptr;
}

void VideoWnd::setNotify(const YQ::_NOTIFY_PARAM* notification)
{
    _actions.notify(notification);
}

void VideoWnd::setEvent(const QD_EVENT_INFO* event, int, int)
{
    if (_channel.applyEvent(event))
        updateTitleBar();
}

// Returns null in the setting state and for a tile without a context menu, so callers must allow
// for that. The menu is brought up to date at each request.
QMenu* VideoWnd::menu()
{
    if (state() == YQ::SettingState || contextMenu() == nullptr)
        return nullptr;
    VideoWndMenu* menu = contextMenu();
    menu->updateMenu(this);
    return menu;
}

VideoWndMenu* VideoWnd::contextMenu()
{
    return _bars.contextMenu();
}

VideoWndMacToolBar* VideoWnd::macToolBar()
{
    return _bars.macToolBar();
}

void VideoWnd::refreshMenu(VideoWndMenu* menu)
{
    menu->updateMenu(this);
}

void VideoWnd::setClicked(bool clicked)
{
    IChild::setClicked(clicked);
    updateTitleBar();
    if (clicked) {
        qDebug("clicked guid: %s", _channel.guid().constData());
        // The notification carries the address of a local, which is valid only for the duration of
        // the call.
        const bool scaleIsOne = pictureAspect() == 1.0;
        notify(YQ::NotifyTileScale, &scaleIsOne);
    } else if (_session->streamHandle() >= 0) {
        QdSdkPaintClean(_session->streamHandle());
    }
}

// A failed lookup leaves its text on the tile and ends here, so neither the alarm and recording
// status is read nor a stream started.
void VideoWnd::setNode(CTreeNodeInfo* initNode, CTreeNodeInfo* viewItemNode)
{
    IChild::setNode(initNode, viewItemNode);
    if (!getDeviceInfo(initNode)) {
        showInfoText(TileStatusText::InfoDeviceError);
        return;
    }
    showInfoText(TileStatusText::InfoNotStart);
    // A copy of the guid, since the status calls take a writable char*.
    QByteArray guid = _channel.guid();
    _channel.readAlarm(guid.data());
    getRecordStatus(guid.data());
    autoUpdate();
    autoStart();
}

// Outside the setting state only a channel node is accepted; in it the base class decides.
bool VideoWnd::canDrop(CTreeNodeInfo* node)
{
    if (state() != YQ::SettingState)
        return node != nullptr && node->GetTreeNodeType() == TreeNodeType_Channel;
    return IChild::canDrop(node);
}

// Refused in zoom mode and on an expanded fisheye picture; a fisheye that is not expanded can
// still be moved.
bool VideoWnd::canDragMove()
{
    if (_display.isZoomMode())
        return false;
    return !(isFisheye() && _fisheye.isExpanded());
}

// The same tile object lives on through changes of state and, below, of tab, which is why setState
// and setTab reset and restart it themselves.
bool VideoWnd::createNewWhenStateChanged(YQ::StateType)
{
    return false;
}

bool VideoWnd::createNewWhenTabChanged(YQ::TabType)
{
    return false;
}

QWidget* VideoWnd::createPropertyWidget()
{
    // Created without a parent, so the caller has to take it over.
    auto* panel = new VideoWndProperty(nullptr);
    panel->init(this);
    return panel;
}

// Refills and returns the tile's one member structure, so a pointer kept by the caller sees later
// changes. playControlType is not refreshed here; setPlaying, pause, resume and seekPlaying keep
// it current.
YQ::_VIDEO_WND_INFO* VideoWnd::info()
{
    _videoWndInfo.channelGuid = _channel.channel().guid;
    _videoWndInfo.playing = _isPlaying;
    _videoWndInfo.playTime = _session->playingTime();
    _videoWndInfo.playSpeed = _playBack.speed();
    return &_videoWndInfo;
}

void VideoWnd::setScale(double scale)
{
    // The base class gets any scale, but only a positive one leads to a new layout.
    IChild::setScale(scale);
    if (scale > 0)
        adjustPos();
}

void VideoWnd::setTitleRightRoom(int pixels)
{
    _titleBar->setRightRoom(pixels);
}

// Enlarging a playing live tile switches it to the main stream, shrinking it back to the sub
// stream, if the client's settings allow that. The type is changed between stop and open because a
// stream takes it when it is opened.
void VideoWnd::setMax(bool max)
{
    IChild::setMax(max);
    if (tab() != YQ::RealPlayTab || _session->streamHandle() < 0)
        return;
    if (!ClientParams().autoSwitchBitStream())
        return;
    autoStop();
    _channel.channel().streamType = max ? QD_STREAM_MAIN : QD_STREAM_SUB;
    _streamState.open();
}

void VideoWnd::setPos(int x, int y, int w, int h)
{
    setGeometry(x, y, w, h);
}

void VideoWnd::setShow(bool show)
{
    setVisible(show);
}

// Repeated calls do nothing. The mark is set before anything else because autoStop can turn the
// event loop, and nothing may open a stream from there any more.
void VideoWnd::safeDelete()
{
    if (_deletePending)
        return;
    _deletePending = true;
    hide();
    setGeometry(0, 0, 0, 0);
    // An outer stop that still waits for the connect worker has this tile
    // on its stack: that stop finishes the deletion.
    if (_isBreaking)
        return;
    autoStop();
    finishDelete();
}

// Gives the window back before the play widget goes. deleteLater keeps the object alive until
// control returns to an event loop, so methods still on the stack can finish.
void VideoWnd::finishDelete()
{
    _session->releaseWindow();
    qDebug("################### delete now");
    deleteLater();
}

int VideoWnd::type()
{
    return 1;
}

void VideoWnd::updateViewItemNode(CTreeNodeInfo* viewItemNode, const YQ::_NOTIFY_PARAM* reason)
{
    CellItemWriter::writeCamera(viewItemNode, state() == YQ::SettingState, reason, _defaultStreamType);
}

// ---------------------------------------------------------------------------
// Kind and stream

void VideoWnd::setVideoWndType(VideoWndType type)
{
    _videoWndType = type;
    // The preview form drops the title bar at once, not at the next resize.
    adjustPos();
}

void VideoWnd::setDefaultBitStream(__enumQdStreamType type)
{
    _defaultStreamType = type;
}

// Unlike setDefaultBitStream, this also changes the channel's current type; a running stream is
// not reopened.
void VideoWnd::setRequestedStreamType(int type)
{
    _channel.channel().streamType = static_cast<__enumQdStreamType>(type);
    _defaultStreamType = type;
}

// ---------------------------------------------------------------------------
// Device lookup and connection

bool VideoWnd::lookUpChannel(char* channelGuid, bool connectDirectly)
{
    return _channel.lookUp(channelGuid, connectDirectly, _playType == YQ::RealPlay, playBackByFile());
}

bool VideoWnd::getDeviceInfo(CTreeNodeInfo* node)
{
    // The default stream type is passed by address, so the lookup can change it.
    return _channel.lookUp(node, _playType == YQ::RealPlay, playBackByFile(), &_defaultStreamType);
}

bool VideoWnd::lookUpInitNode()
{
    return getDeviceInfo(initNode());
}

// A callable rather than a value, so the view's controller is asked only if the lookup calls it.
// It captures this tile and must not outlive it.
std::function<bool()> VideoWnd::playBackByFile() const
{
    return [this] { return viewController()->playbackMode() == QD_SEARCH_MODE_BY_FILE; };
}

void VideoWnd::connectDevice()
{
    _streamState.open();
}

// Does nothing unless autoStop is waiting. Ending the pass early is harmless, since autoStop
// checks canStopNow() again before it goes on.
void VideoWnd::endStopWait()
{
    if (_stopWait != nullptr)
        _stopWait->quit();
}

void VideoWnd::postStreamEvent(int eventType)
{
    emit streamEventReceived(eventType);
}

// ---------------------------------------------------------------------------
// Starting and stopping

void VideoWnd::startRealPlay(char* channelGuid, __enumQdStreamType type)
{
    _streamState.startRealPlay(channelGuid, type);
}

void VideoWnd::startPlayBack(char* channelGuid, unsigned int startTime)
{
    _streamState.startPlayBack(channelGuid, startTime);
}

void VideoWnd::autoStart()
{
    _streamState.autoStart();
}

// Stops the stream, waiting for the connect worker if it still runs. A call made during that wait
// returns at once with the stream possibly still open; the outer call completes the stop.
void VideoWnd::autoStop()
{
    if (_isBreaking) {
        qDebug("autoStop()--------- wait to stop");
        return;
    }
    _isBreaking = true;
    _session->cancel();
    // Tells the two deletion cases apart. If safeDelete made this call, the mark is already set
    // and safeDelete finishes the deletion itself. If safeDelete comes in during the wait, it
    // returns early, and the end of this method finishes the deletion.
    const bool deletingAlready = _deletePending;
    if (!canStopNow()) {
        qDebug("################### stop later");
        // Turns the event loop, user input left out, until the worker's
        // result has been taken; the session's finished signal ends each pass.
        QEventLoop wait;
        // Points to a local loop, so it must be cleared as soon as the wait is over.
        _stopWait = &wait;
        connect(_session.get(), &TileSession::finished, &wait, &QEventLoop::quit);
        // A pass can end while the session is still busy, so the condition is checked again each
        // time.
        while (!canStopNow())
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        _stopWait = nullptr;
    }
    qDebug("################### stop now");
    _streamState.stopAll(true);
    _isBreaking = false;
    if (_deletePending && !deletingAlready)
        finishDelete();
}

// Goes straight to the stream state, without autoStop's cancellation and wait for the connect
// worker.
void VideoWnd::stopAll(bool showStopText)
{
    _streamState.stopAll(showStopText);
}

bool VideoWnd::canStopNow() const
{
    return _session->canStopNow();
}

// Stricter than not playing: an open connection, a running heartbeat or a pending reconnection
// also counts as activity. During a reconnection delay, for instance, both stream and connection
// may be closed and the result is still false.
bool VideoWnd::isAllStop() const
{
    return _session->canStopNow() && !_isPlaying && _session->streamHandle() == -1 &&
           _session->connectHandle() == -1 && !_recorder.isRecording() && !_sound.isSpeakerOpen() && !_sound.isMicrophoneOpen() &&
           !_session->heartbeatTimer()->isActive() &&
           !_reconnect.isActive();
}

void VideoWnd::setPlaying(bool playing)
{
    _isPlaying = playing;
    // Replaces a paused state too, so the reported control starts again at forward with each new
    // playing state.
    _videoWndInfo.playControlType = playing ? YQ::PlayControlForward : YQ::PlayControlStop;
    updateTitleBar();
}

// Puts the tile back to its starting point for a new tab, state or node: no user stop, no
// independent playback, time line stopped.
void VideoWnd::autoUpdate()
{
    _isUserStop = false;
    _independent.reset();
    updateTitleBar();
    if (_bars.madeMacToolBar() != nullptr)
        _bars.madeMacToolBar()->timeLine()->setPlayControlType(TimeLine::ControlStop);
    adjustPos();
}

// ---------------------------------------------------------------------------
// Stream events, reconnection, overlay texts

void VideoWnd::reconnect(int delayMs)
{
    if (_videoWndType == PreviewTile)
        return;
    // Noted before stopAll, which ends the recording; afterwards isRecording() could no longer
    // tell that one has to be resumed.
    if (_recorder.isRecording())
        _recorder.setResumePending(true);
    _streamState.stopAll(false);
    // Started after stopAll, which ends the timers and would cancel this one as well.
    _reconnect.start(delayMs);
}

void VideoWnd::onReconnectTimeout()
{
    // The timer goes first: isAllStop() counts an active one, and open() works only on a stopped
    // tile.
    _reconnect.stop();
    _streamState.open();
    qDebug("---autoReconnect()---");
}

// Label and play widget take turns. The label is shown for each text, and only a successful start
// swaps the video back in.
void VideoWnd::showInfoText(InfoType type)
{
    _infoLabel->show();
    _playWidget->hide();
    if (_channel.isConnectDirectly())
        setStyleSheetWhenChanged(_infoLabel, kDirectStyle);
    _infoLabel->setText(TileStatusText::text(type, _playType == YQ::RealPlay, _channel.address()));
    if (type == TileStatusText::InfoStreamStartOk) {
        _infoLabel->hide();
        _playWidget->show();
    }
}

// ---------------------------------------------------------------------------
// Playback control

PlayController* VideoWnd::viewController() const
{
    return yqPlayController(_view);
}

QByteArray VideoWnd::channelGuid() const
{
    return _channel.guid();
}

bool VideoWnd::isLiveTab() const
{
    return tab() == YQ::RealPlayTab;
}

bool VideoWnd::isPlayBackTab() const
{
    return tab() == YQ::PlayBackTab;
}

bool VideoWnd::isNormalState() const
{
    return state() == YQ::NormalState;
}

// Built anew for each call, so that a control uses the current connection. It points into _channel
// and is not meant to be kept.
TilePlayback::Route VideoWnd::playRoute()
{
    return {_session->connectHandle(), _channel.devices(), _channel.deviceCount(), &_channel.channel()};
}

void VideoWnd::pause()
{
    // The reported control changes only when the call succeeded, so a refused pause leaves the
    // tile shown as playing.
    if (_playBack.pause(playRoute()))
        _videoWndInfo.playControlType = YQ::PlayControlPause;
}

void VideoWnd::resume()
{
    if (_playBack.resume(playRoute()))
        _videoWndInfo.playControlType = YQ::PlayControlForward;
}

void VideoWnd::nextFrame()
{
    _playBack.nextFrame(playRoute());
}

void VideoWnd::speedTo(YQ::PlaySpeed speed)
{
    _playBack.speedTo(playRoute(), speed);
}

void VideoWnd::positionTo(unsigned int time)
{
    _playBack.positionTo(playRoute(), time);
}

void VideoWnd::setPlayBackStartTime(unsigned int time)
{
    // A named copy keeps the text alive for the whole call that takes its c_str().
    const std::string guid = qd::readText(_channel.channel().guid);
    _playBack.setStartTime(time, viewController()->playbackMode(), _view, guid.c_str());
}

void VideoWnd::playControl(YQ::PlayControlType type)
{
    if (!_channel.isFound())
        return;
    VideoWndMacToolBar* toolBar = _bars.madeMacToolBar();
    // In independent play the tile's own time line follows the command, before it is known whether
    // the command has any effect. The cast relies on both enumerations numbering their controls
    // alike.
    if (_independent.isOn() && toolBar != nullptr) {
        toolBar->timeLine()->setPlayControlType(static_cast<TimeLine::TimeLineControlType>(type));
        toolBar->updateBtnIcon(this);
    }
    switch (type) {
    case YQ::PlayControlForward:
        // Forward resumes and synchronises a playing tile, and opens a stream on one that is all
        // stopped. In between, for example while a reconnection is pending, it does nothing.
        if (_isPlaying) {
            resume();
            synchronizePlay();
        } else if (isAllStop()) {
            PlayController* controller = _independent.leadController();
            unsigned int start = 0;
            // A time that cannot be turned into seconds leaves the tile stopped. The start time is
            // set before the open, whose request depends on it.
            if (!TilePlayback::secondsOf(controller->playTime(), &start))
                return;
            setPlayBackStartTime(start);
            _streamState.open();
        }
        return;
    case YQ::PlayControlStop:
        autoStop();
        return;
    case YQ::PlayControlPause:
        pause();
        return;
    case YQ::PlayControlNextFrame:
        nextFrame();
        return;
    default:
        return;
    }
}

void VideoWnd::synchronizePlay()
{
    _independent.synchronize();
}

void VideoWnd::enterIndependentPlay()
{
    _independent.enter();
}

void VideoWnd::quitIndependentPlay()
{
    _independent.quit();
}

void VideoWnd::onPlayControlTypeChanged(YQ::PlayControlType type)
{
    _independent.onControlTypeChanged(type);
}

void VideoWnd::onTimeLineDateTimeChanged(const QDateTime& dt, bool bReset)
{
    _independent.onTimeChanged(dt, bReset);
}

void VideoWnd::onTimeLineDragMoved()
{
    _independent.onDragMoved();
}

void VideoWnd::onTimeLineDragMovingStop()
{
    _independent.onDragStopped();
}

// ---------------------------------------------------------------------------
// Local recording and snapshot

void VideoWnd::startLocalRecord()
{
    // The title bar is redrawn only when the recorder reports success, as with the sound calls
    // below.
    if (_recorder.start(_session->streamHandle(), channelName()))
        updateTitleBar();
}

// The recorder fills the message for the view; when it returns false there is nothing to show and
// the title bar stays as it is.
void VideoWnd::stopLocalRecord(int reason)
{
    QStringList message;
    if (!_recorder.stop(_session->streamHandle(), reason, channelName(), &message))
        return;
    updateTitleBar();
    notify(YQ::NotifyShowMessage, &message);
}

void VideoWnd::snapshot()
{
    QStringList message;
    if (_recorder.snapshot(_session->streamHandle(), channelName(), &message))
        notify(YQ::NotifyShowMessage, &message);
}

// ---------------------------------------------------------------------------
// Sound, talk, PTZ, channel status

void VideoWnd::openSpeaker()
{
    if (_sound.openSpeaker(_session->streamHandle(), channelName()))
        updateTitleBar();
}

void VideoWnd::closeSpeaker()
{
    if (_sound.closeSpeaker(_session->streamHandle()))
        updateTitleBar();
}

void VideoWnd::openMicrophone()
{
    if (_sound.openMicrophone(_session->streamHandle()))
        updateTitleBar();
}

void VideoWnd::closeMicrophone()
{
    if (_sound.closeMicrophone(_session->streamHandle()))
        updateTitleBar();
}

QPoint VideoWnd::tipPoint() const
{
    return _sound.tipPoint();
}

// Dropped unless the tile is the clicked one and has a connection. The command goes over the
// device connection, whereas fisheyePtzControl works on the stream.
void VideoWnd::ptzControl(const QD_PTZ_PARAM* param)
{
    if (param == nullptr || !isClicked() || _session->connectHandle() < 0)
        return;
    _sound.ptzControl(*param, _session->connectHandle(), _channel.devices(), _channel.deviceCount(), &_channel.channel());
}

void VideoWnd::getRecordStatus(char* channelGuid)
{
    if (_channel.readRecordStatus(channelGuid))
        updateTitleBar();
}

// Without a stream the caller's text stays untouched.
void VideoWnd::calcBitRate(QString& text)
{
    if (_session->streamHandle() < 0)
        return;
    // Starts at zero, so if the SDK writes nothing, the text is that of a zero rate.
    float bytesPerSecond = 0.0f;
    QdSdkGetDataRate(_session->streamHandle(), &bytesPerSecond, nullptr);
    text = BitRateText::format(bytesPerSecond);
}

void VideoWnd::refreshWindow()
{
    QdSdkRefreshWindow(_session->streamHandle());
}

// ---------------------------------------------------------------------------
// User stop, notifications, actions

void VideoWnd::enterUserStop()
{
    if (_isUserStop)
        return;
    autoStop();
    // Set after the stop, because autoStop can turn the event loop and an autoUpdate running there
    // would clear it again.
    _isUserStop = true;
    updateTitleBar();
}

// Does nothing unless the user had stopped the tile, so a running stream is not opened a second
// time.
void VideoWnd::quitUserStop()
{
    if (!_isUserStop)
        return;
    _isUserStop = false;
    _streamState.open();
    updateTitleBar();
}

// The order decides: a tool bar command passes even in independent play or after a user stop,
// which hold back everything else. Of the rest, PTZ is only for the clicked tile.
bool VideoWnd::canAcceptNotify(const YQ::_NOTIFY_PARAM* notification) const
{
    if (notification == nullptr)
        return false;
    if (notification->type == YQ::NotifyToolBarCommand)
        return true;
    if (_independent.isOn() || _isUserStop)
        return false;
    if (notification->type == YQ::NotifyPtz)
        return isClicked();
    return true;
}

void VideoWnd::updateTitleBar()
{
    _titleBar->updateTitleBar(this);
}

// Stops, optionally pauses, and reopens with the other type. The type is written after the stop,
// so the old stream is closed under its own type.
void VideoWnd::switchStream(int streamType, bool pause)
{
    autoStop();
    if (pause) {
        // Blocks the GUI thread on purpose: the tile menu reads the switched stream when this returns.
        if (streamSwitchPause())
            streamSwitchPause()();
        else
            QThread::msleep(kSwitchPauseMs);
    }
    _channel.channel().streamType = static_cast<__enumQdStreamType>(streamType);
    _streamState.open();
}

// Applies to all tiles; an empty function brings the built-in sleep back.
void VideoWnd::setStreamSwitchPause(std::function<void()> pause)
{
    streamSwitchPause() = std::move(pause);
}

void VideoWnd::setFisheyeMode(int mode, int viewCount)
{
    _fisheye.setMode(_session->streamHandle(), mode, viewCount);
    // Zoom mode is left through the tool bar's own action, run only while it is on, so that
    // whatever the button does happens here too.
    if (_display.isZoomMode())
        onToolBarBtnClicked(DigitalZoomAction);
    QdSdkPaintClean(_session->streamHandle());
}

void VideoWnd::onToolBarBtnClicked(int actionType, void*)
{
    _actions.run(actionType);
}

bool VideoWnd::mayRecordLocally() const
{
    return _channel.hasRight(YQ::StartRecording);
}

void VideoWnd::setZoomMode(bool zoomMode)
{
    _display.setZoomMode(zoomMode);
}

void VideoWnd::seekPlaying(unsigned int seconds)
{
    // Shown as paused first: resume() sets forward only if it succeeds, so a failed one leaves the
    // tile reported as paused. The seek is sent either way.
    _videoWndInfo.playControlType = YQ::PlayControlPause;
    resume();
    positionTo(seconds);
}

// ---------------------------------------------------------------------------
// Display: zoom, pan, stretch and fisheye

void VideoWnd::setDisplayRect(double zoomTimes, const QPoint& centre)
{
    _display.zoomTo(_session->streamHandle(), zoomTimes, centre);
}

void VideoWnd::setStreach(bool stretch)
{
    // Set before adjustPos, so that the new layout already follows it.
    _display.setStretch(stretch);
    adjustPos();
}

void VideoWnd::fisheyePtzControl(const QD_PTZ_PARAM* ptz)
{
    if (ptz != nullptr)
        _fisheye.ptz(_session->streamHandle(), *ptz);
}

int VideoWnd::playWidgetW() const
{
    return _playWidget->width();
}

int VideoWnd::playWidgetH() const
{
    return _playWidget->height();
}

double VideoWnd::pictureAspect() const
{
    return _display.aspect(scale());
}

void VideoWnd::adjustPos()
{
    _bars.adjustPos();
}

// ---------------------------------------------------------------------------
// Widget events

void VideoWnd::onControlButtonClicked(int btn, int operation)
{
    _input.ringButton(btn, operation);
}

void VideoWnd::onZoomButtonClicked(int zoomType, int operation)
{
    _input.zoomButton(zoomType, operation);
}

void VideoWnd::onPlayRectChanged(double xRatio, double yRatio, double zoomTimes)
{
    _display.setRatios(_session->streamHandle(), xRatio, yRatio, zoomTimes);
}

void VideoWnd::onToolBarIsHided(bool hide)
{
    _input.barHidden(hide);
}

void VideoWnd::mousePressEvent(QMouseEvent* event)
{
    // Both sizes are passed because the play widget need not fill the tile, for example when the
    // title bar takes room.
    _input.press(event->pos(), event->button() == Qt::LeftButton, size(), _playWidget->size());
    AutoHideSupportWidget::mousePressEvent(event);
}

void VideoWnd::mouseReleaseEvent(QMouseEvent* event)
{
    AutoHideSupportWidget::mouseReleaseEvent(event);
}

void VideoWnd::mouseMoveEvent(QMouseEvent* event)
{
    _input.move(event->pos(), (event->buttons() & Qt::LeftButton) != 0, size());
    AutoHideSupportWidget::mouseMoveEvent(event);
}

void VideoWnd::wheelEvent(QWheelEvent* event)
{
    // A purely horizontal turn has y 0 and so counts like a downward one. The event is accepted
    // below, so it does not go on to the parent widget.
    _input.wheel(event->angleDelta().y() > 0);
    event->accept();
}

void VideoWnd::resizeEvent(QResizeEvent* event)
{
    // adjustPos re-derives the shown part for the play widget's new size.
    adjustPos();
    AutoHideSupportWidget::resizeEvent(event);
}
