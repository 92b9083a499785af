/*
 * Runs one live or playback stream of a connection, from opening to teardown. start opens the
 * channel on its own device context or on the connection's main one; the plug-in's data then comes
 * through relayStreamData to onData, which feeds the data callback and the display. Events are
 * posted to the connection under the stream's handle, so setHandle must come before start.
 * m_lifeMutex orders start, control, ptz and the closing; m_stateMutex guards the started, failed,
 * stall and rate state.
 */
#include "Stream.h"

#include "RecordList.h"
#include "RelayUser.h"
#include "SdkCore.h"

#include <Logsmith/Logsmith.h>
#include <qd/QdEvents.h>

#include <algorithm>
#include <chrono>

namespace qdsdk {

namespace {

// The stream whose callback the current thread is running, so that a stop
// from inside one leaves the rest of the teardown to another thread.
thread_local int t_insideStream = 0;

class InsideStream {
public:
    // The previous value is restored at the end, so a callback of one stream nested in that of
    // another leaves the outer mark intact.
    explicit InsideStream(int handle) : m_previous(t_insideStream) { t_insideStream = handle; }
    ~InsideStream() { t_insideStream = m_previous; }
    InsideStream(const InsideStream&) = delete;
    InsideStream& operator=(const InsideStream&) = delete;

private:
    int m_previous;
};

// A day in seconds: the span searched from a start or seek position when no file's end time limits
// it.
constexpr uint32_t kSearchDay = 86400;

// The shared pointer keeps the stream alive for the length of the callback; a handle no longer in
// the table gives null and the callback is dropped.
std::shared_ptr<Stream> streamOf(void* user)
{
    RelayTarget target = relayTarget(user);
    if (target.kind != RelayKind::Stream)
        return nullptr;
    return SdkCore::instance().streams().find(target.handle);
}

// Such a block carries no picture or sound, so onData drops it before it can count as a sign that
// the stream started.
bool isEndMark(const __tagQdDataParam* data)
{
    return data->data == nullptr && data->length == 0;
}

} // namespace

Stream::Stream(std::shared_ptr<Connection> connection, MediaKind kind, const __tagQdChannelParam& channel,
               const __tagQdPlayBackParam* playback)
    : m_connection(std::move(connection)), m_kind(kind), m_channel(channel)
{
    if (playback == nullptr)
        return;
    m_playback = *playback;
    // The element list is copied, as the caller's array need not outlive the constructor. The
    // stored pointer is nulled, and openOnContext points a local copy at m_elements instead.
    if (playback->elements != nullptr && playback->elementCount > 0)
        m_elements.assign(playback->elements, playback->elements + playback->elementCount);
    m_playback.elementCount = static_cast<int32_t>(m_elements.size());
    m_playback.elements = nullptr;
    uint32_t start = m_playback.startTime;
    // Playback by file begins at the first file's own start time, not at the startTime of the
    // parameters.
    if (m_playback.playMode == QD_SEARCH_MODE_BY_FILE && !m_elements.empty())
        start = m_elements.front().StartTime;
    m_clock.rebase(start);
}

Stream::~Stream()
{
    stop();
}

// Builds the display part, whose callbacks carry the handle rather than a pointer. Without a
// display bridge m_display stays null, and the stream still serves its data callback.
void Stream::setHandle(int handle)
{
    m_handle = handle;
    const DisplayEntries* display = SdkCore::instance().display();
    if (display == nullptr)
        return;
    void* user = relayUser(RelayKind::Stream, handle);
    m_display = std::make_unique<StreamDisplay>(display, DisplayCallbacks{&relayDraw, &relayPosition, &relayMessage, user});
    if (m_kind == MediaKind::Playback)
        m_display->setPlaybackStart(m_clock.now());
}

int Stream::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_lifeMutex);
    // A stream can be started once: a second call, or one after stop, returns -1 without an event.
    if (m_startCalled || m_stopped)
        return -1;
    m_startCalled = true;
    bool mainUsed = false;
    // mainUsed tells whether the stream shares the connection's main context. The choice is kept
    // in m_usesMain, because control, ptz and stop must reach the same context the channel was
    // opened on.
    m_ownContext = m_connection->mediaContext(m_kind, relayUser(RelayKind::Stream, m_handle), mainUsed);
    m_usesMain = mainUsed;
    int result = -1;
    if (mainUsed)
        result = m_connection->withMain(false, [&](DeviceContext& main) { return openOnContext(main); });
    else if (m_ownContext)
        result = openOnContext(*m_ownContext);
    if (result < 0) {
        Jw_Write_Log(300, __FUNCTION__, "stream of channel %s not opened: %d", channelGuid().c_str(), result);
        // A failed open is told twice, by the return value and by a StartFailed event.
        reportFailed();
        return -1;
    }
    // Left to run even if data comes soon: reportFailed does nothing once the stream has started.
    armStartTimeout();
    int stallMs = SdkCore::instance().settings().liveStallMs();
    if (m_kind == MediaKind::Live && stallMs > 0)
        armStallCheck(stallMs);
    return result;
}

