// The stream session of a video tile: its play window in the client SDK, the
// connect worker that connects the channel's devices, logs in and opens and
// starts the live or recorded stream, the handles the worker leaves, the
// stream events that come while it still runs, the playback heartbeat and
// the close of stream and connection. GUI thread only, except the SDK
// callbacks, which only copy and post: the stream events go out through
// streamEvent on the SDK's thread, for a queued connection.
#pragma once

#include "YqPlayViewGlobal.h"

#include <qd/QdRecords.h>

#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

class ConnectDeviceThread;
class QTimer;

class YQPLAYVIEW_EXPORT TileSession : public QObject
{
    Q_OBJECT

public:
    static constexpr int kHeartbeatMs = 20000;

    // What the worker opens after the connection, copied from the tile so
    // that no network wait reaches the GUI thread.
    struct Request {
        bool playBack = false;
        bool fisheye = false;
        QD_CHANNEL_PARAM channel;
        QD_PLAYBACK_PARAM playBackParam;
        // What playBackParam.elements points to, for a playback by piece.
        __tagQdRecordElementParam piece;
    };

    // What the worker left once it finished.
    struct Result {
        bool connected = false;
        bool loggedIn = false;
        // Stream events that came while the worker ran, in their order.
        std::vector<int> events;
    };

    explicit TileSession(QObject* parent = nullptr);
    ~TileSession() override;

    // The play window over a native window; the window is released after
    // the stream that drew into it.
    void createWindow(void* nativeWindow);
    void releaseWindow();

    int windowHandle() const { return _windowHandle; }
    int streamHandle() const { return _streamHandle; }
    int connectHandle() const { return _connectHandle; }
    bool isConnectFinished() const { return _connectFinished; }
    bool isWorkerRunning() const;
    // Nothing of the worker is left to wait for.
    bool canStopNow() const;
    QTimer* heartbeatTimer() const { return _heartbeatTimer; }

    // Starts the worker on the devices (1 or 2 records); false when it
    // refused at once.
    bool open(QD_DEVICE_PARAM* devices, int deviceCount, const Request& request);
    // A stop came: what the worker has not begun yet is left out.
    void cancel();
    // Takes the worker's handles and the events held meanwhile; called once
    // finished() came.
    Result takeResult();
    // Holds an event that came while the worker runs; false when none runs.
    bool holdWhileConnecting(int eventType);
    // Takes the callbacks off, then hands stream and connection to the
    // closer.
    void closeStreamAndConnection();
    // Waits for a worker still running and closes what it opened, window
    // included; for a tile going away.
    void shutDown();
    void sendHeartbeat();

    // What the playback's position callback last said.
    int playingTime() const { return _playingTime.load(); }
    void resetPlayingTime() { _playingTime = 0; }
    bool isNoData() const { return _noData.load(); }
    void setNoData() { _noData = true; }

signals:
    // On the SDK's thread.
    void streamEvent(int eventType);
    // A step of the worker (a TileStatusText state), queued before the call
    // after it.
    void openingStep(int infoType);
    // The worker has finished; takeResult may be called.
    void finished();

private:
    struct Opening {
        TileSession* session = nullptr;
        int windowHandle = -1;
        Request request;
        int loginResult = -1;
        int streamHandle = -1;
        std::atomic<bool> cancelled{false};
    };

    static void runOpening(Opening& opening, int connectHandle);
    static int callbackStreamEvent(QD_EVENT_INFO* event, int eventNum, int channelIndex, void* user);
    static void callbackVideoDraw(void* drawingContext, void* user);
    static int callbackPlaybackPosition(QD_POSITION_PARAM* position, void* user);

    ConnectDeviceThread* _worker = nullptr;
    QTimer* _heartbeatTimer = nullptr;
    int _windowHandle = -1;
    int _streamHandle = -1;
    int _connectHandle = -1;
    // The open stream is a playback (the tile's play type may change under
    // it).
    bool _streamIsPlayBack = false;
    bool _connectFinished = true;
    // The worker's part of the current connection, read once it finished.
    std::shared_ptr<Opening> _opening;
    std::vector<int> _eventsWhileConnecting;
    std::atomic<int> _playingTime{0};
    std::atomic<bool> _noData{false};
};
