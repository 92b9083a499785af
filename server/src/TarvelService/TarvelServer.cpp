/*
 * Runs the server on one thread: Repetition takes one event from the queue the listener fills,
 * then does the housekeeping that is due. Received bytes go into a cache per connection, whole
 * packets are cut out of it and their XML is handed on to the dispatcher. Closes are first
 * collected and then torn down in the same pass, after the packets still waiting. Caches, pending
 * connections and held logins carry no lock, because the server thread alone works on them while
 * it runs. Starting links the managers to the server's objects before the thread exists, and
 * destruction ends the thread before it frees them.
 */
#include "TarvelServer.h"

#include "OneToOneMng.h"
#include "OneToSomeMng.h"
#include "ServiceClock.h"
#include "ServiceSettings.h"

#include <Logsmith/Logsmith.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <ThreadLib/ReadWriteMutex.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

namespace netservice_tarvel {

namespace {

// The test in Repetition is strict, so lines come at least 30 seconds apart: after a line at
// second 100, second 129 is still quiet and second 130 writes.
constexpr int kRunningLineSeconds = 29;
// Longest wait for an event. It also bounds how late the timed work of a pass runs when the
// network is quiet.
constexpr int kWaitMs = 10;
constexpr int kSweepMs = 100;

// Atomic so that GetObject can read it without a lock; creating and deleting are serialised by
// InstanceLock.
std::atomic<TarvelServer*> g_server{nullptr};

// A function-local static is built on first use, so the lock does not depend on the order in which
// static objects are initialised.
ThreadLib::ReadWriteMutex& InstanceLock()
{
    static ThreadLib::ReadWriteMutex lock;
    return lock;
}

} // namespace

int TarvelServer::Initialize()
{
    ThreadLib::WriteGuard guard(InstanceLock());
    if (g_server.load() == nullptr)
        g_server.store(new TarvelServer());
    return 0;
}

TarvelServer* TarvelServer::GetObject()
{
    return g_server.load();
}

// The pointer is swapped for null before the destructor runs, so GetObject already returns null
// during the teardown. Without an instance this deletes null, which does nothing.
int TarvelServer::Cleanup()
{
    ThreadLib::WriteGuard guard(InstanceLock());
    delete g_server.exchange(nullptr);
    return 0;
}

int TarvelServer::ServerStart(const std::string& address, int port, int maxUsers)
{
    TarvelServer* server = GetObject();
    return server == nullptr ? -1 : server->ServerStartImp(address, port, maxUsers);
}

int TarvelServer::ServerStop()
{
    TarvelServer* server = GetObject();
    return server == nullptr ? 0 : server->ServerStopImp();
}

// Members are built in the order the header declares them: m_rights needs m_users and m_listener
// needs m_queue, so those pairs must keep their order there. The login limits are read from the
// environment here and stay fixed for the life of the instance. The largest login time, 3600
// seconds, gives 3,600,000 ms and fits an int.
TarvelServer::TarvelServer()
    : m_lastRunningLine(ServiceClock::NowSeconds()),
      m_tokens(std::make_unique<TokenMng>()),
      m_users(std::make_unique<UserList>()),
      m_rights(std::make_unique<RequestRights>(m_users.get())),
      m_waiting(ServiceSettings::LoginSeconds() * 1000, ServiceSettings::LoginWaitingPerAddress(),
                ServiceSettings::LoginWaitingTotal()),
      m_queue(std::make_unique<DataQueue>()),
      m_listener(std::make_unique<NetWorkAccess>(m_queue.get()))
{
}

TarvelServer::~TarvelServer()
{
    // The thread ends first because its passes use the members released below. DestroyThread is
    // called once more since ServerStopImp calls it only for a started server.
    ServerStopImp();
    DestroyThread();
    m_tokens.reset();
    // Goes before m_users, whose raw pointer it was given; for the same reason the listener goes
    // before the queue.
    m_rights.reset();
    m_users.reset();
    m_listener.reset();
    m_queue.reset();
    m_caches.clear();
}

int TarvelServer::ServerStartImp(const std::string& address, int port, int maxUsers)
{
    // A second start keeps the running address, port and user limit; the new arguments are ignored
    // and the call still counts as a success.
    if (m_started) {
        Jw_Write_Log(300, "TarvelServer::ServerStartImp", "Server has start!ip:%s,port:%d", m_address.c_str(), m_port);
        return 0;
    }
    m_address = address;
    m_port = port;
    m_maxUsers = maxUsers;
    // Listening begins before the thread exists. Events that arrive in between stay in the queue
    // until the first pass takes them.
    if (m_listener->ServerStart(address, port) < 0) {
        Jw_Write_Log(300, "TarvelServer::ServerStartImp", "Server start service failed!ip:%s,port:%d", m_address.c_str(),
                     m_port);
        return -1;
    }
    // The managers get their links before the first request can reach them.
    if (OneToOneMng* media = OneToOneMng::GetObject())
        media->SetServer(m_listener.get(), m_tokens.get(), m_users.get());
    if (OneToSomeMng* management = OneToSomeMng::GetObject())
        management->SetServer(m_listener.get(), m_tokens.get(), m_users.get(), m_maxUsers);
    SetExit(false);
    // Without a thread nobody would take the queued events, so the listening is undone. m_started
    // is still false, which leaves a later start free to try again.
    if (!CreateThread(true, 0xA00000)) {
        m_listener->ServerStop();
        Jw_Write_Log(300, "TarvelServer::ServerStartImp", "Server start service failed!ip:%s,port:%d", m_address.c_str(),
                     m_port);
        return -1;
    }
    m_started = true;
    return 0;
}

// The thread ends before the listener stops, so no pass is running while the listening is shut
// down. Caches and sessions are left alone for the next start. The listener is stopped even when
// the server was not started.
int TarvelServer::ServerStopImp()
{
    Jw_Write_Log(600, "TarvelServer::ServerStopImp", "TarvelServer::ServerStopImp() !!!");
    if (m_started) {
        DestroyThread();
        m_started = false;
    }
    m_listener->ServerStop();
    return 0;
}

int TarvelServer::SendData(int connid, const char* data, int length)
{
    return m_listener->SendData(connid, data, length);
}

void TarvelServer::Repetition()
{
    // No wait while a connection still has packets to go on with.
    auto event = m_queue->GetData(m_pending.empty() ? kWaitMs : 0);
    if (event) {
        switch (event->event) {
        case NET_DATA_RECEIVED:
            DealWithData(event->connid, event->data.get(), event->length);
            break;
        case NET_DATA_ACCEPT:
            Jw_Write_Log(600, "TarvelServer::Repetition", "TarvelServer::accept connid:%d", event->connid);
            Accept(event->connid);
            break;
        case NET_DATA_CLOSE:
            Jw_Write_Log(600, "TarvelServer::Repetition", "TarvelServer::close connid:%d", event->connid);
            PostClose(event->connid);
            break;
        default:
            Jw_Write_Log(600, "TarvelServer::Repetition", "Recv other event, event:%d", event->event);
            break;
        }
    }
    // Packets left at a budget get their turn before the closes are handled, because a close drops
    // the cache they lie in. A close taken from the queue above is thus torn down in this same
    // pass.
    DealWithPending();
    DealWithDisConnect();
    int64_t nowMs = ServiceClock::NowMs();
    if (nowMs - m_lastSweepMs >= kSweepMs)
        SweepWaiting(nowMs);
    // Runs after DealWithDisConnect, which has by then removed the held logins of closed
    // connections.
    ReleaseDelayedLogins(nowMs);
    int64_t now = ServiceClock::NowSeconds();
    if (m_lastRunningLine < now - kRunningLineSeconds) {
        Jw_Write_Log(600, "TarvelServer::Repetition", "tarvelservice running ........");
        m_lastRunningLine = now;
    }
}

// Connections that have a user by now leave the waiting list first, so the time-out below cannot
// close one that logged in. Accept calls this too, so that they no longer count against the limits
// when a new connection is judged.
void TarvelServer::SweepWaiting(int64_t nowMs)
{
    m_lastSweepMs = nowMs;
    for (int connid : m_waiting.Connections()) {
        if (m_users->ExistUserConnid(connid))
            m_waiting.Remove(connid);
    }
    // A silent connection and one whose header never ends alike.
    auto verifying = [this](int connid) { return LoginInVerification(connid); };
    for (int connid : m_waiting.Expired(nowMs, verifying)) {
        Jw_Write_Log(300, "TarvelServer::SweepWaiting", "no login in time, closing connid:%d", connid);
        m_listener->CloseConnection(connid);
    }
}

// A login can be under way in two places: held here after failures, or handed to the management
// manager with its answer outstanding. In either case the client has done its part, so the sweep
// is told about it.
bool TarvelServer::LoginInVerification(int connid) const
{
    for (const DelayedLogin& login : m_delayedLogins) {
        if (login.key.ConnectionId() == connid)
            return true;
    }
    OneToSomeMng* management = OneToSomeMng::GetObject();
    return management != nullptr && management->AnswerPending(connid);
}

void TarvelServer::ReleaseDelayedLogins(int64_t nowMs)
{
    // The whole list is scanned because delays differ and a later entry may be due earlier.
    for (auto login = m_delayedLogins.begin(); login != m_delayedLogins.end();) {
        if (login->dueMs > nowMs) {
            ++login;
            continue;
        }
        // The entry is moved out and erased before the login runs, so the loop's iterator is
        // already valid for the next one. The manager gets no document, because the request's
        // document was released when its packet had been handled.
        DelayedLogin due = std::move(*login);
        login = m_delayedLogins.erase(login);
        if (OneToSomeMng* management = OneToSomeMng::GetObject())
            management->DoneLogin(due.user, due.password, due.key, nullptr);
        std::fill(due.password.begin(), due.password.end(), '\0');
    }
}

void TarvelServer::Accept(int connid)
{
    int64_t nowMs = ServiceClock::NowMs();
    SweepWaiting(nowMs);
    std::string peer = m_listener->PeerAddress(connid);
    if (!m_waiting.Add(connid, peer, nowMs)) {
        Jw_Write_Log(300, "TarvelServer::Accept", "too many connections waiting for a login (%.64s), closing connid:%d",
                     peer.c_str(), connid);
        m_listener->CloseConnection(connid);
    }
    // A cache may still be there under the same number. Its buffer is kept and only the offsets,
    // the broken mark and the pending entry are reset, so old bytes cannot mix with the new
    // stream.
    auto found = m_caches.find(connid);
    if (found != m_caches.end()) {
        found->second.used = 0;
        found->second.start = 0;
        found->second.broken = false;
        m_pending.erase(connid);
        return;
    }
    __tagJwSerUserCache cache;
    cache.buffer.reset(new char[kFirstCache]);
    cache.capacity = kFirstCache;
    m_caches.emplace(connid, std::move(cache));
}

bool TarvelServer::HasCache(int connid) const
{
    return m_caches.count(connid) != 0;
}

// Feeds received bytes into the cache in slices and reads packets after each slice. With 4,194,000
// unread bytes the room is 304, so a block of 1000 goes in as 304 bytes first, and the other 696
// follow once packets have been read. Bytes for a connection without a cache, or with a broken
// stream, are dropped.
void TarvelServer::DealWithData(int connid, const char* data, int length)
{
    if (length <= 0 || data == nullptr)
        return;
    auto found = m_caches.find(connid);
    if (found == m_caches.end()) {
        Jw_Write_Log(300, "TarvelServer::DealWithData", "no found accept event or has been closed!");
        return;
    }
    __tagJwSerUserCache& cache = found->second;
    if (cache.broken)
        return;
    int64_t deadline = ServiceClock::NowSeconds() + kPacketBudgetSeconds;
    int offset = 0;
    Progress progress = Progress::Incomplete;
    while (offset < length) {
        // The cache never holds more than the largest packet: bytes that do
        // not fit yet wait until packets before them are read.
        int room = kMaxCache - (cache.used - cache.start);
        int take = std::min(room, length - offset);
        if (take == 0) {
            // A full cache that holds no whole packet cannot become one.
            BreakStream(connid, cache);
            return;
        }
        // Moving the unread bytes to the front first makes used equal to what is unread, so used
        // plus take cannot exceed kMaxCache.
        Compact(cache);
        Append(cache, data + offset, take);
        offset += take;
        // The budget yields to other connections, but received bytes that
        // do not fit yet are never dropped.
        progress = ReadPackets(connid, cache, deadline, offset >= length);
        if (progress == Progress::Broken) {
            BreakStream(connid, cache);
            return;
        }
    }
    // The unread rest, at most a partial packet unless the budget ran out, moves to the front.
    // Only a spent budget needs another turn without new data; an incomplete packet waits for its
    // next bytes.
    Compact(cache);
    if (progress == Progress::Budget)
        m_pending.insert(connid);
    else
        m_pending.erase(connid);
}

void TarvelServer::DealWithPending()
{
    if (m_pending.empty())
        return;
    // Works on a copy, since the loop and BreakStream erase from m_pending while it is being
    // walked.
    std::vector<int> waiting(m_pending.begin(), m_pending.end());
    for (int connid : waiting) {
        auto found = m_caches.find(connid);
        if (found == m_caches.end() || found->second.broken) {
            m_pending.erase(connid);
            continue;
        }
        Progress progress = ReadPackets(connid, found->second, ServiceClock::NowSeconds() + kPacketBudgetSeconds, true);
        if (progress == Progress::Broken) {
            BreakStream(connid, found->second);
            continue;
        }
        Compact(found->second);
        if (progress != Progress::Budget)
            m_pending.erase(connid);
    }
}

// Expects a compacted cache: it copies everything up to used and does not look at start. With
// capacity 2048, 2000 bytes used and 100 more, the buffer grows to 4096; with 5000 more it grows
// straight to the 7000 needed.
void TarvelServer::Append(__tagJwSerUserCache& cache, const char* data, int length)
{
    if (length <= 0)
        return;
    int needed = cache.used + length;
    if (needed > cache.capacity) {
        // Geometric growth up to the largest packet: a big upload arriving
        // in small pieces is copied a few times, not once per piece.
        int capacity = std::max(needed, std::min(cache.capacity * 2, kMaxCache));
        std::unique_ptr<char[]> grown(new char[capacity]);
        std::memcpy(grown.get(), cache.buffer.get(), static_cast<size_t>(cache.used));
        cache.buffer = std::move(grown);
        cache.capacity = capacity;
    }
    std::memcpy(cache.buffer.get() + cache.used, data, static_cast<size_t>(length));
    cache.used += length;
}

// Reading only advances start, so a run of small packets costs one move at the end rather than one
// per packet. memmove is needed because the old and new ranges can overlap.
void TarvelServer::Compact(__tagJwSerUserCache& cache)
{
    if (cache.start == 0)
        return;
    int left = cache.used - cache.start;
    if (left > 0)
        std::memmove(cache.buffer.get(), cache.buffer.get() + cache.start, static_cast<size_t>(left));
    cache.used = left;
    cache.start = 0;
}

// Reads whole packets from start until the bytes run out, the budget is spent or the stream
// breaks. Incomplete also stands for a cache read to its end. With keepBudget false the deadline
// is ignored, which DealWithData uses while it still holds bytes that are not cached.
TarvelServer::Progress TarvelServer::ReadPackets(int connid, __tagJwSerUserCache& cache, int64_t deadline,
                                                  bool keepBudget)
{
    while (cache.used > cache.start) {
        if (keepBudget && ServiceClock::NowSeconds() >= deadline)
            return Progress::Budget;
        const char* packet = cache.buffer.get() + cache.start;
        int available = cache.used - cache.start;
        int headerLength = tarvelprotocol::GetHttpLength(packet, available);
        // A header length of 0 means its end has not arrived yet, so the packet length is not
        // asked for; a negative length means the data cannot be read.
        if (headerLength == 0)
            return Progress::Incomplete;
        int packetLength = tarvelprotocol::GetHttpPacketLength(packet, available);
        if (headerLength < 0 || packetLength < 0)
            return Progress::Broken;
        if (packetLength == 0)
            return Progress::Incomplete;
        DealWithPacket(connid, packet, packetLength, headerLength);
        // start moves on only after the packet is handled, since the packet pointer looks straight
        // into the cache buffer.
        cache.start += packetLength;
    }
    return Progress::Incomplete;
}

void TarvelServer::BreakStream(int connid, __tagJwSerUserCache& cache)
{
    // A packet too big, a header without end or a Content-Length that does
    // not read: the stream cannot be followed to the next packet.
    Jw_Write_Log(300, "TarvelServer::DealWithData", "broken packet stream, connid:%d, cached bytes:%d, closing", connid,
                 cache.used - cache.start);
    // The cache stays in the map with this mark, so bytes still arriving before the close event
    // are dropped and not parsed from the middle of a packet.
    cache.broken = true;
    cache.used = 0;
    cache.start = 0;
    m_pending.erase(connid);
    m_listener->CloseConnection(connid);
}

// Sorts one whole packet by URI and content type. Other URIs are dropped without an answer or a
// log line.
void TarvelServer::DealWithPacket(int connid, const char* packet, int packetLength, int headerLength)
{
    std::string uri = tarvelprotocol::GetUri(packet, packetLength);
    if (uri != tarvelprotocol::kUriManage && uri != tarvelprotocol::kUriService)
        return;
    std::string type = tarvelprotocol::GetContentType(packet, packetLength);
    const char* body = packet + headerLength;
    int bodyLength = packetLength - headerLength;
    if (type == tarvelprotocol::kContentTypeXml || type == tarvelprotocol::kContentTypeXmlCompact) {
        // The body is not null-terminated, and the next packet may follow it directly in the
        // cache, so Decode gets a terminated copy.
        std::string text(body, static_cast<size_t>(bodyLength));
        TiXmlDocument* document = tarvelprotocol::Decode(text.c_str());
        if (document == nullptr)
            return;
        unsigned int seq = tarvelprotocol::GetSeqnumberDecode(document);
        if (seq == 0) {
            // The name only: the request may carry a token.
            Jw_Write_Log(600, "TarvelServer::DealWithData", "request %.64s without a sequence number dropped, connid:%d",
                         tarvelprotocol::GetRequestNameDecode(document).c_str(), connid);
        } else {
            DealWithAll(ClientKey(connid, seq), document, packet, headerLength);
        }
        // The document is released once the dispatch returns, so whatever a handler needs later
        // has to be copied out of it.
        tarvelprotocol::ReleaseTiXmlDocument(document);
        return;
    }
    if (type == tarvelprotocol::kContentTypeMapUpload || type == tarvelprotocol::kContentTypeMapUploadCompact) {
        // The sequence number is fixed at 1, as none is read from an upload body.
        DealWithEMapPictureData(ClientKey(connid, 1), body, bodyLength);
        return;
    }
    Jw_Write_Log(600, "TarvelServer::DealWithData", "error contentype:[%.128s]", type.c_str());
}

// The body holds a 4-byte count, a 4-byte index, 36 characters of map id and then the image from
// byte 44 on. A body of 1044 bytes thus carries a 1000-byte image, and 44 bytes is the shortest
// accepted.
int TarvelServer::DealWithEMapPictureData(const ClientKey& key, const char* body, int length)
{
    Jw_Write_Log(300, "TarvelServer::DealWithEMapPictureData", "TarvelImplment::DealWithEMapPictureData");
    if (body == nullptr || length <= 43) {
        Jw_Write_Log(300, "TarvelServer::DealWithEMapPictureData", "TarvelImplment::DealWithEMapPictureData data error");
        return 0;
    }
    int32_t count = 0;
    int32_t index = 0;
    // Copied with memcpy because the body can start at an address not aligned for an int32_t.
    std::memcpy(&count, body, 4);
    std::memcpy(&index, body + 4, 4);
    // The index counts from zero: with a count of 2, index 1 passes and index 2 is ignored.
    if (index >= count)
        return 0;
    __tagQdEMapInfo map;
    qd::zeroFill(map);
    qd::writeText(map.mapGuid, qd::readText(body + 8, 36));
    // Points into the packet itself, so it is valid only until the cache is compacted, refilled or
    // freed.
    map.imageData = reinterpret_cast<uint8_t*>(const_cast<char*>(body + 44));
    map.imageSize = length - 44;
    OneToSomeMng* management = OneToSomeMng::GetObject();
    return management == nullptr ? -1 : management->DoneEMapPictureData(key, &map);
}

void TarvelServer::PostClose(int connid)
{
    ThreadLib::MutexGuard guard(m_closedMutex);
    m_closed.push_back(connid);
}

void TarvelServer::DealWithDisConnect()
{
    std::deque<int> closed;
    {
        // The list is swapped out under the lock and worked through without it, so PostClose never
        // waits for the managers.
        ThreadLib::MutexGuard guard(m_closedMutex);
        closed.swap(m_closed);
    }
    for (int connid : closed) {
        if (OneToSomeMng* management = OneToSomeMng::GetObject())
            management->CloseConnection(connid);
        if (OneToOneMng* media = OneToOneMng::GetObject())
            media->CloseConnection(connid);
        m_caches.erase(connid);
        m_pending.erase(connid);
        m_waiting.Remove(connid);
        // A held login must go with its connection; otherwise it would be run later for a
        // connection that is gone or for a new one with the same number.
        for (auto login = m_delayedLogins.begin(); login != m_delayedLogins.end();)
            login = login->key.ConnectionId() == connid ? m_delayedLogins.erase(login) : login + 1;
        // A session ends with its last connection, and its token with it.
        std::vector<std::string> ended;
        m_users->DelUserConnid(connid, &ended);
        for (const std::string& token : ended)
            m_tokens->DelToken(token);
        Jw_Write_Log(600, "TarvelServer::DealWithDisConnect", "after close Clinets:%d", m_users->UserCounter());
    }
}

int TarvelServer::NotifyMessage(const __tagQdMessageParam*, int)
{
    return 0;
}

int TarvelServer::NotifyConnectionStatus(const __tagQdConnectionStatusParam*, int)
{
    return 0;
}

} // namespace netservice_tarvel