int Stream::openOnContext(DeviceContext& context)
{
    const AccessEntries* entries = context.entries();
    // The channel context lasts until the end of stop, also when the open below fails, so this
    // function does not free it itself.
    m_channelContext = Alloc_CHANNEL_CONTEXT(static_cast<int>(context.raw()->header.id), &m_channel, 1);
    if (m_channelContext == nullptr)
        return -1;
    void* user = relayUser(RelayKind::Stream, m_handle);
    if (m_kind == MediaKind::Live) {
        if (entries->QdOpenRealplay == nullptr)
            return -1;
        return entries->QdOpenRealplay(context.raw(), m_channelContext, &relayStreamData, user);
    }
    if (entries->QdPlaybackRecord == nullptr)
        return -1;
    __tagQdPlayBackParam playback = m_playback;
    // The vector's data is lent for the call; an empty list is passed as null.
    playback.elements = m_elements.empty() ? nullptr : m_elements.data();
    if (context.route() != Route::Device)
        return entries->QdPlaybackRecord(context.raw(), m_channelContext, &playback, &relayStreamData, user);
    // The device plug-in plays from the list of its last search, so this route searches first. By
    // time, a start of 1000000 searches up to 1086400; by file, the search ends at the first
    // file's StopTime.
    uint32_t start = m_clock.now();
    uint32_t stop = start + kSearchDay;
    if (m_playback.playMode == QD_SEARCH_MODE_BY_FILE && !m_elements.empty())
        stop = m_elements.front().StopTime;
    // Held over both the search and the open, or another stream's search could replace the list in
    // between.
    std::lock_guard<std::mutex> list(SdkCore::instance().recordListMutex());
    searchRecordList(context, m_channelContext, start, stop);
    return entries->QdPlaybackRecord(context.raw(), m_channelContext, &playback, &relayStreamData, user);
}

void Stream::closeOnContext(DeviceContext& context)
{
    const AccessEntries* entries = context.entries();
    if (m_kind == MediaKind::Live) {
        if (entries->QdCloseRealplay != nullptr)
            entries->QdCloseRealplay(context.raw(), m_channelContext);
    } else if (entries->QdPlaybackStop != nullptr) {
        entries->QdPlaybackStop(context.raw(), m_channelContext);
    }
}

// Works in two steps. The first cuts off feeding, callbacks and queued work at once; the second,
// finish, closes the plug-in's channel and the display, either here or on the SDK's own thread. A
// further call returns at once, even if the second step is still to come.
void Stream::stop()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lifeMutex);
        if (m_stopped)
            return;
        // Set under the life lock, so that a control or ptz already running completes and later
        // ones fail. The lock is released again before the steps below.
        m_stopped = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Keeps a stall check that is already running from posting an event or arming the next
        // check.
        m_ending = true;
    }
    if (m_display)
        m_display->stopFeeding();
    m_draw.clear();
    m_position.clear();
    m_data.clear();
    if (m_connection)
        m_connection->purge(m_handle);
    // Everything after this point may wait for the plug-in's or the
    // player's threads; from inside one of them it runs on another thread.
    auto finish = [this] {
        std::lock_guard<std::recursive_mutex> lock(m_lifeMutex);
        // The channel is closed on the context it was opened on, and only then is the main context
        // given back or the own one destroyed.
        if (m_usesMain) {
            m_connection->endOnMain([&](DeviceContext& main) {
                closeOnContext(main);
                return 0;
            });
            m_connection->releaseMain(m_kind);
        } else if (m_ownContext) {
            closeOnContext(*m_ownContext);
            m_ownContext.reset();
        }
        // Freed after the close, which still passes it to the plug-in.
        if (m_channelContext != nullptr) {
            Free_CHANNEL_CONTEXT(m_channelContext);
            m_channelContext = nullptr;
        }
        if (m_display)
            m_display->close();
    };
    // t_insideStream is 0 outside callbacks, so a stream that never got a handle must not match
    // it.
    if (t_insideStream == m_handle && m_handle != 0) {
        // The stream object lives until the deferred part has run.
        SdkCore::instance().defer([keep = shared_from_this(), finish] { finish(); });
        return;
    }
    finish();
}

