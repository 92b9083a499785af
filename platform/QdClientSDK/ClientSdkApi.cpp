// The SDK's exported functions: argument checks, handle look-ups, and the
// object that does the work.
#include "AwaitedAnswer.h"
#include "Connection.h"
#include "DeviceSearch.h"
#include "Download.h"
#include "EventHandle.h"
#include "PlayWindow.h"
#include "RecordFile.h"
#include "RecordSearchJob.h"
#include "RelayUser.h"
#include "Request.h"
#include "SdkCore.h"
#include "SearchHub.h"
#include "Stream.h"

#include <Logsmith/Logsmith.h>
#include <qd/QdClientSDK.h>

#include <chrono>
#include <cstring>
#include <vector>

// Default visibility keeps the marked functions in the library's dynamic symbol table even when it
// is built with hidden visibility. The helpers in the unnamed namespace below stay internal either
// way.
#define QDSDK_EXPORT __attribute__((visibility("default")))

using namespace qdsdk;

namespace {

// The request's callback is cleared (a delivery under way is waited for)
// and the connection no longer holds it.
void closeRequest(Connection& owner, int handle)
{
    // take removes the handle from the table and yields the object in one step. A handle that is
    // already gone gives null, so closing it again does no more than repeat the forget.
    if (auto request = SdkCore::instance().requests().take(handle))
        request->close();
    owner.forget(RelayKind::Request, handle);
}

// Runs fn while the SDK runs; -1 otherwise.
template <typename Fn>
int guarded(Fn fn)
{
    SdkCore& core = SdkCore::instance();
    // The Use object lives until fn has returned, so the whole call counts as a use of the running
    // SDK. ok() has to be asked before fn touches the tables in core.
    SdkCore::Use use(core);
    if (!use.ok())
        return -1;
    return fn(core);
}

// Looks the handle up and runs fn on the stream. An unknown handle gives -1, the same value as an
// SDK that is not running. The local shared_ptr keeps the stream alive through fn, even when
// another call takes its handle out of the table meanwhile.
template <typename Fn>
int withStream(int handle, Fn fn)
{
    return guarded([&](SdkCore& core) {
        std::shared_ptr<Stream> stream = core.streams().find(handle);
        return stream ? fn(*stream) : -1;
    });
}

// The same look-up for a connection. fn gets the shared_ptr itself and not a plain reference,
// because streams, requests, events, downloads and search jobs are constructed with it.
template <typename Fn>
int withConnection(int handle, Fn fn)
{
    return guarded([&](SdkCore& core) {
        std::shared_ptr<Connection> connection = core.connections().find(handle);
        return connection ? fn(connection) : -1;
    });
}

// Creates a stream and its handle but does not start it; QdSdkStartRealplay or QdSdkStartPlayback
// does that in a later call. The channel is dereferenced here and so must not be null, while
// playback may be null for a live stream.
int openStream(int connection, __tagQdChannelParam* channel, __tagQdPlayBackParam* playback, MediaKind kind)
{
    if (channel == nullptr || (kind == MediaKind::Playback && playback == nullptr))
        return -1;
    return withConnection(connection, [&](const std::shared_ptr<Connection>& owner) {
        auto stream = std::make_shared<Stream>(owner, kind, *channel, playback);
        // The order matters: the handle exists once the table has taken the stream, so the stream
        // learns it next and the connection adopts it last. When add fails, the connection has not
        // heard of the stream, and dropping the shared_ptr is all the tidying needed.
        int handle = SdkCore::instance().streams().add(stream);
        if (handle < 0)
            return -1;
        stream->setHandle(handle);
        owner->adopt(RelayKind::Stream, handle);
        return handle;
    });
}

// Serves both QdSdkStopRealplay and QdSdkStopPlayback and does not look at the stream's kind. The
// handle is taken out before the stop, so calls made while the stop is under way no longer find
// the stream, and a second stop gets -1.
int stopStream(int handle)
{
    return guarded([&](SdkCore& core) {
        std::shared_ptr<Stream> stream = core.streams().take(handle);
        if (!stream)
            return -1;
        // The local shared_ptr still holds the stream after the table has let go of it, which is
        // what makes the connection() call after stop() valid.
        stream->stop();
        stream->connection().forget(RelayKind::Stream, handle);
        return 0;
    });
}

// Sends a request on the connection's own context (a server logs in
// first); its answer comes through the result callback when one is given.
// fn(owner, handle, sent) runs after the send, with the request's handle
// (0 without a callback) and the plug-in's result.
template <typename Fn, typename After>
int sendRequest(int connection, QdSdkResultCallback callback, void* user, Fn send, After after)
{
    // With a callback, a Request is registered before anything is sent, so an answer that comes
    // while the send is still running already finds its handle. The plug-in gets
    // relayRequestResult and a value built from the kind and the handle, not the caller's own
    // callback and user pointer. Without a callback both stay null and the handle stays 0.
    return withConnection(connection, [&](const std::shared_ptr<Connection>& owner) {
        SdkCore& core = SdkCore::instance();
        QdResultCallback relay = nullptr;
        void* relayValue = nullptr;
        int handle = 0;
        if (callback != nullptr) {
            auto request = std::make_shared<Request>(owner, callback, user);
            handle = core.requests().add(request);
            if (handle < 0)
                return -1;
            request->setHandle(handle);
            owner->adopt(RelayKind::Request, handle);
            relay = &relayRequestResult;
            relayValue = relayUser(RelayKind::Request, handle);
        }
        int result = owner->withMain(true, [&](DeviceContext& main) { return send(main, relay, relayValue); });
        // A failed send closes its request at once, so that no entry stays behind in the table or
        // with the connection. The after step still runs, with the closed handle and -1. Negative
        // plug-in results are folded into one value: -7 becomes -1, while 0 or 3 is passed on as
        // it is.
        if (result < 0 && handle != 0)
            closeRequest(*owner, handle);
        return after(*owner, handle, result < 0 ? -1 : result);
    });
}

// The form for requests that do not wait: the result of the send goes straight back to the caller,
// and the server's answer follows through the callback if one was given.
template <typename Fn>
int sendRequest(int connection, QdSdkResultCallback callback, void* user, Fn send)
{
    return sendRequest(connection, callback, user, send, [](Connection&, int, int sent) { return sent; });
}

// A write whose caller gave no callback: the call returns only once the
// server answered, and -1 unless the server took it. A plug-in reports a
// sent write as done whatever the server answered; only its callback hears
// a refusal.
template <typename Fn>
int sendAwaited(int connection, Fn send)
{
    // AwaitedAnswer::take stands in for the missing callback, so sendRequest registers a Request
    // as for any other caller. The wait happens in the after step, on the caller's thread and
    // still inside guarded, so the SDK counts as in use until the answer or the time-out.
    AwaitedAnswer answer;
    auto wait = std::chrono::milliseconds(SdkCore::instance().settings().requestTimeoutMs());
    return sendRequest(connection, &AwaitedAnswer::take, &answer, send, [&](Connection& owner, int handle, int sent) {
        // sendRequest has already closed the request of a failed send, and no answer is to be
        // expected for it, so waiting would just use up the whole time-out.
        if (sent < 0)
            return -1;
        int code = -1;
        bool answered = answer.waitFor(wait, &code);
        // No later answer may reach the answer object once this returns.
        closeRequest(owner, handle);
        if (!answered)
            Jw_Write_Log(300, "QdClientSDK", "no answer to a write within %d ms", static_cast<int>(wait.count()));
        // Success takes an answer in time and the code 0. A send that returned 1 gives 1 when the
        // code is 0, but -1 when the code is 5 or when no answer came.
        return answered && code == 0 ? sent : -1;
    });
}

// A transfer on a context of its own when the connection is a server's
// (whose connections carry one media request each), else on its own one.
template <typename Fn>
int transfer(const std::shared_ptr<Connection>& owner, Fn fn)
{
    if (owner->route() != Route::Server)
        return owner->withMain(false, fn);
    // This context belongs to the one transfer: it is connected, logged in, used by fn and
    // destroyed on return. Its relay value carries handle 0, as no table entry stands behind it.
    DeviceContext context(owner->route(), SdkCore::instance().access(owner->route()), owner->records(),
                          relayUser(RelayKind::Transient, 0));
    // The checks run from left to right, so no connection is tried without a raw context and no
    // login without a connection. A failure at any of the three steps ends the transfer before fn
    // runs.
    if (context.raw() == nullptr || context.connect() < 0 || !context.ensureLoggedIn())
        return -1;
    return fn(context);
}

} // namespace

