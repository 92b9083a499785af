// One live or playback stream of a connection: the plug-in's stream on a
// context of the connection, the display it feeds and the caller's draw,
// position and frame callbacks. It reports its start (event 9) once, at the
// plug-in's word or its first frame, and its failure (event 10) when the
// plug-in refuses or nothing came within the start time.
#pragma once

#include "CallbackSlot.h"
#include "Connection.h"
#include "MediaClock.h"
#include "StreamDisplay.h"

#include <qd/QdClientSDK.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qdsdk {

class Stream : public std::enable_shared_from_this<Stream> {
public:
    Stream(std::shared_ptr<Connection> connection, MediaKind kind, const __tagQdChannelParam& channel,
           const __tagQdPlayBackParam* playback);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void setHandle(int handle);
    int handle() const { return m_handle; }
    MediaKind kind() const { return m_kind; }
    Connection& connection() { return *m_connection; }
    std::string channelGuid() const { return qd::readText(m_channel.guid); }
    std::string playbackGuid() const { return qd::readText(m_playback.playGuid); }
    bool usesMainContext() const { return m_usesMain; }

    // The plug-in's result; event 10 follows a refusal.
    int start();
    // Idempotent. No callback of the stream runs once it has returned.
    void stop();
    int control(__tagQdPlayBackCtrl* control);
    int ptz(__tagQdPtzParam* ptz);

    void setWindow(std::shared_ptr<PlayWindow> window);
    void setDisplayMode(int mode);
    void setDrawCallback(QdSdkDrawCallback callback, void* user) { m_draw.set(callback, user); }
    void setPositionCallback(QdSdkPositionCallback callback, void* user) { m_position.set(callback, user); }
    void setDataCallback(QdSdkStreamDataCallback callback, void* user);
    StreamDisplay& display() { return *m_display; }
    float dataRate();

    // Queues a start, failure or reconnection event for the caller when
    // it is one to report. The decision and the queueing are made under one
    // lock, so that the caller sees these events in the order they were
    // decided in, whichever thread each came on.
    void postStartEvent(const EventCopy& event);

    // From the plug-in and the display bridge.
    void onData(__tagQdDataParam* data);
    void onDraw(void* drawingContext);
    void onPosition();
    void onMessage(int type);
    void onContextEvent(const EventCopy& event);

private:
    bool acceptStartEventLocked(int type);
    void reportStarted();
    void reportFailed();
    void armStartTimeout();
    static int stallCheckMs(int stallMs);
    void armStallCheck(int stallMs);
    void checkStall(int stallMs, int64_t dueMs);
    static int64_t nowMs();
    // The frame's bytes into the rate of the second of atMs (nowMs()).
    void countBytes(int length, int64_t atMs);
    int openOnContext(DeviceContext& context);
    void closeOnContext(DeviceContext& context);
    DeviceContext* context();

    std::shared_ptr<Connection> m_connection;
    MediaKind m_kind;
    __tagQdChannelParam m_channel{};
    __tagQdPlayBackParam m_playback{};
    std::vector<__tagQdRecordElementParam> m_elements;
    int m_handle = 0;

    // Recursive: a stop from inside a callback the plug-in runs within start.
    std::recursive_mutex m_lifeMutex;
    bool m_startCalled = false;
    bool m_stopped = false;
    bool m_usesMain = false;
    std::unique_ptr<DeviceContext> m_ownContext;
    __tagQdChannelContext* m_channelContext = nullptr;

    std::unique_ptr<StreamDisplay> m_display;
    std::atomic<bool> m_windowSet{false};
    std::atomic<bool> m_hasDataCallback{false};
    CallbackSlot<QdSdkDrawCallback> m_draw;
    CallbackSlot<QdSdkPositionCallback> m_position;
    CallbackSlot<QdSdkStreamDataCallback> m_data;
    MediaClock m_clock;

    std::mutex m_stateMutex;
    bool m_started = false;
    bool m_failed = false;
    // Set by stop under the state lock: nothing is queued for the caller
    // after it.
    bool m_ending = false;
    bool m_stallReported = false;
    // Steady milliseconds of the last data, or of the start it counts from.
    std::atomic<int64_t> m_lastDataMs{0};
    int64_t m_rateSecond = -1;
    int64_t m_rateBytes = 0;
    float m_rate = 0;
    bool m_haveRate = false;
};

// The bridge's callbacks; their user value names the stream.
void relayDraw(void* drawingContext, void* user);
int relayPosition(__tagQdPositionParam* position, void* user);
int relayMessage(__enumQdMessageType type, __tagQdExportRecordParam* record, void* user);
// The plug-in's data callback of live and playback streams.
int relayStreamData(__tagQdChannelContext* channel, __tagQdDataParam* data, void* user);

} // namespace qdsdk
