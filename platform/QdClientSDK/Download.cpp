#include "Download.h"

#include "RecordList.h"
#include "RelayUser.h"
#include "SdkCore.h"

#include <Logsmith/Logsmith.h>
#include <qd/QdEvents.h>

#include <algorithm>

namespace qdsdk {

namespace {

constexpr uint64_t kWholeSlackMs = 1000;

} // namespace

Download::Download(std::shared_ptr<Connection> connection, const __tagQdChannelParam& channel,
                   const __tagQdPlayBackParam& playback)
    : m_connection(std::move(connection)), m_channel(channel), m_playback(playback),
      m_cut(playback.startTime, playback.stopTime)
{
    if (playback.elements != nullptr && playback.elementCount > 0)
        m_elements.assign(playback.elements, playback.elements + playback.elementCount);
    m_playback.elementCount = static_cast<int32_t>(m_elements.size());
    m_playback.elements = nullptr;
    if (m_playback.playMode == QD_SEARCH_MODE_BY_FILE && !m_elements.empty()) {
        // One record piece: its own start and stop are the download's.
        m_playback.startTime = m_elements.front().StartTime;
        m_playback.stopTime = m_elements.front().StopTime;
    }
    m_cut = RangeCut(m_playback.startTime, m_playback.stopTime);
}

Download::~Download()
{
    stop();
}

int Download::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_started || m_stopping)
        return -1;
    m_started = true;
    m_worker = std::thread([self = shared_from_this()] { self->run(); });
    return 0;
}

void Download::stop()
{
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
        m_changed.notify_all();
        worker = std::move(m_worker);
    }
    m_callback.clear();
    if (m_connection)
        m_connection->purge(m_handle);
    if (worker.joinable()) {
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }
    // The worker has ended: nothing else touches the contexts now. The lock
    // is not held while the plug-in is called (it may deliver meanwhile).
    if (m_channelContext == nullptr)
        return;
    onContext([&](DeviceContext& context) {
        stopPiece(context);
        return 0;
    });
    if (m_usesMain)
        m_connection->releaseMain(MediaKind::Download);
    m_ownContext.reset();
    Free_CHANNEL_CONTEXT(m_channelContext);
    m_channelContext = nullptr;
}

template <typename Fn>
int Download::onContext(Fn fn)
{
    if (m_usesMain)
        return m_connection->endOnMain(fn);
    return m_ownContext ? fn(*m_ownContext) : -1;
}

void Download::run()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
    }
    // Only this thread sets the contexts; stop reads them after joining it.
    bool mainUsed = false;
    m_ownContext = m_connection->mediaContext(MediaKind::Download, relayUser(RelayKind::Download, m_handle), mainUsed);
    m_usesMain = mainUsed;
    if (!mainUsed && !m_ownContext) {
        fail();
        return;
    }
    int owner = 0;
    onContext([&](DeviceContext& context) {
        owner = static_cast<int>(context.raw()->header.id);
        return 0;
    });
    m_channelContext = Alloc_CHANNEL_CONTEXT(owner, &m_channel, 1);
    std::vector<Piece> todo;
    onContext([&](DeviceContext& context) {
        todo = pieces(context);
        return 0;
    });
    if (todo.empty()) {
        Jw_Write_Log(300, __FUNCTION__, "nothing to download for channel %s", qd::readText(m_channel.guid).c_str());
        fail();
        return;
    }
    for (size_t i = 0; i < todo.size(); ++i) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
            m_pieceEnded = false;
        }
        m_clock.rebase(todo[i].start);
        int result = onContext([&](DeviceContext& context) { return startPiece(context, todo[i]); });
        if (result < 0) {
            fail();
            return;
        }
        if (!waitPieceEnd())
            return;
        if (rangeDone())
            break;
        if (!pieceWhole(todo[i])) {
            Jw_Write_Log(300, __FUNCTION__, "the download of channel %s was cut off before %u",
                         qd::readText(m_channel.guid).c_str(), todo[i].stop);
            post(qd::stream_event::Closed);
            return;
        }
        if (i + 1 < todo.size())
            onContext([&](DeviceContext& context) {
                stopPiece(context);
                return 0;
            });
    }
    deliverEnd();
}