extern "C" {

// Calls SdkCore directly, because guarded would answer -1 as long as the SDK is not running yet.
QDSDK_EXPORT int QdInitClientSDK()
{
    return SdkCore::instance().init();
}

// Also stays outside guarded, so that the cleanup does not itself count as a use of the SDK it is
// ending.
QDSDK_EXPORT int QdClientSDKCleanup()
{
    return SdkCore::instance().cleanup();
}

QDSDK_EXPORT int QdSdkConnectDevice(__tagQdDeviceParam* devices, int count)
{
    // One or two descriptions are accepted. Where a log line names a vendor and a type, it takes
    // them from the last one: index 0 for one description, index 1 for two.
    if (devices == nullptr || count < 1 || count > 2)
        return -1;
    return guarded([&](SdkCore& core) {
        Route route = routeFor(devices, count);
        if (route == Route::None) {
            Jw_Write_Log(300, __FUNCTION__, "no access plug-in serves vendor %d device type %d",
                         static_cast<int>(devices[count - 1].vendor), static_cast<int>(devices[count - 1].deviceType));
            return -1;
        }
        // A known route is not enough: its plug-in may not have been loaded. The two cases are
        // logged apart, so that an unsupported device can be told from an incomplete installation.
        if (core.access(route) == nullptr) {
            Jw_Write_Log(300, __FUNCTION__, "the %s plug-in is not loaded", routeName(route));
            return -1;
        }
        auto connection =
            std::make_shared<Connection>(route, std::vector<__tagQdDeviceParam>(devices, devices + count));
        // The handle is reserved before open because open needs it. If open fails, the entry is
        // taken out again before the close, so a handle the caller never received cannot be found
        // later.
        int handle = core.connections().add(connection);
        if (handle < 0)
            return -1;
        int result = connection->open(handle);
        if (result < 0) {
            core.connections().take(handle);
            connection->close();
            return -1;
        }
        return handle;
    });
}

QDSDK_EXPORT int QdSdkDisConnectDevice(int connection)
{
    return guarded([&](SdkCore& core) {
        // Taking the handle first makes new calls on this connection fail with -1. Calls already
        // running hold a shared_ptr of their own, so the object outlives the close for as long as
        // they need it.
        std::shared_ptr<Connection> owner = core.connections().take(connection);
        if (!owner)
            return -1;
        owner->close();
        return 0;
    });
}

QDSDK_EXPORT int QdSdkLoginDevice(int connection)
{
    // Folds the login's result into 0 or -1, so callers do not see positive values.
    // QdSdkLoginServer below passes its result on unchanged.
    int result = withConnection(connection, [](const std::shared_ptr<Connection>& owner) { return owner->loginDevice(); });
    return result >= 0 ? 0 : -1;
}

QDSDK_EXPORT int QdSdkLoginServer(int connection)
{
    return withConnection(connection, [](const std::shared_ptr<Connection>& owner) {
        // Connections on other routes get -1 here without a login being tried.
        return owner->route() == Route::Server ? owner->loginServer() : -1;
    });
}

QDSDK_EXPORT int QdSdkLogoutDevice(int connection)
{
    return withConnection(connection, [](const std::shared_ptr<Connection>& owner) { return owner->logout(); });
}

QDSDK_EXPORT int QdSdkSetAutoConnect(int connection, int on)
{
    return withConnection(connection, [&](const std::shared_ptr<Connection>& owner) { return owner->setAutoConnect(on); });
}

QDSDK_EXPORT int QdSdkSendHeartbeat(int connection)
{
    return withConnection(connection, [](const std::shared_ptr<Connection>& owner) { return owner->sendHeartbeat(); });
}

QDSDK_EXPORT int QdSdkSetEventCallback(int connection, QdSdkEventCallback callback, void* user)
{
    return withConnection(connection,
                          [&](const std::shared_ptr<Connection>& owner) { return owner->setEventCallback(callback, user); });
}

QDSDK_EXPORT int QdSdkEvent(int connection)
{
    return withConnection(connection, [](const std::shared_ptr<Connection>& owner) {
        auto event = std::make_shared<EventHandle>(owner);
        // The event is opened before it gets a handle, unlike a stream, which is registered first
        // and started later. An event that fails to open thus never appears in the table or with
        // the connection.
        if (event->open() < 0)
            return -1;
        int handle = SdkCore::instance().events().add(event);
        if (handle < 0)
            return -1;
        owner->adopt(RelayKind::Event, handle);
        return handle;
    });
}

QDSDK_EXPORT int QdSdkStartEvent(int event)
{
    return guarded([&](SdkCore& core) {
        std::shared_ptr<EventHandle> handle = core.events().find(event);
        return handle ? handle->start() : -1;
    });
}

QDSDK_EXPORT int QdSdkStopEvent(int event)
{
    return guarded([&](SdkCore& core) {
        std::shared_ptr<EventHandle> handle = core.events().find(event);
        return handle ? handle->stop() : -1;
    });
}

QDSDK_EXPORT int QdSdkCloseEvent(int event)
{
    return guarded([&](SdkCore& core) {
        // The same order as in stopStream: out of the table, close, then forget. The shared_ptr
        // taken here keeps the event valid for the connection() call after the close.
        std::shared_ptr<EventHandle> handle = core.events().take(event);
        if (!handle)
            return -1;
        handle->close();
        handle->connection().forget(RelayKind::Event, event);
        return 0;
    });
}

// The device array and its count are part of the signature but are not read; the channels alone
// decide what is added. A result of 0 or more from add is reported as 0, and an unknown event
// gives the same -1 as a refused one.
QDSDK_EXPORT int QdSdkAddEventParam(int event, __tagQdDeviceParam*, int, __tagQdChannelParam* channels,
                                    int channelCount)
{
    return guarded([&](SdkCore& core) {
        std::shared_ptr<EventHandle> handle = core.events().find(event);
        return handle && handle->add(channels, channelCount) >= 0 ? 0 : -1;
    });
}

QDSDK_EXPORT int QdSdkDelEventParam(int event, __tagQdDeviceParam*, int, __tagQdChannelParam* channels,
                                    int channelCount)
{
    return guarded([&](SdkCore& core) {
        std::shared_ptr<EventHandle> handle = core.events().find(event);
        return handle && handle->remove(channels, channelCount) >= 0 ? 0 : -1;
    });
}

QDSDK_EXPORT int QdSdkCreateWindow(const __tagQdWindowDesc* window)
{
    if (window == nullptr)
        return -1;
    return guarded([&](SdkCore& core) {
        auto created = std::make_shared<PlayWindow>(*window);
        // A window that turns out not valid is dropped here and never gets a handle.
        return created->valid() ? core.windows().add(created) : -1;
    });
}

// There is no explicit close: the table gives up its reference, and the object goes with the last
// shared_ptr. A QdSdkSetPlayWindow call that has just looked it up can therefore finish with it.
QDSDK_EXPORT int QdSdkReleaseWindow(int window)
{
    return guarded([&](SdkCore& core) { return core.windows().take(window) ? 0 : -1; });
}

QDSDK_EXPORT int QdSdkRealplay(int connection, __tagQdChannelParam* channel)
{
    return openStream(connection, channel, nullptr, MediaKind::Live);
}

QDSDK_EXPORT int QdSdkPlayback(int connection, __tagQdChannelParam* channel, __tagQdPlayBackParam* playback)
{
    return openStream(connection, channel, playback, MediaKind::Playback);
}

QDSDK_EXPORT int QdSdkSetPlayWindow(int stream, int window)
{
    // Both handles are looked up before anything changes, so a wrong window handle leaves the
    // stream with the window it had.
    return guarded([&](SdkCore& core) {
        std::shared_ptr<Stream> target = core.streams().find(stream);
        std::shared_ptr<PlayWindow> found = core.windows().find(window);
        if (!target || !found)
            return -1;
        target->setWindow(found);
        return 0;
    });
}

// The setter reports nothing back, so 0 says that the stream was found, not that the mode had an
// effect. The three callback setters below work the same way.
QDSDK_EXPORT int QdSdkSetDisplayMode(int stream, int mode)
{
    return withStream(stream, [&](Stream& s) {
        s.setDisplayMode(mode);
        return 0;
    });
}

QDSDK_EXPORT int QdSdkSetVideoDrawCallback(int stream, QdSdkDrawCallback callback, void* user)
{
    return withStream(stream, [&](Stream& s) {
        s.setDrawCallback(callback, user);
        return 0;
    });
}

QDSDK_EXPORT int QdSdkSetPlayerPositionCallback(int stream, QdSdkPositionCallback callback, void* user)
{
    return withStream(stream, [&](Stream& s) {
        s.setPositionCallback(callback, user);
        return 0;
    });
}

QDSDK_EXPORT int QdSdkSetStreamDataCallback(int stream, QdSdkStreamDataCallback callback, void* user)
{
    return withStream(stream, [&](Stream& s) {
        s.setDataCallback(callback, user);
        return 0;
    });
}

QDSDK_EXPORT int QdSdkStartRealplay(int stream)
{
    // The kind is tested first, so a playback handle passed here gives -1 and is not started.
    // QdSdkStartPlayback does the reverse test.
    return withStream(stream, [](Stream& s) { return s.kind() == MediaKind::Live && s.start() >= 0 ? 0 : -1; });
}

QDSDK_EXPORT int QdSdkStopRealplay(int stream)
{
    return stopStream(stream);
}

QDSDK_EXPORT int QdSdkStartPlayback(int stream)
{
    return withStream(stream, [](Stream& s) { return s.kind() == MediaKind::Playback && s.start() >= 0 ? 0 : -1; });
}

QDSDK_EXPORT int QdSdkStopPlayback(int stream)
{
    return stopStream(stream);
}

// Looks for the playback to control among the connection's streams, in three steps: the one whose
// playback id matches, else the first one on the given channel, else the sole playback there is.
// The device arguments are not read, and the channel may be null, which skips the second step.
QDSDK_EXPORT int QdSdkPlaybackControl(int connection, __tagQdDeviceParam*, int, __tagQdChannelParam* channel,
                                      __tagQdPlayBackCtrl* control)
{
    if (control == nullptr)
        return -1;
    return withConnection(connection, [&](const std::shared_ptr<Connection>& owner) {
        SdkCore& core = SdkCore::instance();
        std::string id = qd::readText(control->playbackId);
        std::string guid = channel != nullptr ? qd::readText(channel->guid) : std::string();
        std::shared_ptr<Stream> byChannel;
        std::shared_ptr<Stream> only;
        int playbacks = 0;
        for (int handle : owner->streams()) {
            // The connection can still list a handle that the table no longer has, since
            // stopStream takes it from the table before the connection forgets it. Such a handle
            // is passed over.
            std::shared_ptr<Stream> stream = core.streams().find(handle);
            if (!stream || stream->kind() != MediaKind::Playback)
                continue;
            // A matching id wins at once, even when an earlier stream has already matched by
            // channel. An empty id is not compared, as it would match a stream that has no id
            // either.
            if (!id.empty() && stream->playbackGuid() == id)
                return stream->control(control);
            // The first playback on the channel is kept, but the loop goes on, because a later
            // stream may still match by id.
            if (!guid.empty() && stream->channelGuid() == guid && !byChannel)
                byChannel = stream;
            only = stream;
            ++playbacks;
        }
        if (byChannel)
            return byChannel->control(control);
        // The variable holds the last playback seen, so it is usable just when the count is 1.
        // With two playbacks and no match by id or channel the target would be a guess, and the
        // call gives -1. An id that matches nothing is no error in itself: it falls through to
        // here as well.
        return playbacks == 1 ? only->control(control) : -1;
    });
}

QDSDK_EXPORT int QdSdkStartRecord(int stream, __tagQdExportRecordParam* record)
{
    if (record == nullptr)
        return -1;
    // Callers hand the 1032 bytes of a local record request.
    __tagQdExportRecordParam copy;
    // The bytes from value1032 on are not read from the caller, whose buffer may end there;
    // copying the whole struct could run past it. Zeroing first gives those remaining fields a
    // defined value.
    qd::zeroFill(copy);
    std::memcpy(&copy, record, offsetof(__tagQdExportRecordParam, value1032));
    return withStream(stream, [&](Stream& s) { return s.display().startRecord(copy); });
}

// The second argument is not read. The result is the display's own, with -1 also standing for an
// unknown stream; the snapshot, sound and paint functions follow the same pattern.
QDSDK_EXPORT int QdSdkStopRecord(int stream, int)
{
    return withStream(stream, [](Stream& s) { return s.display().stopRecord(); });
}

QDSDK_EXPORT int QdSdkSnapshot(int stream, const char* path, int)
{
    if (path == nullptr || path[0] == '\0')
        return -1;
    return withStream(stream, [&](Stream& s) { return s.display().snapshot(path); });
}

QDSDK_EXPORT int QdSdkOpenSound(int stream)
{
    return withStream(stream, [](Stream& s) { return s.display().openSound(); });
}

QDSDK_EXPORT int QdSdkCloseSound(int stream)
{
    return withStream(stream, [](Stream& s) { return s.display().closeSound(); });
}

QDSDK_EXPORT int QdSdkPtzControl(int connection, __tagQdDeviceParam*, int, __tagQdChannelParam* channel,
                                 __tagQdPtzParam* ptz)
{
    if (ptz == nullptr || channel == nullptr)
        return -1;
    return withConnection(connection, [&](const std::shared_ptr<Connection>& owner) {
        SdkCore& core = SdkCore::instance();
        std::string guid = qd::readText(channel->guid);
        // Commands travel over the channel's live stream where one runs.
        for (int handle : owner->streams()) {
            // As in QdSdkPlaybackControl, a listed handle may already be gone from the table. The
            // first live stream on the channel takes the command, and its result is final: the
            // main context is not tried after a failure.
            std::shared_ptr<Stream> stream = core.streams().find(handle);
            if (stream && stream->kind() == MediaKind::Live && stream->channelGuid() == guid)
                return stream->ptz(ptz);
        }
        // Without a live stream on the channel the command goes over the connection's main context
        // instead.
        return owner->withMain(true, [&](DeviceContext& main) {
            if (main.entries()->QdPtzControl == nullptr)
                return -1;
            // The channel context is made for this one command. The result is held in a variable
            // so that the context can be freed after the plug-in has returned and before this
            // function does.
            __tagQdChannelContext* context = Alloc_CHANNEL_CONTEXT(static_cast<int>(main.raw()->header.id), channel, 1);
            int result = main.entries()->QdPtzControl(main.raw(), context, ptz);
            Free_CHANNEL_CONTEXT(context);
            return result;
        });
    });
}

QDSDK_EXPORT int QdSdkGetDataRate(int stream, float* bytesPerSecond, void*)
{
    if (bytesPerSecond == nullptr)
        return -1;
    return withStream(stream, [&](Stream& s) {
        *bytesPerSecond = s.dataRate();
        return 0;
    });
}

QDSDK_EXPORT int QdSdkRefreshWindow(int stream)
{
    return withStream(stream, [](Stream& s) { return s.display().refresh(); });
}

QDSDK_EXPORT int QdSdkGetVideoSize(int stream, int* width, int* height)
{
    if (width == nullptr || height == nullptr)
        return -1;
    *width = 0;
    *height = 0;
    // Both sizes were set to 0 before the look-up, so a caller that ignores the result reads 0 x 0
    // for an unknown stream and not whatever its variables held before.
    return withStream(stream, [&](Stream& s) { return s.display().videoSize(width, height); });
}

QDSDK_EXPORT int QdSdkShowRect(int stream, __tagQdRect* rect)
{
    return withStream(stream, [&](Stream& s) { return s.display().showRect(rect); });
}

QDSDK_EXPORT int QdSdkSetFishEyeMode(int stream, int window, int mode)
{
    return withStream(stream, [&](Stream& s) { return s.display().setFishEyeMode(window, mode); });
}

QDSDK_EXPORT int QdSdkSetFisheyeLookAt(int stream, int subView, __tagQdFisheyeLookAtParam* lookAt)
{
    if (lookAt == nullptr)
        return -1;
    return withStream(stream, [&](Stream& s) { return s.display().setFisheyeLookAt(subView, lookAt); });
}

QDSDK_EXPORT int QdSdkPaintShape(int stream, __tagQdPaintParam* shapes, int count)
{
    if (shapes == nullptr || count < 1)
        return -1;
    return withStream(stream, [&](Stream& s) { return s.display().paintShape(shapes, count); });
}

QDSDK_EXPORT int QdSdkPaintClean(int stream)
{
    return withStream(stream, [](Stream& s) { return s.display().paintClean(); });
}

QDSDK_EXPORT int QdSdkDownload(int connection, __tagQdChannelParam* channel, __tagQdPlayBackParam* playback)
{
    if (channel == nullptr || playback == nullptr)
        return -1;
    // A download by file needs a list of at least one element. The other modes may come without
    // one, so the list is checked for this mode alone.
    if (playback->playMode == QD_SEARCH_MODE_BY_FILE && (playback->elements == nullptr || playback->elementCount < 1))
        return -1;
    return withConnection(connection, [&](const std::shared_ptr<Connection>& owner) {
        // This registers the download without starting it, which leaves room for
        // QdSdkSetDownloadCallback before QdSdkStartDownload. The handle steps follow the order
        // used in openStream.
        auto download = std::make_shared<Download>(owner, *channel, *playback);
        int handle = SdkCore::instance().downloads().add(download);
        if (handle < 0)
            return -1;
        download->setHandle(handle);
        owner->adopt(RelayKind::Download, handle);
        return handle;
    });
}

QDSDK_EXPORT int QdSdkSetDownloadCallback(int download, QdSdkDownloadCallback callback, void* user)
{
    return guarded([&](SdkCore& core) {
        std::shared_ptr<Download> found = core.downloads().find(download);
        if (!found)
            return -1;
        found->setCallback(callback, user);
        return 0;
    });
}

QDSDK_EXPORT int QdSdkStartDownload(int download)
{
    return guarded([&](SdkCore& core) {
        std::shared_ptr<Download> found = core.downloads().find(download);
        return found ? found->start() : -1;
    });
}

QDSDK_EXPORT int QdSdkStopDownload(int download)
{
    return guarded([&](SdkCore& core) {
        // Taken from the table first, so a second stop gets -1, and forgotten by the connection
        // once the download has stopped.
        std::shared_ptr<Download> found = core.downloads().take(download);
        if (!found)
            return -1;
        found->stop();
        found->connection().forget(RelayKind::Download, download);
        return 0;
    });
}

QDSDK_EXPORT int QdSdkCreateRecord(__tagQdExportRecordParam* record)
{
    if (record == nullptr)
        return -1;
    return guarded([&](SdkCore& core) {
        // The record file is built on the display module, so its absence is refused together with
        // a target that cannot be created. Both are caught here, before a handle exists, and share
        // one log line.
        if (core.display() == nullptr || !RecordFile::canCreate(*record)) {
            Jw_Write_Log(300, __FUNCTION__, "cannot create export file %s", qd::readText(record->path).c_str());
            return -1;
        }
        return core.records().add(std::make_shared<RecordFile>(core.display(), *record));
    });
}

QDSDK_EXPORT int QdSdkInputRecordData(int record, __tagQdDataParam* data)
{
    return guarded([&](SdkCore& core) {
        std::shared_ptr<RecordFile> file = core.records().find(record);
        return file ? file->input(data) : -1;
    });
}

QDSDK_EXPORT int QdSdkCloseRecord(int record)
{
    return guarded([&](SdkCore& core) {
        // The handle is gone after this call even when close reports a failure, so the call cannot
        // be repeated on it.
        std::shared_ptr<RecordFile> file = core.records().take(record);
        return file ? file->close() : -1;
    });
}

QDSDK_EXPORT int QdSdkDownloadPicture2(int connection, __tagQdRecordElementParam* elements, int count)
{
    if (elements == nullptr || count < 1)
        return -1;
    return withConnection(connection, [&](const std::shared_ptr<Connection>& owner) {
        // The sizes of the caller's buffers are noted before the transfer, because the plug-in may
        // overwrite PictureSize with the size of the picture. An element without a buffer counts
        // as room for 0 bytes, whatever size it states.
        std::vector<int32_t> room(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            room[i] = elements[i].PictureInfo.PictureData != nullptr ? elements[i].PictureInfo.PictureSize : 0;
        int result = transfer(owner, [&](DeviceContext& context) {
            if (context.entries()->QdDownloadPicture2 == nullptr)
                return -1;
            return context.entries()->QdDownloadPicture2(context.raw(), elements, count);
        });
        // A size above the room given would send readers past the buffer.
        for (int i = 0; i < count; ++i) {
            // With room for 4096 bytes, a reported size of 6000 is cut to 4096, and 3000 stays as
            // it is. Without a buffer a positive size becomes 0. The loop runs after a failed
            // transfer too, as some elements may have been changed by then.
            if (elements[i].PictureInfo.PictureSize > room[i])
                elements[i].PictureInfo.PictureSize = room[i];
        }
        return result < 0 ? -1 : result;
    });
}

QDSDK_EXPORT int QdSdkDownloadEMapPicture(int connection, __tagQdEMapInfo* maps, int count)
{
    if (maps == nullptr || count < 1)
        return -1;
    return withConnection(connection, [&](const std::shared_ptr<Connection>& owner) {
        // The same bookkeeping as in QdSdkDownloadPicture2: the room of each image buffer is noted
        // first, and 0 stands for a missing one.
        std::vector<int32_t> room(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            room[i] = maps[i].imageData != nullptr ? maps[i].imageSize : 0;
        int result = transfer(owner, [&](DeviceContext& context) {
            if (context.entries()->QdDownloadEMapPicture == nullptr)
                return -1;
            return context.entries()->QdDownloadEMapPicture(context.raw(), maps, count);
        });
        // Sizes above the noted room are cut back to it, whether or not the transfer succeeded.
        for (int i = 0; i < count; ++i) {
            if (maps[i].imageSize > room[i])
                maps[i].imageSize = room[i];
        }
        return result < 0 ? -1 : result;
    });
}

QDSDK_EXPORT int QdSdkOpenSearchDevice(__tagQdDeviceParam* filter, int, QdSdkResultCallback callback, void* user)
{
    if (callback == nullptr)
        return -1;
    return guarded([&](SdkCore& core) {
        auto search = std::make_shared<DeviceSearch>(callback, user);
        // The search gets its handle before it joins a hub, so a full table is noticed while there
        // is nothing to undo.
        int handle = core.searches().add(search);
        if (handle < 0)
            return -1;
        // Only the maker's devices have a LAN search of their own.
        Route route = filter != nullptr && filter->vendor == QD_VENDER_QUENDRA ? Route::Device : Route::None;
        search->setRoute(route);
        // For Route::None the hub is not asked at all. In that case, and when the join fails, the
        // search is ended at once, but the caller still receives a valid handle and has to close
        // it with QdSdkCloseSearchDevice.
        if (route == Route::None || !core.searchHub(route).join(search)) {
            Jw_Write_Log(600, __FUNCTION__, "no LAN search for vendor %d", filter != nullptr ? filter->vendor : 0);
            search->end();
        }
        // This comes last, when the search has either joined its hub or been ended, and it applies
        // to both outcomes.
        search->release(core.settings().searchHoldOffMs());
        return handle;
    });
}

QDSDK_EXPORT int QdSdkCloseSearchDevice(int search)
{
    return guarded([&](SdkCore& core) {
        std::shared_ptr<DeviceSearch> found = core.searches().take(search);
        if (!found)
            return -1;
        // The hub is left before the search is closed, so that it does not go on serving a closed
        // one. A search whose join failed passes through here too, since its route was set before
        // the attempt.
        if (found->route() != Route::None)
            core.searchHub(found->route()).leave(found);
        found->close();
        return 0;
    });
}

QDSDK_EXPORT int QdSdkGetNetParam(int connection, int requestType, __tagQdDeviceNetParam* net, int count,
                                  QdSdkResultCallback callback, void* user)
{
    if (net == nullptr)
        return -1;
    return sendRequest(connection, callback, user, [&](DeviceContext& main, QdResultCallback relay, void* value) {
        // A plug-in may leave an entry it does not support null. The -1 then counts as a failed
        // send, so sendRequest closes the request and the caller's callback is not left
        // registered. The other request functions below rely on the same check.
        if (main.entries()->QdGetNetParam == nullptr)
            return -1;
        return main.entries()->QdGetNetParam(main.raw(), requestType, net, count, relay, value);
    });
}

QDSDK_EXPORT int QdSdkSetStorageParam(int connection, int requestType, __tagQdStorageInfo* storages, int count,
                                      QdSdkResultCallback callback, void* user)
{
    if (storages == nullptr || count < 1)
        return -1;
    // The same lambda serves both ways of sending. In the waiting one, relay and value lead to the
    // AwaitedAnswer; in the other, to the caller's callback.
    auto send = [&](DeviceContext& main, QdResultCallback relay, void* value) {
        if (main.entries()->QdSetStorageParam == nullptr)
            return -1;
        return main.entries()->QdSetStorageParam(main.raw(), static_cast<__enumQdDeviceReqType>(requestType), storages,
                                                 count, relay, value);
    };
    // Callers without a callback (the recording settings' push) rely on the
    // result's sign alone, so it must say whether the server took them.
    if (callback == nullptr)
        return sendAwaited(connection, send);
    return sendRequest(connection, callback, user, send);
}

QDSDK_EXPORT int QdSdkSearchRecord(int connection, __tagQdChannelParam* channel, __tagQdSearchRecordParam* search,
                                   QdSdkRecordCallback callback, void* user)
{
    if (channel == nullptr || search == nullptr || callback == nullptr)
        return -1;
    return withConnection(connection, [&](const std::shared_ptr<Connection>& owner) {
        auto job = std::make_shared<RecordSearchJob>(owner, *channel, *search, callback, user);
        int handle = SdkCore::instance().recordSearches().add(job);
        if (handle < 0)
            return -1;
        // The connection adopts the job before it starts, so the job is already on the
        // connection's books when its first result can come. The caller gets 1 and not the handle:
        // it says that the search was started, and the records arrive through the callback.
        owner->adopt(RelayKind::RecordSearch, handle);
        job->start(handle);
        return 1;
    });
}

QDSDK_EXPORT int QdSdkGetDeviceParam(int connection, int requestType, QdSdkResultCallback callback, void* user)
{
    return sendRequest(connection, callback, user, [&](DeviceContext& main, QdResultCallback relay, void* value) {
        if (main.entries()->QdGetDeviceParam == nullptr)
            return -1;
        return main.entries()->QdGetDeviceParam(main.raw(), static_cast<__enumQdDeviceReqType>(requestType), nullptr, 0,
                                                nullptr, 0, relay, value);
    });
}

QDSDK_EXPORT int QdSdkGetUserParam(int connection, int requestType, QdSdkResultCallback callback, void* user)
{
    return sendRequest(connection, callback, user, [&](DeviceContext& main, QdResultCallback relay, void* value) {
        if (main.entries()->QdGetUserParam == nullptr)
            return -1;
        return main.entries()->QdGetUserParam(main.raw(), static_cast<__enumQdDeviceReqType>(requestType), nullptr, 0,
                                              relay, value);
    });
}

QDSDK_EXPORT int QdSdkGetChannelRightsParam(int connection, int requestType, __tagQdUserChannelRights* key, int count,
                                            QdSdkResultCallback callback, void* user)
{
    // Stands in for a missing key. It lives on this frame, which lasts until the send has
    // returned.
    __tagQdUserChannelRights empty;
    qd::zeroFill(empty);
    return sendRequest(connection, callback, user, [&](DeviceContext& main, QdResultCallback relay, void* value) {
        if (main.entries()->QdGetChannelRightsParam == nullptr)
            return -1;
        // The count follows the key: with a null key one zeroed record is sent and the caller's
        // count is ignored, so a count of 5 becomes 1. With a key, both are passed on as given.
        return main.entries()->QdGetChannelRightsParam(main.raw(), static_cast<__enumQdDeviceReqType>(requestType),
                                                       key != nullptr ? key : &empty, key != nullptr ? count : 1, relay,
                                                       value);
    });
}

QDSDK_EXPORT int QdSdkGetViewGroupInfo(int connection, int requestType, __tagQdViewGroupInfo* key,
                                       QdSdkResultCallback callback, void* user)
{
    // A null key is allowed here and is replaced by this zeroed one, so the plug-in is handed a
    // readable record in either case.
    __tagQdViewGroupInfo empty;
    qd::zeroFill(empty);
    return sendRequest(connection, callback, user, [&](DeviceContext& main, QdResultCallback relay, void* value) {
        if (main.entries()->QdGetViewGroupInfo == nullptr)
            return -1;
        return main.entries()->QdGetViewGroupInfo(main.raw(), static_cast<__enumQdDeviceReqType>(requestType),
                                                  key != nullptr ? key : &empty, relay, value);
    });
}

QDSDK_EXPORT int QdSdkGetViewGroupData(int connection, int requestType, __tagQdViewGroupInfo* key,
                                       QdSdkResultCallback callback, void* user)
{
    __tagQdViewGroupInfo empty;
    qd::zeroFill(empty);
    return sendRequest(connection, callback, user, [&](DeviceContext& main, QdResultCallback relay, void* value) {
        if (main.entries()->QdGetViewGroupData == nullptr)
            return -1;
        return main.entries()->QdGetViewGroupData(main.raw(), static_cast<__enumQdDeviceReqType>(requestType),
                                                  key != nullptr ? key : &empty, relay, value);
    });
}

QDSDK_EXPORT int QdSdkGetEMap(int connection, int requestType, __tagQdUserEMapInfo* key, QdSdkResultCallback callback,
                              void* user)
{
    // As with the view groups, a null key becomes a zeroed record and not a null pointer for the
    // plug-in.
    __tagQdUserEMapInfo empty;
    qd::zeroFill(empty);
    return sendRequest(connection, callback, user, [&](DeviceContext& main, QdResultCallback relay, void* value) {
        if (main.entries()->QdGetEMap == nullptr)
            return -1;
        return main.entries()->QdGetEMap(main.raw(), static_cast<__enumQdDeviceReqType>(requestType),
                                         key != nullptr ? key : &empty, relay, value);
    });
}

QDSDK_EXPORT int QdSdkGetServerParam(int connection, int requestType, QdSdkResultCallback callback, void* user)
{
    // This request has no key to offer, so the plug-in gets a null list with a count of 0. Without
    // a callback, the caller learns just whether the send worked.
    return sendRequest(connection, callback, user, [&](DeviceContext& main, QdResultCallback relay, void* value) {
        if (main.entries()->QdGetServerParam == nullptr)
            return -1;
        return main.entries()->QdGetServerParam(main.raw(), static_cast<__enumQdDeviceReqType>(requestType), nullptr, 0,
                                                relay, value);
    });
}

} // extern "C"