// Sends a playback command to the source and keeps the display and the clock in step. For a seek
// the display is told inside send, just before the source; for other codes it is told only after
// the source has accepted. A failed command leaves the clock unchanged.
int Stream::control(__tagQdPlayBackCtrl* control)
{
    std::lock_guard<std::recursive_mutex> lock(m_lifeMutex);
    if (!m_startCalled || m_stopped || m_channelContext == nullptr)
        return -1;
    auto send = [&](DeviceContext& context) {
        const AccessEntries* entries = context.entries();
        if (entries->QdPlaybackCtrl == nullptr)
            return -1;
        if (control->code != qd::playback_ctrl::Seek)
            return entries->QdPlaybackCtrl(context.raw(), m_channelContext, control);
        // Created unlocked, and locked only for the device route. Its scope lasts to the end of
        // send, so the searched list stays in place until the seek has read it.
        std::unique_lock<std::mutex> list(SdkCore::instance().recordListMutex(), std::defer_lock);
        if (context.route() == Route::Device) {
            // The device plug-in seeks in the list of its last search.
            list.lock();
            // The list must cover the new position, so the search starts there and spans a day.
            searchRecordList(context, m_channelContext, control->position.time, control->position.time + kSearchDay);
        }
        // Right before the source seeks, after the search: what the source
        // hands on of the position left while a search waits for the
        // device (a key frame among it would be shown after the seek) is
        // dropped, and the first frame of the new position, which may come
        // at once, is not dropped by a reset after it.
        if (m_display)
            m_display->seek(control);
        return entries->QdPlaybackCtrl(context.raw(), m_channelContext, control);
    };
    int result = m_usesMain ? m_connection->withMain(false, send) : (m_ownContext ? send(*m_ownContext) : -1);
    if (result < 0)
        return result;
    // Later positions are counted from here, as onPosition reads this clock.
    if (control->code == qd::playback_ctrl::Seek)
        m_clock.rebase(control->position.time);
    else if (m_display)
        m_display->control(control);
    return result;
}

int Stream::ptz(__tagQdPtzParam* ptz)
{
    std::lock_guard<std::recursive_mutex> lock(m_lifeMutex);
    if (!m_startCalled || m_stopped || m_channelContext == nullptr)
        return -1;
    auto send = [&](DeviceContext& context) {
        const AccessEntries* entries = context.entries();
        if (entries->QdPtzControl == nullptr)
            return -1;
        return entries->QdPtzControl(context.raw(), m_channelContext, ptz);
    };
    // Without a shared or an own context there is nowhere to send the command, and the result is
    // -1.
    return m_usesMain ? m_connection->withMain(false, send) : (m_ownContext ? send(*m_ownContext) : -1);
}

void Stream::setWindow(std::shared_ptr<PlayWindow> window)
{
    // onData reads this flag to decide whether the display needs the frames.
    m_windowSet = window != nullptr;
    if (m_display)
        m_display->setWindow(std::move(window));
}

void Stream::setDisplayMode(int mode)
{
    if (m_display)
        m_display->setDisplayMode(mode);
}

void Stream::setDataCallback(QdSdkStreamDataCallback callback, void* user)
{
    m_hasDataCallback = callback != nullptr;
    m_data.set(callback, user);
}

// Gives the bytes of the last full second. With the latest data in second 100, a call in second
// 101 still returns the stored rate, and one in second 102 returns 0.
float Stream::dataRate()
{
    using namespace std::chrono;
    int64_t second = duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // A rate is that of the second just past: a stream that fell silent
    // reads 0, not the last figure it had.
    if (!m_haveRate || second > m_rateSecond + 1)
        return 0.0f;
    return m_rate;
}

