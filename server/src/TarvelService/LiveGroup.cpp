/*
 * Registers one stream with the server SDK and fans its frames out to many connections. Deliver
 * adds each frame's packet to m_pass, and SendPass hands those bytes to the viewers as one shared
 * buffer. A new connection sits in m_joining until the next frame, then moves to m_viewers,
 * directly or by way of m_waiting. m_lock guards these lists and buffers, while m_openlock covers
 * only opening and closing, so Close can wait for callbacks that need m_lock.
 */
#include "LiveGroup.h"

#include "NetWorkAccess.h"
#include "OneToOneMng.h"

#include <Logsmith/Logsmith.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <ThreadLib/PassEnd.h>
#include <qd/QdBase.h>
#include <qd/QdEvents.h>
#include <qd/QdServerSDK.h>

#include <algorithm>

namespace netservice_tarvel {

LiveGroup::LiveGroup(NetWorkAccess* network, std::string channelGuid, int streamType)
    : m_network(network), m_channelguid(std::move(channelGuid)), m_streamtype(streamType)
{
    qd::zeroFill(m_started);
}

int LiveGroup::Open()
{
    // A second caller arriving during the first Open blocks here, then gets the finished result.
    std::lock_guard<std::mutex> once(m_openlock);
    if (m_opened)
        return m_openresult;
    // Set before registering, so a failure is remembered too: after a -2, later calls return -2
    // without another attempt.
    m_opened = true;
    m_openresult = QdSvrRegisterRealplay(m_channelguid.c_str(), m_streamtype, &OneToOneMng::funRealPlayCallBack, this,
                                         &OnStatus, &OnMessage);
    if (m_openresult < 0)
        return m_openresult;
    // Stored before the stream starts, so Ptz and Close have the id by the time frames arrive.
    m_id = m_openresult;
    QdSvrStartRealplay(m_openresult);
    return m_openresult;
}

void LiveGroup::Close()
{
    std::lock_guard<std::mutex> once(m_openlock);
    // The exchange takes the id away, so a second Close finds -1 and returns, and Ptz fails from
    // here on.
    int id = m_id.exchange(-1);
    if (id < 0)
        return;
    Jw_Write_Log(600, "StopTask", "QdSvrUnRegisterRealplay1 id:%d", id);
    // m_lock must not be held here: this waits for running callbacks, and they take that lock.
    QdSvrUnRegisterRealplay(id);
    Jw_Write_Log(600, "StopTask", "QdSvrUnRegisterRealplay2 id:%d", id);
}

int LiveGroup::Ptz(const __tagQdPtzParam* ptz)
{
    int id = m_id.load();
    return id < 0 ? -1 : QdSvrPtzControl(id, ptz);
}

void LiveGroup::Join(int connid)
{
    Viewer viewer{connid, m_network != nullptr ? m_network->Resolve(connid) : nullptr};
    if (!viewer.connection)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    // Before any frame of its own: the stream said so before it came.
    OneToOneMng* manager = OneToOneMng::GetObject();
    if (m_running && manager != nullptr)
        manager->NotifyMessageCallback(&m_started, connid);
    m_joining.push_back(viewer);
}

void LiveGroup::Leave(int connid)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto same = [connid](const Viewer& viewer) { return viewer.connid == connid; };
    // A connection may be in any of the three lists, depending on how far its catch-up has come.
    for (auto* viewers : {&m_viewers, &m_joining, &m_waiting})
        viewers->erase(std::remove_if(viewers->begin(), viewers->end(), same), viewers->end());
}