std::vector<Download::Piece> Download::pieces(DeviceContext& context)
{
    Piece whole{m_playback.startTime, m_playback.stopTime};
    if (context.route() != Route::Device)
        return {whole};
    // The device plug-in downloads whole listed files only.
    std::vector<__tagQdRecordElementParam> files;
    {
        std::lock_guard<std::mutex> list(SdkCore::instance().recordListMutex());
        files = searchRecordList(context, m_channelContext, whole.start, whole.stop);
    }
    std::vector<Piece> found;
    for (const auto& file : files) {
        if (file.StopTime >= whole.start && file.StartTime <= whole.stop && file.StartTime <= file.StopTime)
            found.push_back({file.StartTime, file.StopTime});
    }
    std::sort(found.begin(), found.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
    return found;
}

int Download::startPiece(DeviceContext& context, const Piece& piece)
{
    const AccessEntries* entries = context.entries();
    if (entries->QdDownloadRecord == nullptr)
        return -1;
    __tagQdPlayBackParam playback = m_playback;
    playback.startTime = piece.start;
    playback.stopTime = piece.stop;
    playback.elements = m_elements.empty() ? nullptr : m_elements.data();
    void* user = relayUser(RelayKind::Download, m_handle);
    // A cloud camera plays up to the end time itself: the stop second's
    // other frames come with the next second.
    if (context.route() == Route::P2P)
        playback.stopTime = piece.stop + 1;
    if (context.route() == Route::Server)
        return entries->QdDownloadRecord(context.raw(), m_channelContext, &playback, &relayDownloadData, user);
    // The device plug-in plays a file of the list of its last search; the
    // cloud plays only on a channel whose record search is open.
    std::lock_guard<std::mutex> list(SdkCore::instance().recordListMutex());
    searchRecordList(context, m_channelContext, piece.start, piece.stop);
    return entries->QdDownloadRecord(context.raw(), m_channelContext, &playback, &relayDownloadData, user);
}

void Download::stopPiece(DeviceContext& context)
{
    if (context.entries()->QdDownloadStop != nullptr)
        context.entries()->QdDownloadStop(context.raw(), m_channelContext);
}

bool Download::waitPieceEnd()
{
    const auto limit = std::chrono::milliseconds(SdkCore::instance().settings().downloadDataTimeoutMs());
    std::unique_lock<std::mutex> lock(m_mutex);
    m_lastBlock = std::chrono::steady_clock::now();
    auto over = [&] { return m_pieceEnded || m_stopping || m_closedByPeer; };
    while (!over()) {
        // Blocks do not wake this wait; each one moves the deadline on.
        if (m_changed.wait_until(lock, m_lastBlock + limit, over))
            break;
        if (std::chrono::steady_clock::now() < m_lastBlock + limit)
            continue;
        const bool nothingCame = m_blocks == 0;
        lock.unlock();
        Jw_Write_Log(300, __FUNCTION__, "no download data for channel %s in %d ms",
                     qd::readText(m_channel.guid).c_str(), static_cast<int>(limit.count()));
        post(nothingCame ? qd::stream_event::StartFailed : qd::stream_event::Closed);
        return false;
    }
    return m_pieceEnded && !m_stopping && !m_closedByPeer;
}

bool Download::pieceWhole(const Piece& piece) const
{
    // A server sends what it holds of a time range, which may be less than
    // the range: only a listed device file has a length to reach. One
    // second is left for the last frame's interval and rounding.
    if (m_connection->route() != Route::Device || piece.stop <= piece.start)
        return true;
    const uint64_t lengthMs = static_cast<uint64_t>(piece.stop - piece.start) * 1000;
    return m_clock.elapsedMs() + kWholeSlackMs >= lengthMs;
}

void Download::deliverEnd()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        m_finished = true;
    }
    __tagQdDataParam end;
    qd::zeroFill(end);
    end.header.timeStamp = m_playback.stopTime;
    int ignored = 0;
    m_callback.call(ignored, m_handle, &end);
}

void Download::fail()
{
    post(qd::stream_event::StartFailed);
}

void Download::post(int streamEvent)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
    }
    std::string device = qd::readText(m_connection->records().back().guid);
    m_connection->post(EventCopy::message(streamEvent, device, qd::readText(m_channel.guid)), m_handle);
}

void Download::onData(__tagQdDataParam* data)
{
    if (data == nullptr)
        return;
    // The server plug-in hands every frame a buffer of its own, the server's
    // end mark (a stream header alone) too: there an empty block is the end.
    const bool endMark =
        data->length == 0 && (data->data == nullptr || m_connection->route() == Route::Server);
    if (endMark) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pieceEnded = true;
        m_changed.notify_all();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_blocks;
        m_lastBlock = std::chrono::steady_clock::now();
    }
    __tagQdDataParam block = *data;
    const Route route = m_connection->route();
    // A cloud camera stamps its frames with the time they were recorded,
    // from the key frame at or before the start on.
    if (route != Route::P2P && qd::mediaKindOf(data->header) == 0) {
        m_clock.setFrameRate(data->header.frameRate);
        block.header.timeStamp = m_clock.tick();
    } else if (route != Route::P2P) {
        block.header.timeStamp = m_clock.now();
    }
    if (route == Route::Server) {
        int ignored = 0;
        m_callback.call(ignored, m_handle, &block);
        return;
    }
    m_cut.take(block, [this](__tagQdDataParam& kept) {
        int ignored = 0;
        m_callback.call(ignored, m_handle, &kept);
    });
    if (!m_cut.passed())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rangeDone = true;
    m_pieceEnded = true;
    m_changed.notify_all();
}

bool Download::rangeDone()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rangeDone;
}

void Download::onContextEvent(const EventCopy& event)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Once the last block went out, the closing connection is no news.
        if (m_finished)
            return;
        if (event.type() == qd::plugin_event::DeviceOffline) {
            m_closedByPeer = true;
            m_changed.notify_all();
        }
    }
    m_connection->post(event, m_handle);
}

int relayDownloadData(__tagQdChannelContext*, __tagQdDataParam* data, void* user)
{
    RelayTarget target = relayTarget(user);
    if (target.kind != RelayKind::Download)
        return 0;
    if (auto download = SdkCore::instance().downloads().find(target.handle))
        download->onData(data);
    return 0;
}

} // namespace qdsdk