// The event is posted with the state lock still held, so events enter the queue in the same order
// as the state changes they report.
void Stream::postStartEvent(const EventCopy& event)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (acceptStartEventLocked(event.type()))
        m_connection->post(event, m_handle);
}

// Decides whether a plug-in event is passed on, and updates the state with it; the caller holds
// m_stateMutex. A start counts only when the stream has neither started nor failed, and a failure
// counts once, even after a start. Reconnecting clears both marks, so the next start or failure is
// told again. Other types pass unchanged.
bool Stream::acceptStartEventLocked(int type)
{
    switch (type) {
    case qd::plugin_event::StreamStarted:
        if (m_started || m_failed)
            return false;
        m_started = true;
        // The stall time counts from the start, not from data received before a reconnection.
        m_lastDataMs = nowMs();
        return true;
    case qd::plugin_event::StreamFailed:
        if (m_failed)
            return false;
        m_failed = true;
        return true;
    case qd::plugin_event::Reconnecting:
        m_started = false;
        m_failed = false;
        return true;
    default:
        return true;
    }
}

// Called for each frame, so the first check returns early once the state is settled. The lock is
// dropped while the device's guid is read, so the state is checked again before it changes.
void Stream::reportStarted()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_started || m_failed)
            return;
    }
    // The last record stands for the device, also when a server record comes with it.
    std::string device = qd::readText(m_connection->records().back().guid);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_started || m_failed)
        return;
    m_started = true;
    m_lastDataMs = nowMs();
    m_connection->post(EventCopy::message(qd::stream_event::Started, device, channelGuid()), m_handle);
}

// Serves both a failed open and the start timeout. It leaves a started or already failed stream
// alone, so at most one of these two reports goes out.
void Stream::reportFailed()
{
    std::string device = qd::readText(m_connection->records().back().guid);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_started || m_failed)
        return;
    m_failed = true;
    m_connection->post(EventCopy::message(qd::stream_event::StartFailed, device, channelGuid()), m_handle);
}

void Stream::armStartTimeout()
{
    // A weak reference, so the waiting task does not keep a closed stream alive.
    std::weak_ptr<Stream> self = weak_from_this();
    auto due = TaskQueue::Clock::now() + std::chrono::milliseconds(SdkCore::instance().settings().startTimeoutMs());
    m_connection->queue().post(
        [self] {
            if (auto stream = self.lock())
                stream->reportFailed();
        },
        m_handle, due);
}

int64_t Stream::nowMs()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so stall times and rates stay
    // right.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int Stream::stallCheckMs(int stallMs)
{
    // A quarter of the stall time, held between 50 and 1000 ms: 5000 gives 1000, 2000 gives 500,
    // and 100 gives 50.
    return std::max(50, std::min(1000, stallMs / 4));
}

// Looks a few times within the stall time, so a stall is told soon after it
// reaches that time.
void Stream::armStallCheck(int stallMs)
{
    std::weak_ptr<Stream> self = weak_from_this();
    const int checkMs = stallCheckMs(stallMs);
    // Passed along so that the check can tell how late it runs.
    const int64_t dueMs = nowMs() + checkMs;
    auto due = TaskQueue::Clock::now() + std::chrono::milliseconds(checkMs);
    m_connection->queue().post(
        [self, stallMs, dueMs] {
            if (auto stream = self.lock())
                stream->checkStall(stallMs, dueMs);
        },
        m_handle, due);
}

// While the stream reads as started (not failed, not reconnecting by the
// plug-in's word), data must keep coming.
void Stream::checkStall(int stallMs, int64_t dueMs)
{
    std::string device = qd::readText(m_connection->records().back().guid);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // Returning without arming again ends the chain of checks, so a stall is reported once per
    // stream.
    if (m_ending || m_stallReported)
        return;
    // A check far later than it was due means the process itself stood
    // still (a suspended machine, a stopped process): the silence is not
    // the stream's, and what came meanwhile is still being read. The first
    // check counts too: a pause right after the start is the usual case.
    const int64_t now = nowMs();
    // With a stall time of 5000 the limit is 2000 ms: a check due at 10000 that runs at 12500 is
    // 2500 late, so the silence is counted afresh from now.
    if (now - dueMs > stallCheckMs(stallMs) + 1000)
        m_lastDataMs = now;
    // While the stream is failed or reconnecting nothing is reported, but the checks go on and
    // take effect again after the next start.
    if (m_started && !m_failed && now - m_lastDataMs.load() >= stallMs) {
        m_stallReported = true;
        Jw_Write_Log(300, __FUNCTION__, "no data on the live stream of channel %s for %d ms: closed",
                     channelGuid().c_str(), stallMs);
        m_connection->post(EventCopy::message(qd::stream_event::Closed, device, channelGuid()), m_handle);
        return;
    }
    armStallCheck(stallMs);
}

