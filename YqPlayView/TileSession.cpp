/*
 * Opens a stream on a worker thread and hands the result back to the GUI thread. open() shares an
 * Opening block with the worker, runOpening() fills it with the login result and the stream
 * handle, and takeResult() moves these into the session after finished(). From open() until
 * takeResult() _connectFinished is false, and events are held rather than handled. Closing takes
 * the SDK callbacks off first and leaves the slow calls to StreamCloser.
 */
#include "TileSession.h"

#include "StreamCloser.h"
#include "TileStatusText.h"

#include <ConnectDeviceThread.h>
#include <qd/QdClientSDK.h>

#include <QDateTime>
#include <QTimer>

TileSession::TileSession(QObject* parent) : QObject(parent)
{
    _worker = new ConnectDeviceThread(this);
    connect(_worker, &QThread::finished, this, &TileSession::finished);
    _heartbeatTimer = new QTimer(this);
    connect(_heartbeatTimer, &QTimer::timeout, this, &TileSession::sendHeartbeat);
}

TileSession::~TileSession()
{
    shutDown();
}

void TileSession::createWindow(void* nativeWindow)
{
    __tagQdWindowDesc window;
    qd::zeroFill(window);
    window.nativeWindow = nativeWindow;
    _windowHandle = QdSdkCreateWindow(&window);
}

void TileSession::releaseWindow()
{
    // A window that was not created or is already released has a negative handle, so a repeated
    // release does nothing.
    if (_windowHandle < 0)
        return;
    // After the stream that drew into it has stopped, on the closer's
    // thread: a window closed under a last frame is no harm to the player.
    StreamCloser::instance().close(-1, false, -1, _windowHandle);
    _windowHandle = -1;
}

bool TileSession::isWorkerRunning() const
{
    return _worker->isRunning();
}

bool TileSession::canStopNow() const
{
    // Both tests are needed: between the worker's end and takeResult() the thread no longer runs,
    // yet its handles still wait in the Opening and a stop would miss them.
    return !_worker->isRunning() && _connectFinished;
}

bool TileSession::open(QD_DEVICE_PARAM* devices, int deviceCount, const Request& request)
{
    // Shared with the lambda given to the worker, so the block outlives a reset of _opening while
    // the worker still uses it.
    auto opening = std::make_shared<Opening>();
    opening->session = this;
    opening->windowHandle = _windowHandle;
    opening->request = request;
    _opening = opening;
    _eventsWhileConnecting.clear();
    _worker->setAfterConnect([opening](int handle) { runOpening(*opening, handle); });
    // Lowered before the worker starts, so that holdWhileConnecting() keeps events from the very
    // beginning; a refused start raises it again, as no finished() would lead to takeResult().
    _connectFinished = false;
    if (_worker->connectDevice(devices, deviceCount) != 0) {
        _connectFinished = true;
        _opening.reset();
        return false;
    }
    return true;
}

void TileSession::cancel()
{
    // The worker looks at this flag before and after the login. A cancel that comes later does not
    // interrupt the opening, and the stream is then closed through the handles it leaves.
    if (_opening)
        _opening->cancelled = true;
}

TileSession::Result TileSession::takeResult()
{
    const int handle = _worker->getConnectHandle();
    std::shared_ptr<Opening> opening = std::move(_opening);
    _connectFinished = true;
    // Any negative handle becomes -1, the value that stands for no connection throughout this
    // class.
    _connectHandle = handle >= 0 ? handle : -1;
    // A stream is taken over only along with its connection, and its kind comes from the request,
    // since the tile's play type may have changed meanwhile.
    if (opening && opening->streamHandle >= 0 && _connectHandle >= 0) {
        _streamHandle = opening->streamHandle;
        _streamIsPlayBack = opening->request.playBack;
    }
    Result result;
    // The swap hands over the held events and leaves the list empty in one step.
    result.events.swap(_eventsWhileConnecting);
    result.connected = _connectHandle >= 0;
    // loginResult starts at -1, so an opening cancelled before the login counts as not logged in.
    result.loggedIn = opening && opening->loginResult >= 0;
    return result;
}

bool TileSession::holdWhileConnecting(int eventType)
{
    if (_connectFinished)
        return false;
    _eventsWhileConnecting.push_back(eventType);
    return true;
}