void LiveGroup::Deliver(const __tagQdDataParam& data)
{
    uint16_t kind = qd::mediaKindOf(data.header);
    // Told outside the lock: telling a key frame may mean reading the whole
    // picture.
    bool key = qd::isKeyFrame(data);
    std::lock_guard<std::mutex> lock(m_lock);
    // Must come before Append, because it flushes m_pass, which may then hold only earlier frames.
    TakeIn(kind, key);
    // An offset, not a pointer, since appending may reallocate m_pass.
    size_t start = m_pass.size();
    if (!Append(data))
        return;
    const char* packet = m_pass.data() + start;
    size_t length = m_pass.size() - start;
    // Recorded before any send, because SendPass gives the kept entries their piece.
    KeepForJoiners(kind, key, start, length);
    // Only their video waits for the key frame.
    if (!m_waiting.empty() && kind != 0)
        Send(m_waiting, std::make_shared<const std::vector<char>>(packet, packet + length));
    // The bound is 262,144 bytes: with 250,000 in the pass, a 20,000-byte packet makes 270,000 and
    // everything goes now.
    if (m_pass.size() >= kPieceBytes)
        SendPass();
    else
        SendAtPassEnd();
}

void LiveGroup::TakeIn(uint16_t kind, bool key)
{
    bool keyForWaiters = key && !m_waiting.empty();
    if (m_joining.empty() && !keyForWaiters)
        return;
    // What came before this frame goes to those who were viewers then; a
    // joiner's catch-up holds it already.
    SendPass();
    for (const Viewer& viewer : m_joining)
        CatchUp(viewer, kind, key);
    m_joining.clear();
    if (!key)
        return;
    // The key frame isn't appended yet, so it becomes the first video these viewers receive.
    m_viewers.insert(m_viewers.end(), m_waiting.begin(), m_waiting.end());
    m_waiting.clear();
}

void LiveGroup::CatchUp(const Viewer& viewer, uint16_t kind, bool key)
{
    // A list of one, so that Send can empty it when the connection refuses the bytes.
    std::vector<Viewer> joiner{viewer};
    // A frame of kind 2 is itself a new description and reaches the joiner by the normal path, so
    // the old one is skipped.
    if (m_description && kind != 2)
        Send(joiner, m_description);
    if (joiner.empty())
        return;
    if (!m_kept.empty() && !key) {
        Send(joiner, KeptBytes());
        m_viewers.insert(m_viewers.end(), joiner.begin(), joiner.end());
        return;
    }
    // Without the frames since the key frame, video starts at the next one.
    auto& into = m_sawKey && !key ? m_waiting : m_viewers;
    // Until a key frame has been seen, joiners become viewers at once; otherwise a stream without
    // key frames would keep them waiting forever.
    into.push_back(viewer);
}

bool LiveGroup::Append(const __tagQdDataParam& data)
{
    // The head is written apart and the frame appended: the bytes are
    // copied once, never zeroed first.
    char head[2048];
    int headLength = tarvelprotocol::GetVideoDataHeadEncode(data.header, data.length, head, sizeof(head));
    // Nothing has been added to m_pass yet, so a frame whose head can't be encoded leaves no
    // partial packet.
    if (headLength <= 0)
        return false;
    const char* frame = reinterpret_cast<const char*>(data.data);
    m_pass.insert(m_pass.end(), head, head + headLength);
    m_pass.insert(m_pass.end(), frame, frame + data.length);
    return true;
}

void LiveGroup::KeepForJoiners(uint16_t kind, bool key, size_t offset, size_t length)
{
    // Packets kept under the old description are dropped, so no joiner gets them after the new
    // one.
    if (kind == 2) {
        const char* packet = m_pass.data() + offset;
        m_description = std::make_shared<const std::vector<char>>(packet, packet + length);
        m_kept.clear();
        m_keptBytes = 0;
        return;
    }
    if (key) {
        m_sawKey = true;
        m_kept.clear();
        m_keptBytes = 0;
    } else if (m_kept.empty()) {
        return;
    }
    // Past the bound nothing is kept until the next key frame.
    if (m_keptBytes + length > kMaxKeptBytes) {
        // With 8,300,000 bytes kept, a 100,000-byte packet would pass 8,388,608. The whole run
        // goes, not just its oldest part, since the rest is useless without its key frame.
        m_kept.clear();
        m_keptBytes = 0;
        return;
    }
    // Not copied: the pass's piece holds the packet for as long as it is kept.
    m_kept.push_back(Kept{nullptr, offset, length});
    m_keptBytes += length;
}