// Adds up bytes per clock second and publishes the sum when the first block of a later second
// comes. With 300 and 200 bytes in second 7, a block in second 8 sets the rate to 500. If the next
// block comes in second 10, the rate becomes 0, because second 9 lay between.
void Stream::countBytes(int length, int64_t atMs)
{
    int64_t second = atMs / 1000;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (second != m_rateSecond) {
        // A negative second means nothing has been counted yet, so there is no finished second to
        // publish.
        if (m_rateSecond >= 0) {
            m_rate = second == m_rateSecond + 1 ? static_cast<float>(m_rateBytes) : 0.0f;
            m_haveRate = true;
        }
        m_rateSecond = second;
        m_rateBytes = 0;
    }
    m_rateBytes += length;
}

// Takes each block on the plug-in's thread. The start is reported before the block is handed on,
// so the Started event is queued ahead of the first data callback.
void Stream::onData(__tagQdDataParam* data)
{
    if (data == nullptr || isEndMark(data))
        return;
    // Marks the thread, so that a stop called from the data callback defers its closing instead of
    // waiting for this very thread.
    InsideStream inside(m_handle);
    // One clock read per frame serves both.
    const int64_t now = nowMs();
    m_lastDataMs = now;
    countBytes(data->length, now);
    if (qd::mediaKindOf(data->header) == 0)
        m_clock.setFrameRate(data->header.frameRate);
    // Data alone proves the start, so a plug-in that sends no start event still gets one reported.
    reportStarted();
    int ignored = 0;
    m_data.call(ignored, m_handle, data);
    // With a data callback and no window the caller handles the frames itself, and the display is
    // not fed.
    if (m_display && (m_windowSet || !m_hasDataCallback))
        m_display->feed(data);
}

void Stream::onDraw(void* drawingContext)
{
    InsideStream inside(m_handle);
    m_draw.callVoid(drawingContext);
}

// The time reported comes from the stream's own clock, advanced by tick; the display's position
// value is not used and serves only as the trigger.
void Stream::onPosition()
{
    if (m_kind != MediaKind::Playback)
        return;
    InsideStream inside(m_handle);
    __tagQdPositionParam position;
    qd::zeroFill(position);
    qd::writeText(position.positionId, playbackGuid());
    position.time = m_clock.tick();
    int ignored = 0;
    m_position.call(ignored, &position);
}

void Stream::onMessage(int type)
{
    // Only these two recording messages become events; the display's other messages are dropped.
    if (type != qd::stream_event::RecordWriteError && type != qd::stream_event::RecordLengthReached)
        return;
    std::string device = qd::readText(m_connection->records().back().guid);
    m_connection->post(EventCopy::message(type, device, channelGuid()), m_handle);
}

void Stream::onContextEvent(const EventCopy& event)
{
    postStartEvent(event);
}

void relayDraw(void* drawingContext, void* user)
{
    if (auto stream = streamOf(user))
        stream->onDraw(drawingContext);
}

int relayPosition(__tagQdPositionParam*, void* user)
{
    if (auto stream = streamOf(user))
        stream->onPosition();
    return 0;
}

int relayMessage(__enumQdMessageType type, __tagQdExportRecordParam*, void* user)
{
    if (auto stream = streamOf(user))
        stream->onMessage(type);
    return 0;
}

// Returns 0 whether or not the stream still exists, so a late block for a closed stream is not
// reported to the plug-in as an error.
int relayStreamData(__tagQdChannelContext*, __tagQdDataParam* data, void* user)
{
    if (auto stream = streamOf(user))
        stream->onData(data);
    return 0;
}

} // namespace qdsdk