// On the connect worker: the calls of the main road after the connection,
// in their order; each text is queued to the tile before the call after it.
void TileSession::runOpening(Opening& opening, int connectHandle)
{
    TileSession* session = opening.session;
    const auto step = [session](int type) {
        // Queued, because this runs on the worker while the tile's texts belong to the GUI thread.
        // The session is the context object, so Qt drops calls still pending when it is destroyed.
        QMetaObject::invokeMethod(session, [session, type] { emit session->openingStep(type); }, Qt::QueuedConnection);
    };
    if (opening.cancelled)
        return;
    step(TileStatusText::InfoConnectionSuccess);
    opening.loginResult = QdSdkLoginDevice(connectHandle);
    if (opening.loginResult < 0 || opening.cancelled)
        return;
    step(TileStatusText::InfoLoginOk);
    // Set before the stream is opened, so that events from its first moments already have a
    // receiver.
    QdSdkSetEventCallback(connectHandle, &TileSession::callbackStreamEvent, session);
    Request& request = opening.request;
    int stream = -1;
    if (request.playBack) {
        // The copied pointer still refers to the tile's own piece. It is turned to the copy in
        // this request, so that the worker does not read data the GUI thread may change. A null
        // pointer stays null: that playback is not by piece.
        if (request.playBackParam.elements != nullptr)
            request.playBackParam.elements = &request.piece;
        stream = QdSdkPlayback(connectHandle, &request.channel, &request.playBackParam);
    } else {
        stream = QdSdkRealplay(connectHandle, &request.channel);
    }
    if (stream < 0)
        return;
    // Stored before the start calls, so that the stream is closed later even when its start fails.
    opening.streamHandle = stream;
    QdSdkSetPlayWindow(stream, opening.windowHandle);
    if (request.fisheye)
        QdSdkSetDisplayMode(stream, 1);
    QdSdkSetVideoDrawCallback(stream, &TileSession::callbackVideoDraw, session);
    if (request.playBack)
        QdSdkSetPlayerPositionCallback(stream, &TileSession::callbackPlaybackPosition, session);
    step(TileStatusText::InfoStreamStarting);
    if (request.playBack) {
        // The result is only logged; the tile moves on through the Started and StartFailed events.
        const int ret = QdSdkStartPlayback(stream);
        qDebug("QdSdkStartPlayback(),ret:%d,channel:%s,startTime:%s", ret, qd::readText(request.channel.name).c_str(),
               qPrintable(QDateTime::fromSecsSinceEpoch(request.playBackParam.startTime)
                              .toString("yyyy-MM-dd HH:mm:ss")));
    } else {
        const int ret = QdSdkStartRealplay(stream);
        qDebug("QdSdkStartRealplay(),ret:%d", ret);
    }
}

void TileSession::closeStreamAndConnection()
{
    // Nothing of the SDK calls back into the tile once these have returned;
    // the stop, the log-out and the disconnect follow on the closer's
    // thread, in this order.
    if (_streamHandle >= 0) {
        QdSdkSetVideoDrawCallback(_streamHandle, nullptr, nullptr);
        if (_streamIsPlayBack)
            QdSdkSetPlayerPositionCallback(_streamHandle, nullptr, nullptr);
    }
    if (_connectHandle >= 0)
        QdSdkSetEventCallback(_connectHandle, nullptr, nullptr);
    if (_streamHandle >= 0 || _connectHandle >= 0)
        StreamCloser::instance().close(_streamHandle, _streamIsPlayBack, _connectHandle);
    // With both handles at -1 a second call finds nothing to close.
    _streamHandle = -1;
    _connectHandle = -1;
}

void TileSession::shutDown()
{
    // Only a tile deleted without safeDelete gets here with work running:
    // nothing of the SDK may call back into a deleted tile.
    if (_worker->isRunning())
        _worker->wait();
    // True when the worker has ended but takeResult() did not run. The handles are then fetched
    // here, after the wait, because the worker writes the Opening until its end.
    if (!_connectFinished && _connectHandle < 0) {
        _connectHandle = _worker->getConnectHandle();
        if (_opening && _opening->streamHandle >= 0 && _connectHandle >= 0) {
            _streamHandle = _opening->streamHandle;
            _streamIsPlayBack = _opening->request.playBack;
        }
    }
    // What the worker left is taken: a second shut-down closes nothing.
    _connectFinished = true;
    _opening.reset();
    // The stream goes to the closer before the window it draws into.
    closeStreamAndConnection();
    releaseWindow();
}

void TileSession::sendHeartbeat()
{
    if (_connectHandle > 0)
        QdSdkSendHeartbeat(_connectHandle);
    qDebug("---send hearbeat---");
}

// ---------------------------------------------------------------------------
// SDK callbacks (SDK threads)

int TileSession::callbackStreamEvent(QD_EVENT_INFO* event, int, int, void* user)
{
    // Just the event's number crosses to the GUI thread; a queued connection copies it, so nothing
    // there depends on the SDK's record.
    if (event != nullptr && user != nullptr)
        emit static_cast<TileSession*>(user)->streamEvent(event->type);
    return 0;
}

void TileSession::callbackVideoDraw(void*, void*) {}

int TileSession::callbackPlaybackPosition(QD_POSITION_PARAM* position, void* user)
{
    if (user == nullptr || position == nullptr)
        return 0;
    auto* session = static_cast<TileSession*>(user);
    // Written on the SDK's thread and read on the GUI thread, hence the atomics. A position report
    // also lifts the no-data mark that setNoData() left.
    session->_playingTime = static_cast<int>(position->time);
    session->_noData = false;
    return 0;
}