libnetwork::SharedBytes LiveGroup::KeptBytes() const
{
    auto bytes = std::make_shared<std::vector<char>>();
    bytes->reserve(m_keptBytes);
    for (const Kept& kept : m_kept) {
        // piece is set by now: TakeIn runs SendPass before any CatchUp.
        const char* packet = kept.piece->data() + kept.offset;
        bytes->insert(bytes->end(), packet, packet + kept.length);
    }
    return bytes;
}

void LiveGroup::SendPass()
{
    if (m_pass.empty())
        return;
    size_t room = m_pass.size();
    auto bytes = std::make_shared<const std::vector<char>>(std::move(m_pass));
    m_pass = std::vector<char>();
    m_pass.reserve(room);
    // Entries without a piece are the newest, so walking back stops at the first that has one.
    // Their offsets stay right because the buffer was moved whole.
    for (auto kept = m_kept.rbegin(); kept != m_kept.rend() && !kept->piece; ++kept)
        kept->piece = bytes;
    Send(m_viewers, bytes);
}

void LiveGroup::SendAtPassEnd()
{
    // One deferred send covers all packets added before the pass ends.
    if (m_sendHeld)
        return;
    // The pass holds the group: it may be closed before the pass ends, and
    // then has nobody left to send to.
    auto self = weak_from_this().lock();
    auto atEnd = [self] {
        std::lock_guard<std::mutex> lock(self->m_lock);
        // Cleared before sending, so the next packet can arrange a new deferred send.
        self->m_sendHeld = false;
        self->SendPass();
    };
    if (self && ThreadLib::PassEnd::Defer(atEnd)) {
        m_sendHeld = true;
        return;
    }
    // Reached outside a pass, or when no shared_ptr owns the group; the packet then goes
    // immediately.
    SendPass();
}

void LiveGroup::Send(std::vector<Viewer>& viewers, const libnetwork::SharedBytes& bytes)
{
    auto refused = [&](const Viewer& viewer) {
        return m_network == nullptr || m_network->SendShared(viewer.connection, viewer.connid, bytes) < 0;
    };
    viewers.erase(std::remove_if(viewers.begin(), viewers.end(), refused), viewers.end());
}

void LiveGroup::Relay(const __tagQdMessageParam& message)
{
    if (message.messageType == qd::stream_event::Started) {
        // Remembered for Join. Both run under m_lock, so a viewer hears of the start from here if
        // already listed, otherwise from Join.
        m_running = true;
        m_started = message;
    } else if (message.messageType == qd::stream_event::StartFailed) {
        m_running = false;
    }
    OneToOneMng* manager = OneToOneMng::GetObject();
    if (manager == nullptr)
        return;
    // m_lock is held and isn't recursive, so a notification must not call Join or Leave on this
    // group from the same thread.
    for (const auto* viewers : {&m_viewers, &m_joining, &m_waiting}) {
        for (const Viewer& viewer : *viewers)
            manager->NotifyMessageCallback(&message, viewer.connid);
    }
}

int LiveGroup::OnMessage(const __tagQdMessageParam* message, void* user)
{
    if (message == nullptr || user == nullptr)
        return -1;
    auto* group = static_cast<LiveGroup*>(user);
    std::lock_guard<std::mutex> lock(group->m_lock);
    group->Relay(*message);
    return 0;
}

int LiveGroup::OnStatus(const __tagQdConnectionStatusParam* status, void* user)
{
    OneToOneMng* manager = OneToOneMng::GetObject();
    if (user == nullptr || manager == nullptr)
        return 0;
    auto* group = static_cast<LiveGroup*>(user);
    std::lock_guard<std::mutex> lock(group->m_lock);
    // Joining and waiting connections are told as well, though they may have no video yet.
    for (const auto* viewers : {&group->m_viewers, &group->m_joining, &group->m_waiting}) {
        for (const Viewer& viewer : *viewers)
            manager->NotifyConnectionStatusCallBack(status, viewer.connid);
    }
    return 0;
}

} // namespace netservice_tarvel
