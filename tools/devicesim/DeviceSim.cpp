/*
 * Plays the device end of a binary TCP protocol on a loopback port: it accepts connections,
 * answers login, search and configuration requests, and streams video and sound. AcceptLoop gives
 * each connection a thread running Serve, which cuts the received bytes into packets, passes them
 * to HandlePacket and sends the next frame when it falls due. A handler that returns false ends
 * its connection. Shared state such as recordings, replies and logs is guarded by m_mutex, while
 * each connection's sendMutex guards its socket, because alarm pushes and faults reach it from
 * other threads.
 */
#include "DeviceSim.h"

#include "ChannelLook.h"

#include <DesCipher.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace devicesim {

namespace {

using Clock = std::chrono::steady_clock;

// Serve waits for this many bytes before it reads a field, and the body starts right behind them.
constexpr int kHeaderSize = 32;
// A declared body above this ends the connection, so a bad length cannot make the inbox grow
// without bound.
constexpr uint64_t kMaxRequestBody = 4u * 1024u * 1024u;
// Packets of this kind carry their body length at byte 8 instead of as element size times count.
constexpr uint16_t kPictureKind = 13;
constexpr uint16_t kCodePicturePacket = 0x1314;
constexpr uint16_t kCodeFirmwareUpload = 0x2002;
constexpr uint16_t kCodeDeviceInfo = 0x2003;
constexpr uint16_t kCodeAgreementGet = 0x1037;
constexpr uint16_t kCodeChannelScope = 0x1100;
// The option is the 16-bit value at the start of a 0x0051 body: 0 starts a stream, other values
// steer the running one through ApplyControl.
constexpr uint16_t kOptionStart = 0;
constexpr uint16_t kOptionFastReverse = 2;
constexpr uint16_t kOptionSpeed = 3;
constexpr uint16_t kOptionFrameReverse = 4;
constexpr uint16_t kOptionFrameForward = 5;
constexpr uint16_t kOptionSeek = 6;
constexpr uint16_t kOptionPauseOff = 7;
constexpr uint16_t kOptionPauseOn = 8;
// Limits the rate to between 1/16 and 16 times normal, as the rate is 2^step.
constexpr int kMaxSpeedStep = 4;
// A paused playback looks again this often for frame steps and controls.
constexpr auto kPausedWait = std::chrono::milliseconds(20);

// Copies the bytes rather than casting the pointer, as offsets into a packet need not be aligned
// for T. The value is taken in host byte order, and the caller must have checked that the data
// reaches offset + sizeof(T).
template <typename T>
T readAt(const char* data, size_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

// T sets how many bytes are written, so callers name it outright instead of letting an int
// argument widen the field.
template <typename T>
void writeAt(char* data, size_t offset, T value)
{
    std::memcpy(data + offset, &value, sizeof(T));
}

// Fills the rest of the field with zeros and cuts longer text. Text of width bytes or more leaves
// no terminating zero, so readers must go by the width.
void fixedText(char* field, size_t width, const std::string& text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width);
}

}  // namespace

// Passing the result of one call as the hash of the next gives the same value as hashing both
// pieces at once; TakeUpgradeBytes relies on this. The unsigned cast keeps bytes above 127 from
// being sign-extended into the upper hash bits.
uint64_t Fnv1a(const char* data, size_t length, uint64_t hash)
{
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

// State of one accepted socket, shared by m_connections and the thread in Serve. Other threads may
// touch only role, closing and, under sendMutex, fd; the stream, inbox and upgrade fields have no
// lock because the connection's own thread alone uses them.
struct DeviceSim::Connection {
    int id = 0;
    int fd = -1;
    std::mutex sendMutex;
    std::atomic<Role> role{Role::Unknown};  // set by its connection thread, read by others
    std::atomic<bool> closing{false};
    bool streaming = false;
    // Makes the end of the stream end the connection too, as for playback and download; a live
    // stream that runs out leaves it open.
    bool closeWhenDone = false;
    // Negative means no frame limit: only positive values are counted down.
    int framesLeft = -1;
    // Frames sent per second; 0 sends them without waiting.
    int fps = 0;
    // Counts on past the end of the clip; the modulo at the point of use makes the clip repeat.
    size_t nextUnit = 0;
    uint64_t frameIndex = 0;
    Clock::time_point nextDue;
    // The stream's clip and what its description says.
    H264Clip clip;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t frameRate = 25;
    bool audio = false;
    ToneSource tone;
    // A sound clip's next frame and the media time it starts at.
    size_t nextSound = 0;
    // Negative means no sound has been sent yet, so the first picture sets the start.
    int64_t soundUs = -1;
    // The send of the next frame, off its due time by the jitter.
    std::chrono::microseconds jitter{0};
    std::minstd_rand random;
    // A paced recording: positions in ms from the file's start.
    bool paced = false;
    int64_t lengthMs = 0;
    int64_t positionMs = 0;  // of the next picture going forward
    // A backward frame step is counted from here, not from positionMs.
    int64_t lastSentMs = -1;
    bool paused = false;
    bool reverse = false;
    int speedStep = 0;       // rate 2^step
    int rateTimes = 1;       // a download's rate: this many times the recorded one
    int steps = 0;           // frame steps asked for while paused
    int stepDirection = 1;
    // Bytes received but not yet handled; it may hold part of a packet or several packets.
    std::vector<char> inbox;
    // A firmware upload in progress: file bytes still to come.
    uint64_t upgradeLeft = 0;
    // While set, the inbox holds file bytes, which must not be parsed as packet headers.
    bool upgrading = false;
};

DeviceSim::DeviceSim(DeviceSettings settings) : m_settings(std::move(settings)) {}

// The push thread goes first because it sends through the connections that Stop then shuts down
// and whose threads it joins.
DeviceSim::~DeviceSim()
{
    EndPushes();
    Stop();
}

// Binds only to 127.x.x.x addresses. With m_port 0 the system picks a port, which is stored back
// in m_port, so that reopening after StopAccepting gets the same one. m_listen changes only on
// success.
bool DeviceSim::OpenListener()
{
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0)
        return false;
    // Lets the same port be bound again while connections of the earlier listener are still
    // winding down.
    int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, m_settings.listenAddress.c_str(), &address.sin_addr) != 1 ||
        (ntohl(address.sin_addr.s_addr) >> 24) != 127) {
        ::close(listener);
        return false;
    }
    address.sin_port = htons(m_port);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 1024) != 0) {
        ::close(listener);
        return false;
    }
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_listen = listener;
    return true;
}

// Opens the listener on the caller's thread, so a failure comes back as false and the port is
// known on return. The flags are set before the thread starts, as AcceptLoop reads them at once.
bool DeviceSim::Start(uint16_t port)
{
    m_port = port;
    if (!OpenListener())
        return false;
    m_listening.store(true);
    m_acceptWanted.store(true);
    m_stop.store(false);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

// The order matters: joining the accept thread first means no connection can be added while
// DropAll shuts down the existing ones and their threads are joined. A second call finds no
// joinable thread and does nothing.
void DeviceSim::Stop()
{
    if (!m_acceptThread.joinable())
        return;
    m_stop.store(true);
    m_acceptThread.join();
    InjectFault(Fault::DropAll);
    // The threads are moved out and joined without m_mutex, because a Serve thread may still need
    // that lock, for example in Record, before it can end.
    std::list<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
        thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
    m_listen = -1;
    m_listening.store(false);
}

// Only states the wish; the accept thread closes the listener and reports back through
// m_listening. Returns false if that takes longer than two seconds. Connections already accepted
// go on.
bool DeviceSim::StopAccepting()
{
    m_acceptWanted.store(false);
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_listenChanged.wait_for(lock, std::chrono::seconds(2), [&] { return !m_listening.load(); });
}

// Opens the listener again on the port kept in m_port. AcceptLoop retries a failed bind every 50
// ms, so false means that none succeeded within two seconds.
bool DeviceSim::ResumeAccepting()
{
    m_acceptWanted.store(true);
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_listenChanged.wait_for(lock, std::chrono::seconds(2), [&] { return m_listening.load(); });
}

// Searches list files in the order they were added. If two share a file number, playback and
// download use the one added last.
void DeviceSim::AddRecording(const Recording& recording)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recordings.push_back(recording);
}

// Sets the clip for channels and stream types without one of their own. Streams already running
// keep the copy they took in PrepareStream.
void DeviceSim::SetClip(const H264Clip& clip)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clip.clip = clip;
    m_clip.formatKnown = clip.Format(m_clip.format);
}

// A second call for the same channel and stream type replaces the clip, from the next stream start
// on.
void DeviceSim::SetChannelClip(uint8_t channel, uint8_t streamType, const H264Clip& clip)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ClipEntry& entry = m_channelClips[{channel, streamType}];
    entry.clip = clip;
    entry.formatKnown = clip.Format(entry.format);
}

// Sets up what a stream sends and how it is described, so it must run before SendDescription. The
// clip entry is copied under the lock, which lets later SetClip calls leave this stream alone.
void DeviceSim::PrepareStream(Connection& c, uint8_t channel, uint8_t streamType)
{
    ClipEntry entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_channelClips.find({channel, streamType});
        entry = found != m_channelClips.end() ? found->second : m_clip;
    }
    c.clip = entry.clip;
    c.width = m_settings.width;
    c.height = m_settings.height;
    c.frameRate = m_settings.frameRate;
    // A clip describes itself: its own size and rate.
    if (entry.formatKnown && m_settings.syntheticFrameSize == 0) {
        c.width = static_cast<uint16_t>(entry.format.width);
        c.height = static_cast<uint16_t>(entry.format.height);
        if (entry.format.frameRate > 0)
            c.frameRate = static_cast<uint16_t>(entry.format.frameRate);
    }
    // Later code divides by frameRate, so it must not stay 0.
    if (c.frameRate == 0)
        c.frameRate = 25;
    c.audio = m_settings.sendAudio && m_settings.describeAudio;
    c.tone = ToneSource(ChannelLook::ToneHz(channel), m_settings.audioSampleRate, m_settings.audioLaw);
    c.nextSound = 0;
    c.soundUs = -1;
    // Each pair of channel and stream type gets its own repeatable jitter sequence: channel 2 with
    // stream type 1 seeds 2 * 7919 + 1 + 1 = 15840.
    c.random.seed(static_cast<unsigned>(channel) * 7919u + streamType + 1u);
}

// Ties the clip position to the clock, so that streams of equally long clips at the same rate show
// the same moment whenever they were opened. With 250 units at 25 fps the clip lasts 10 s; a start
// at second 1234 gives 1234 % 10 = 4 and so unit 100.
void DeviceSim::StartOnClock(Connection& c)
{
    const size_t units = c.clip.Units().size();
    if (c.fps <= 0 || units == 0)
        return;
    // Cutting to whole seconds and adding one puts the start in the future, at most a second away.
    const auto second = std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()) +
                        std::chrono::seconds(1);
    // At least 1, as it is a divisor below; a clip shorter than a second starts at unit 0.
    const size_t clipSeconds = std::max<size_t>(1, units / static_cast<size_t>(c.fps));
    c.nextDue = Clock::time_point(second);
    c.nextUnit = (static_cast<size_t>(second.count()) % clipSeconds) * static_cast<size_t>(c.fps);
}

// Draws evenly from both sides of the due time: jitterMs 5 gives -5000 to 5000 microseconds. Serve
// adds the result to nextDue only when comparing, so the offsets do not pile up over the stream.
std::chrono::microseconds DeviceSim::NextJitter(Connection& c) const
{
    if (m_settings.jitterMs <= 0 || c.fps <= 0)
        return std::chrono::microseconds(0);
    int64_t range = static_cast<int64_t>(m_settings.jitterMs) * 1000;
    std::uniform_int_distribution<int64_t> offset(-range, range);
    return std::chrono::microseconds(offset(c.random));
}

// Used by both the description and the sound frame headers, so that the two name the same codec.
uint8_t DeviceSim::AudioCodec() const
{
    return m_settings.soundClip.Empty() ? m_settings.audioCodec : m_settings.soundClip.DeviceCodec();
}

// A scripted reply takes precedence over the built-in search, configuration and PTZ answers, but
// codes that HandlePacket answers in its switch never look here. Setting a code again replaces its
// reply.
void DeviceSim::SetReply(uint16_t code, const ScriptedReply& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[code] = reply;
}

// Ended connections stay in m_connections with closing set, so the flag is counted and not the
// list's size.
int DeviceSim::OpenConnections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int open = 0;
    for (const auto& connection : m_connections)
        open += connection->closing.load() ? 0 : 1;
    return open;
}

// Compares the wanted listener state with the real one on each turn and settles the difference
// before accepting. The waits of at most 50 ms bound how soon a stop or a change of that state is
// noticed.
void DeviceSim::AcceptLoop()
{
    while (!m_stop.load()) {
        // The listener is opened and closed only here, so no poll runs on a
        // closed descriptor.
        bool wanted = m_acceptWanted.load();
        if (wanted != (m_listen >= 0)) {
            if (wanted) {
                if (!OpenListener()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
            } else {
                ::close(m_listen);
                m_listen = -1;
            }
            // The flag changes under the mutex of the waiting calls; otherwise the change could
            // fall between their check and their sleep, and the notification would be lost.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_listening.store(m_listen >= 0);
            m_listenChanged.notify_all();
            continue;
        }
        if (m_listen < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pollfd waiting{m_listen, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_accepted;
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        std::lock_guard<std::mutex> lock(m_mutex);
        connection->id = m_nextConnectionId++;
        m_connections.push_back(connection);
        // The thread holds its own shared pointer, so the connection lives at least as long as
        // Serve runs.
        m_threads.emplace_back([this, connection] { Serve(connection); });
    }
}

// Runs before the packet is answered, so a client that has its reply can count on the request
// being in the log.
void DeviceSim::Record(const ReceivedPacket& packet)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.push_back(packet);
    m_received.notify_all();
}

std::vector<ReceivedPacket> DeviceSim::Received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

// Searches the whole log, so a request that came before the call counts as well. nth counts from 1
// among packets with this code. On a timeout the result is false and out is left unchanged.
bool DeviceSim::WaitForRequest(uint16_t code, int timeoutMs, ReceivedPacket* out, int nth)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto found = [&] {
        int seen = 0;
        for (const ReceivedPacket& packet : m_log) {
            if (packet.code == code && ++seen == nth) {
                if (out != nullptr)
                    *out = packet;
                return true;
            }
        }
        return false;
    };
    return m_received.wait_for(lock, std::chrono::milliseconds(timeoutMs), found);
}

// The loop of one connection: wait for data or the next due time, handle the complete packets,
// then send at most one frame. Controls are therefore read between frames, and a frame never cuts
// into a reply from this thread.
void DeviceSim::Serve(std::shared_ptr<Connection> connection)
{
    Connection& c = *connection;
    std::vector<char> chunk(64 * 1024);
    while (!m_stop.load() && !c.closing.load()) {
        // While silent, the socket stays open but is neither read nor written, so the peer sees a
        // device that has stopped responding rather than a closed connection.
        if (m_silent.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // An idle connection waits longer: a closed or shut-down socket
        // wakes the poll anyway.
        // Streams wake at their due time to the microsecond, at most 10 ms apart.
        int64_t timeoutNs = 100000000;
        if (c.streaming) {
            auto wait =
                std::chrono::duration_cast<std::chrono::nanoseconds>(c.nextDue + c.jitter - Clock::now()).count();
            // A frame due in 3 ms gives a wait of 3000000 ns, one due in 25 ms is capped at
            // 10000000, and an overdue one, or fps 0, does not wait at all.
            timeoutNs = c.fps == 0 ? 0 : (wait < 0 ? 0 : (wait > 10000000 ? 10000000 : wait));
        }
        timespec timeout{static_cast<time_t>(timeoutNs / 1000000000), static_cast<long>(timeoutNs % 1000000000)};
        pollfd waiting{c.fd, POLLIN, 0};
        int ready = ::ppoll(&waiting, 1, &timeout, nullptr);
        // Silence may have begun during the wait; the data then stays unread in the socket until
        // it ends.
        if (m_silent.load())
            continue;
        if (ready > 0) {
            // 0 means that the peer has closed its side, a negative value that the socket failed;
            // both end the connection.
            ssize_t n = ::recv(c.fd, chunk.data(), chunk.size(), 0);
            if (n <= 0)
                break;
            c.inbox.insert(c.inbox.end(), chunk.begin(), chunk.begin() + n);
            bool keep = true;
            // One read may bring several packets or only part of one. An upload enters the loop
            // even with an empty inbox, so that one of zero bytes still finishes and gets its
            // reply.
            while (keep && (c.upgrading || c.inbox.size() >= static_cast<size_t>(kHeaderSize))) {
                if (c.upgrading) {
                    keep = TakeUpgradeBytes(c);
                    if (c.upgrading || c.inbox.size() < static_cast<size_t>(kHeaderSize))
                        break;
                    continue;
                }
                uint16_t kind = readAt<uint16_t>(c.inbox.data(), 0);
                uint16_t code = readAt<uint16_t>(c.inbox.data(), 4);
                // One factor is widened first, so the product of two 32-bit fields cannot wrap
                // around and slip under the limit. A login of one 84-byte element gives 84 * 1 =
                // 84.
                uint64_t bodyLength = static_cast<uint64_t>(readAt<uint32_t>(c.inbox.data(), 12)) *
                                      readAt<uint32_t>(c.inbox.data(), 16);
                // Picture packets carry their chunk length at byte 8.
                if (kind == kPictureKind)
                    bodyLength = readAt<uint32_t>(c.inbox.data(), 8);
                // A firmware file is streamed, not buffered: it may exceed the request cap.
                bool upload = kind == 0 && code == kCodeFirmwareUpload;
                // Only the header is taken as a packet here; the file bytes behind it go to
                // TakeUpgradeBytes.
                if (upload)
                    bodyLength = 0;
                if (bodyLength > kMaxRequestBody) {
                    keep = false;
                    break;
                }
                // The body is not complete yet: the bytes stay in the inbox until the next read.
                if (c.inbox.size() < kHeaderSize + bodyLength)
                    break;
                ReceivedPacket packet;
                packet.connection = c.id;
                packet.header.assign(c.inbox.begin(), c.inbox.begin() + kHeaderSize);
                packet.kind = readAt<uint16_t>(c.inbox.data(), 0);
                packet.mark = readAt<uint16_t>(c.inbox.data(), 2);
                packet.code = readAt<uint16_t>(c.inbox.data(), 4);
                packet.sessionId = readAt<uint32_t>(c.inbox.data(), 8);
                packet.elementSize = readAt<uint32_t>(c.inbox.data(), 12);
                packet.count = readAt<uint32_t>(c.inbox.data(), 16);
                packet.body.assign(c.inbox.begin() + kHeaderSize,
                                   c.inbox.begin() + kHeaderSize + static_cast<long>(bodyLength));
                // Removed before handling, so that the inbox starts with the next packet or, for
                // an upload, with the first file byte.
                c.inbox.erase(c.inbox.begin(), c.inbox.begin() + kHeaderSize + static_cast<long>(bodyLength));
                Record(packet);
                if (upload) {
                    UpgradeRecord record;
                    record.header = packet;
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_upgrades.push_back(record);
                    }
                    // The length is kept in 64 bits, as kMaxRequestBody does not apply to it.
                    c.upgradeLeft = static_cast<uint64_t>(packet.elementSize) * packet.count;
                    c.upgrading = true;
                    continue;
                }
                keep = HandlePacket(c, packet);
            }
            if (!keep)
                break;
        }
        if (c.streaming && Clock::now() >= c.nextDue + c.jitter) {
            if (!SendNextFrame(c))
                break;
            c.jitter = NextJitter(c);
        }
    }
    // The closing flag keeps other threads from choosing this connection. Closing and clearing fd
    // under sendMutex keeps a sender that holds the lock from having its descriptor closed, and
    // perhaps reused, in the middle of a send.
    c.closing.store(true);
    ::shutdown(c.fd, SHUT_RDWR);
    std::lock_guard<std::mutex> lock(c.sendMutex);
    ::close(c.fd);
    c.fd = -1;
}

// Builds the header and appends the body. elementSize and count are written as given and not
// checked against the body's size; the short-reply fault depends on that to announce more than it
// sends.
bool DeviceSim::SendPacket(Connection& c, uint16_t code, uint16_t status, uint32_t sessionId,
                           uint32_t elementSize, uint32_t count, const std::vector<char>& body, uint16_t kind)
{
    std::vector<char> packet(kHeaderSize + body.size(), 0);
    writeAt<uint16_t>(packet.data(), 0, kind);
    writeAt<uint16_t>(packet.data(), 2, 0x0101);
    writeAt<uint16_t>(packet.data(), 4, code);
    writeAt<uint16_t>(packet.data(), 6, status);
    writeAt<uint32_t>(packet.data(), 8, sessionId);
    writeAt<uint32_t>(packet.data(), 12, elementSize);
    writeAt<uint32_t>(packet.data(), 16, count);
    if (!body.empty())
        std::memcpy(packet.data() + kHeaderSize, body.data(), body.size());
    return SendPacket(c, packet);
}

// The lock keeps packets whole when replies, frames and alarm pushes come from different threads.
// False means that the socket is closed or did not take the full packet.
bool DeviceSim::SendPacket(Connection& c, const std::vector<char>& packet)
{
    std::lock_guard<std::mutex> lock(c.sendMutex);
    if (c.fd < 0)
        return false;
    return ::send(c.fd, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size());
}

// The body holds the user at 0, the DES-coded password at 32 and, in its last 8 bytes, the serial
// number encoded with itself as key: 68 + 8 = 76 bytes or, for the longer form, 76 + 8 = 84. A
// refused login is answered and leaves the connection open.
bool DeviceSim::HandleLogin(Connection& c, const ReceivedPacket& packet)
{
    if (m_loginMode.load() == LoginMode::NoLoginReply)
        return true;
    bool encrypted = packet.mark == 0x0102;
    size_t expected = encrypted ? 84 : 76;
    bool ok = packet.body.size() == expected && packet.count == 1;
    if (ok) {
        char key[8];
        // The key is the serial number that the reply to 0x0101 gives the client, which therefore
        // has to ask for it before logging in.
        std::memcpy(key, m_settings.serial, 8);
        char password[32];
        netaccess_zul::DES_Decode(password, const_cast<char*>(packet.body.data()) + 32, key, 32);
        char wanted[32];
        fixedText(wanted, sizeof(wanted), m_settings.password);
        char user[32];
        fixedText(user, sizeof(user), m_settings.user);
        char serialCheck[8];
        char serialIn[8];
        std::memcpy(serialIn, m_settings.serial, 8);
        netaccess_zul::DES_Encode(serialCheck, serialIn, key, 8);
        // Whole 32-byte fields are compared, so the padding after the user and the password must
        // be zeros as well.
        ok = std::memcmp(password, wanted, 32) == 0 && std::memcmp(packet.body.data(), user, 32) == 0 &&
             std::memcmp(packet.body.data() + (encrypted ? 76 : 68), serialCheck, 8) == 0;
    }
    // Uses up one planned refusal, and only for a login that would have passed. fetch_sub returns
    // the value before the subtraction, so when two connections race for the last refusal just one
    // gets it.
    if (ok && m_refuseLogins.load() > 0 && m_refuseLogins.fetch_sub(1) > 0)
        ok = false;
    if (ok)
        ++m_loginsAccepted;
    else
        ++m_loginsRefused;
    return SendPacket(c, 0x0000, ok ? 0 : m_settings.refuseStatus, ok ? m_settings.sessionId : 0xFFFFFFFFu, 0, 0,
                      {});
}

// Answers a stream request: a non-zero status goes out without elements, otherwise 32 bytes per
// element, video first. It reads the connection's clip, size and rate, so PrepareStream must have
// run.
bool DeviceSim::SendDescription(Connection& c, uint16_t code, uint16_t status)
{
    if (status != 0)
        return SendPacket(c, code, status, m_settings.sessionId, 0, 0, {});
    const uint32_t count = m_settings.describeAudio ? 2 : 1;
    std::vector<char> body(32 * count, 0);
    // Element 0: video, the clip's codec (0 H.264, 1 H.265) with its size and rate.
    body[1] = 0;
    body[2] = static_cast<char>(c.clip.DeviceCodec());
    // The inner block starts at byte 2 of the element, which puts width, height and rate at bytes
    // 4, 6 and 8.
    writeAt<uint16_t>(body.data(), 2 + 2, c.width);
    writeAt<uint16_t>(body.data(), 2 + 4, c.height);
    writeAt<uint16_t>(body.data(), 2 + 6, c.frameRate);
    // Element 1: audio.
    if (m_settings.describeAudio) {
        body[32 + 1] = 10;
        body[32 + 2] = static_cast<char>(AudioCodec());
    }
    return SendPacket(c, code, 0, m_settings.sessionId, 32, count, body);
}

// Sends a zero-filled body that begins with the monotonic send time in nanoseconds. A receiver on
// the same machine can subtract that from its own reading of this clock to get the delay.
bool DeviceSim::SendSyntheticFrame(Connection& c)
{
    if (c.framesLeft == 0) {
        c.streaming = false;
        return !c.closeWhenDone;
    }
    // The time stamp alone takes 8 bytes, so smaller sizes are raised to that.
    uint32_t size = m_settings.syntheticFrameSize < 8 ? 8 : m_settings.syntheticFrameSize;
    std::vector<char> packet(kHeaderSize + size, 0);
    // One key frame per second of sending: at 25 fps these are frames 0, 25, 50 and so on.
    int keyEvery = c.fps > 0 ? c.fps : 25;
    uint32_t frameType = c.frameIndex % static_cast<uint64_t>(keyEvery) == 0 ? 0 : 1;
    // Bit 0 marks video, the frame type starts at bit 1 and the size at bit 6. A key frame of 1000
    // bytes gives 1 + 64000 = 64001, any other frame of that size 64003.
    uint32_t word = 1u | (frameType << 1) | (size << 6);
    writeAt<uint16_t>(packet.data(), 0, 1);
    writeAt<uint32_t>(packet.data(), 4, word);
    writeAt<uint16_t>(packet.data(), 20, m_settings.width);
    writeAt<uint16_t>(packet.data(), 22, m_settings.height);
    writeAt<uint16_t>(packet.data(), 24, m_settings.frameRate);
    {
        // The time is read after the lock is held, so waiting for another sender does not count as
        // delay. As the mutex is already taken, the send is made here; SendPacket would lock it
        // again.
        std::lock_guard<std::mutex> lock(c.sendMutex);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t sentNs = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
        writeAt<uint64_t>(packet.data(), kHeaderSize, sentNs);
        if (c.fd < 0 ||
            ::send(c.fd, packet.data(), packet.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(packet.size()))
            return false;
    }
    m_mediaBytes += size;
    ++m_framesSent;
    ++c.frameIndex;
    if (c.framesLeft > 0)
        --c.framesLeft;
    // Counted from the last due time and not from now, so a late frame does not shift those after
    // it; at 25 fps each step is 40000 microseconds.
    if (c.fps > 0)
        c.nextDue += std::chrono::microseconds(1000000 / c.fps);
    return true;
}

// Sends one picture with the media header, whose word at byte 4 is packed as in
// SendSyntheticFrame. The counters move only after the packet has gone out in full.
bool DeviceSim::SendVideo(Connection& c, const AccessUnit& unit, uint32_t stamp)
{
    std::vector<char> packet(kHeaderSize + unit.bytes.size(), 0);
    uint32_t frameType = unit.key ? 0 : 1;
    uint32_t word = 1u | (frameType << 1) | (static_cast<uint32_t>(unit.bytes.size()) << 6);
    writeAt<uint16_t>(packet.data(), 0, 1);
    writeAt<uint32_t>(packet.data(), 4, word);
    packet[9] = static_cast<char>(c.clip.DeviceCodec());
    writeAt<uint32_t>(packet.data(), 16, stamp);
    writeAt<uint16_t>(packet.data(), 20, c.width);
    writeAt<uint16_t>(packet.data(), 22, c.height);
    writeAt<uint16_t>(packet.data(), 24, c.frameRate);
    std::memcpy(packet.data() + kHeaderSize, unit.bytes.data(), unit.bytes.size());
    if (!SendPacket(c, packet))
        return false;
    m_mediaBytes += unit.bytes.size();
    ++m_framesSent;
    return true;
}

// Sends the sound that belongs to the picture with this stamp, from the sound clip if there is
// one, otherwise as a tone. At 8000 samples per second and 25 pictures, one call gives 320
// samples.
bool DeviceSim::SendAudio(Connection& c, uint32_t stamp)
{
    if (!m_settings.soundClip.Empty())
        return SendClipSound(c, stamp);
    // One picture period of sound.
    int samples = m_settings.audioSampleRate / (c.frameRate > 0 ? c.frameRate : 25);
    return SendSoundFrame(c, c.tone.Next(samples), stamp, m_settings.audioSampleRate);
}

// Sends the sound frames that start before the end of the current picture, so the two keep step
// though their durations differ. With 40 ms pictures and 64 ms sound frames, the pictures at 0 and
// 40 ms bring one each, and the one at 80 ms none, as the next starts at 128. The sound clip must
// not be empty.
bool DeviceSim::SendClipSound(Connection& c, uint32_t stamp)
{
    const std::vector<SoundFrame>& frames = m_settings.soundClip.Frames();
    const int64_t pictureUs = 1000000 / (c.frameRate > 0 ? c.frameRate : 25);
    const int64_t pictureAt = static_cast<int64_t>(stamp) * 1000;
    // A seek, or the first picture: the sound starts anew with it.
    if (c.soundUs < 0 || c.soundUs < pictureAt - 1000000 || c.soundUs > pictureAt + 1000000)
        c.soundUs = pictureAt;
    while (c.soundUs < pictureAt + pictureUs) {
        const SoundFrame& frame = frames[c.nextSound % frames.size()];
        if (!SendSoundFrame(c, frame.bytes, static_cast<uint32_t>(c.soundUs / 1000),
                            static_cast<uint16_t>(m_settings.soundClip.SampleRate())))
            return false;
        c.soundUs += frame.durationUs;
        ++c.nextSound;
    }
    return true;
}

bool DeviceSim::SendSoundFrame(Connection& c, const std::vector<char>& sound, uint32_t stamp, uint16_t sampleRate)
{
    std::vector<char> packet(kHeaderSize + sound.size(), 0);
    // Bit 0 stays clear, which tells a sound frame from a picture; the size starts at bit 6 as it
    // does there.
    uint32_t word = static_cast<uint32_t>(sound.size()) << 6;
    writeAt<uint16_t>(packet.data(), 0, 1);
    writeAt<uint32_t>(packet.data(), 4, word);
    packet[9] = static_cast<char>(AudioCodec());
    writeAt<uint32_t>(packet.data(), 16, stamp);
    writeAt<uint16_t>(packet.data(), 26, sampleRate);
    std::memcpy(packet.data() + kHeaderSize, sound.data(), sound.size());
    if (!SendPacket(c, packet))
        return false;
    m_mediaBytes += sound.size();
    ++m_audioFramesSent;
    return true;
}

// Picks the kind of stream, with synthetic frames going before a paced file, and otherwise sends
// the next clip unit with its sound. False makes Serve close the connection, which is also how a
// finished playback ends.
bool DeviceSim::SendNextFrame(Connection& c)
{
    if (m_settings.syntheticFrameSize > 0)
        return SendSyntheticFrame(c);
    if (c.paced)
        return SendPacedFrame(c);
    const auto& units = c.clip.Units();
    if (units.empty() || c.framesLeft == 0) {
        c.streaming = false;
        return !c.closeWhenDone;
    }
    const AccessUnit& unit = units[c.nextUnit % units.size()];
    // Worked out from the frame count each time, so that rounding does not build up: at 30 fps
    // frames 1, 2 and 3 get 33, 66 and 100 ms. It follows the clip's rate even when frames are
    // sent faster.
    auto stamp = static_cast<uint32_t>(c.frameIndex * 1000 / c.frameRate);
    if (!SendVideo(c, unit, stamp))
        return false;
    if (c.audio && !SendAudio(c, stamp))
        return false;
    ++c.frameIndex;
    ++c.nextUnit;
    if (c.framesLeft > 0)
        --c.framesLeft;
    if (c.fps > 0)
        c.nextDue += std::chrono::microseconds(1000000 / c.fps);
    // A playback without a frame limit ends after one pass through the clip; a live one without a
    // limit goes on repeating it.
    if (c.framesLeft == 0 || (c.closeWhenDone && c.framesLeft < 0 && c.nextUnit >= units.size())) {
        c.streaming = false;
        return !c.closeWhenDone;
    }
    return true;
}

// Sends the picture at the current position and moves that position by one frame. Pause, speed,
// direction and seek act only through the fields that ApplyControl sets, so they take hold at the
// next call.
bool DeviceSim::SendPacedFrame(Connection& c)
{
    const auto& units = c.clip.Units();
    if (units.empty()) {
        c.streaming = false;
        return false;
    }
    const int64_t frameMs = 1000 / c.frameRate;
    if (c.paused && c.steps == 0) {
        c.nextDue = Clock::now() + kPausedWait;
        return true;
    }
    const bool stepping = c.paused;
    const int direction = stepping ? c.stepDirection : (c.reverse ? -1 : 1);
    // A step back shows the picture before the one last sent: after 400 ms at 25 fps that is 360.
    // positionMs would not do, as it already points one frame further on.
    int64_t stamp = direction > 0 ? c.positionMs : (stepping ? c.lastSentMs - frameMs : c.positionMs);
    bool outside = direction > 0 ? stamp >= c.lengthMs : stamp < 0;
    // A step beyond either end does not close the connection; it is used up without sending
    // anything.
    if (outside && !stepping) {
        // The file has ended (or, going back, begun): the device closes.
        c.streaming = false;
        return false;
    }
    if (!outside) {
        // Positions map to clip units and repeat: at 25 fps, 10000 ms is frame 250, which in a
        // clip of 100 units is unit 50.
        auto index = static_cast<size_t>(stamp / frameMs) % units.size();
        // Going back, a picture that decodes on its own: the key frame before.
        if (direction < 0) {
            // The picture keeps the stamp of the position asked for, even though the key frame
            // shown may lie earlier.
            while (index > 0 && !units[index].key)
                --index;
        }
        if (!SendVideo(c, units[index], static_cast<uint32_t>(stamp)))
            return false;
        // Sound goes out only when playing forward at normal speed; steps, reverse play and other
        // speeds are mute.
        bool normalSpeed = !stepping && !c.reverse && c.speedStep == 0;
        if (c.audio && normalSpeed && !SendAudio(c, static_cast<uint32_t>(stamp)))
            return false;
        c.lastSentMs = stamp;
        // After a step in either direction the position is the frame behind the one shown, so
        // forward play goes on from there.
        c.positionMs = direction > 0 || stepping ? stamp + frameMs : stamp - frameMs;
    }
    if (stepping) {
        --c.steps;
        c.nextDue = Clock::now();
        return true;
    }
    // A download at speed 0: the due time stays in the past, so the next frame follows at once.
    if (c.fps == 0)
        return true;
    // Media time runs at rateTimes x 2^step of real time, either way.
    int64_t periodUs = frameMs * 1000 / c.rateTimes;
    // With 40 ms frames the period is 40000 microseconds: step 2 makes it 10000, step -1 makes it
    // 80000.
    periodUs = c.speedStep >= 0 ? periodUs >> c.speedStep : periodUs << -c.speedStep;
    c.nextDue += std::chrono::microseconds(periodUs);
    return true;
}

// Changes the playback state of a paced file; other streams ignore controls, though the caller
// still acknowledges them. It sends nothing itself, as the next SendPacedFrame shows the effect.
bool DeviceSim::ApplyControl(Connection& c, uint16_t type, uint32_t value)
{
    if (!c.paced)
        return true;
    // The speed step is the low byte read as signed, so 0xFF is -1, half speed. A seek uses the
    // full 32 bits instead.
    auto step = static_cast<int>(static_cast<int8_t>(value & 0xFF));
    step = std::max(-kMaxSpeedStep, std::min(kMaxSpeedStep, step));
    switch (type) {
    case kOptionPauseOn:
        c.paused = true;
        c.steps = 0;
        break;
    case kOptionPauseOff:
        c.paused = false;
        c.steps = 0;
        break;
    // Also turns reverse play back to forward. A pause stays in force.
    case kOptionSpeed:
        c.reverse = false;
        c.speedStep = step;
        break;
    case kOptionFastReverse:
        c.reverse = true;
        c.speedStep = step;
        break;
    case kOptionFrameForward:
    case kOptionFrameReverse:
        // A frame step holds the picture: it pauses first.
        c.paused = true;
        // Requests add up until SendPacedFrame has served them; the direction of the latest one
        // applies to those still waiting.
        ++c.steps;
        c.stepDirection = type == kOptionFrameForward ? 1 : -1;
        break;
    case kOptionSeek: {
        // The position is seconds from the file's start.
        int64_t target = static_cast<int64_t>(value) * 1000;
        // A seek past the end is held at the length, where a file that is not paused ends at the
        // next frame.
        c.positionMs = std::min(target, c.lengthMs);
        // As if the frame before the target had just been sent: after a seek to 10 s at 25 fps, a
        // step forward shows 10000 ms and a step back 9920.
        c.lastSentMs = c.positionMs - 1000 / c.frameRate;
        break;
    }
    default:
        return true;
    }
    // The control takes effect at once instead of waiting out the old due time, which may be far
    // off at slow speed.
    c.nextDue = Clock::now();
    return true;
}

// Login, heartbeat and stream codes are settled in the switch. Others try a scripted reply, then
// the record search, the configuration commands and the PTZ acknowledgement; what is left gets no
// answer but keeps the connection open.
bool DeviceSim::HandlePacket(Connection& c, const ReceivedPacket& packet)
{
    if (packet.kind == kPictureKind) {
        if (packet.code == kCodePicturePacket)
            TakePicturePacket(packet);
        return true;
    }
    switch (packet.code) {
    case 0x0101: {
        c.role = Role::Command;
        LoginMode mode = m_loginMode.load();
        if (mode == LoginMode::NoSerialReply)
            return true;
        std::vector<char> serial(reinterpret_cast<const char*>(m_settings.serial),
                                 reinterpret_cast<const char*>(m_settings.serial) + 8);
        if (mode == LoginMode::ShortSerial)
            serial.resize(4);
        return SendPacket(c, 0x0101, 0, 0xFFFFFFFFu, static_cast<uint32_t>(serial.size()), 1, serial);
    }
    case 0x0000:
        c.role = Role::Command;
        return HandleLogin(c, packet);
    case 0x0001:
        return true;
    case 0x0006:
        if (!m_settings.answerHeartbeats)
            return true;
        ++m_heartbeats;
        return SendPacket(c, 0x0006, 0, m_settings.sessionId, 0, 0, {});
    // Byte 0 of the body is the channel and byte 1 the stream type; a missing byte counts as 0.
    // The request only sets the stream up, as Serve sends the frames once this has returned.
    case 0x0102: {
        c.role = Role::Live;
        uint8_t channel = packet.body.size() >= 1 ? static_cast<uint8_t>(packet.body[0]) : 0;
        uint8_t streamType = packet.body.size() >= 2 ? static_cast<uint8_t>(packet.body[1]) : 0;
        PrepareStream(c, channel, streamType);
        uint16_t status = m_settings.liveStatus;
        // A planned refusal is used up only if the stream would otherwise have been accepted.
        if (status == 0 && m_refuseStreams.load() > 0 && m_refuseStreams.fetch_sub(1) > 0)
            status = m_settings.refuseStatus;
        if (!SendDescription(c, 0x0102, status))
            return false;
        if (status != 0)
            return true;
        c.streaming = true;
        c.fps = m_settings.liveFps;
        c.framesLeft = m_settings.liveFrames;
        c.closeWhenDone = false;
        c.nextDue = Clock::now();
        if (m_settings.liveClock)
            StartOnClock(c);
        return true;
    }
    case 0x0051:
    case 0x0052: {
        // 0x0052 has no option and counts as a start, as does a 0x0051 body too short to hold one.
        uint16_t type = packet.code == 0x0051 && packet.body.size() >= 2 ? readAt<uint16_t>(packet.body.data(), 0) : 0;
        if (type != kOptionStart) {
            // The control's value lies at byte 20, the place where a start request has its file
            // number.
            uint32_t value = packet.body.size() >= 24 ? readAt<uint32_t>(packet.body.data(), 20) : 0;
            if (m_settings.controlStatus == 0)
                ApplyControl(c, type, value);
            return SendPacket(c, 0x0051, m_settings.controlStatus, m_settings.sessionId, 0, 0, {});
        }
        return StartRecordedStream(c, packet);
    }
    default:
        break;
    }
    ScriptedReply reply;
    bool scripted = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_replies.find(packet.code);
        if (it != m_replies.end()) {
            reply = it->second;
            scripted = true;
        }
    }
    if (!scripted) {
        if (packet.code == 0x0050)
            return AnswerRecordSearch(c, packet);
        if (const ConfigCommand* command = FindConfigCommand(packet.code, packet.elementSize))
            return AnswerConfig(c, packet, *command);
        bool ptzWrite = packet.code == 0x0020 || packet.code == 0x0023 || packet.code == 0x0025 ||
                        packet.code == 0x0027 || packet.code == 0x002A || packet.code == 0x1030;
        // PTZ writes are acknowledged; what was written stays in the received log.
        if (!ptzWrite)
            return true;
    }
    // The fault applies to one reply: exchange clears the flag as it reads it, so the first
    // scripted or PTZ reply on whichever connection takes it. The packet goes out with kind 7 in
    // place of the usual one.
    if (m_malformedNext.exchange(false))
        return SendPacket(c, packet.code, reply.status, m_settings.sessionId, reply.elementSize, reply.count,
                          reply.body, 7);
    // The header still announces the full size while only half the body follows. Closing
    // afterwards makes sure that the client cannot wait for the rest or take a later packet for
    // it.
    if (m_shortNext.exchange(false)) {
        reply.body.resize(reply.body.size() / 2);
        SendPacket(c, packet.code, reply.status, m_settings.sessionId, reply.elementSize, reply.count, reply.body);
        return false;
    }
    return SendPacket(c, packet.code, reply.status, m_settings.sessionId, reply.elementSize, reply.count,
                      reply.body);
}

// Reads the channel at byte 0 and the time span at bytes 12 and 16, and returns the matching files
// as elements of the configured size. A shorter request gets status 1.
bool DeviceSim::AnswerRecordSearch(Connection& c, const ReceivedPacket& packet)
{
    if (packet.body.size() < 20)
        return SendPacket(c, 0x0050, 1, m_settings.sessionId, 0, 0, {});
    uint8_t channel = static_cast<uint8_t>(packet.body[0]);
    uint32_t from = readAt<uint32_t>(packet.body.data(), 12);
    uint32_t to = readAt<uint32_t>(packet.body.data(), 16);
    const uint32_t elementSize = m_settings.recordElementSize;
    std::vector<char> body;
    uint32_t count = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Recording& file : m_recordings) {
            // Any overlap counts, both ends included: a search from 100 to 200 finds a file from
            // 50 to 100 and one from 200 to 300.
            if (file.channel != channel || file.stop < from || file.start > to)
                continue;
            // The element as a device lays it out, cut to the element size.
            std::vector<char> element(elementSize > 164 ? elementSize : 164, 0);
            element[0] = static_cast<char>(file.channel);
            writeAt<uint16_t>(element.data(), 2, file.recordType);
            writeAt<uint32_t>(element.data(), 4, file.fileNumber);
            writeAt<uint32_t>(element.data(), 8, file.start);
            writeAt<uint32_t>(element.data(), 12, file.stop);
            writeAt<uint32_t>(element.data(), 16, file.further);
            fixedText(element.data() + 36, 128, file.name);
            // The element is built at 164 bytes or more, so the name at 36 + 128 fits, and is cut
            // only here when the configured size is smaller.
            body.insert(body.end(), element.begin(), element.begin() + elementSize);
            ++count;
        }
    }
    // No file: no element (a count of 0 under an element size would read as one).
    return SendPacket(c, 0x0050, 0, m_settings.sessionId, count > 0 ? elementSize : 0, count, body);
}

// For a file from 1000000 to 1003600 the length is 3600: a field of 90 is an offset and gives 90,
// 1000090 is a time within the file and also gives 90, and 500000 is neither and gives 0.
uint32_t DeviceSim::StartOffset(const Recording& file, uint32_t startField)
{
    // The access plug-in puts the offset in seconds into the start-time
    // field; a caller that passes the listed record leaves its start time there.
    uint32_t length = file.stop > file.start ? file.stop - file.start : 0;
    if (startField < length)
        return startField;
    if (startField >= file.start && startField <= file.stop)
        return startField - file.start;
    return 0;
}

// Starts a playback (0x0051) or a download (0x0052) by file number. An unknown number still
// streams, unpaced, with the clip for channel 0 and the configured frame count.
bool DeviceSim::StartRecordedStream(Connection& c, const ReceivedPacket& packet)
{
    bool download = packet.code == 0x0052;
    c.role = download ? Role::Download : Role::Playback;
    uint32_t fileNumber = 0;
    if (download && packet.body.size() >= 4)
        fileNumber = readAt<uint32_t>(packet.body.data(), 0);
    else if (!download && packet.body.size() >= 24)
        fileNumber = readAt<uint32_t>(packet.body.data(), 20);
    int frames = m_settings.playbackFrames;
    Recording found;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Recording& file : m_recordings) {
            if (file.fileNumber == fileNumber) {
                frames = file.frames;
                found = file;
                known = true;
            }
        }
    }
    PrepareStream(c, known ? found.channel : 0, 0);
    c.paced = known && found.paced;
    if (c.paced) {
        // A file whose stop is not after its start has length 0, so its stream ends at the first
        // frame. The comparison also keeps the unsigned difference from wrapping.
        c.lengthMs = static_cast<int64_t>(found.stop > found.start ? found.stop - found.start : 0) * 1000;
        // Only a playback request has a start field; a download begins at the start of the file.
        uint32_t startField = !download && packet.body.size() >= 32 ? readAt<uint32_t>(packet.body.data(), 28) : 0;
        c.positionMs = static_cast<int64_t>(StartOffset(found, startField)) * 1000;
        c.lastSentMs = c.positionMs - 1000 / c.frameRate;
        c.paused = false;
        c.reverse = false;
        c.speedStep = 0;
        c.steps = 0;
    }
    uint16_t status = m_settings.playbackStatus;
    if (status == 0 && m_refuseStreams.load() > 0 && m_refuseStreams.fetch_sub(1) > 0)
        status = m_settings.refuseStatus;
    if (!SendDescription(c, packet.code, status))
        return false;
    if (status != 0)
        return true;
    c.streaming = true;
    // A paced file plays at its own rate; its download goes at the download
    // speed times that, or as fast as the link takes it at speed 0.
    const int downloadSpeed = m_downloadSpeed.load();
    c.fps = m_settings.playbackFps;
    c.rateTimes = 1;
    if (c.paced) {
        c.fps = download && downloadSpeed == 0 ? 0 : c.frameRate;
        c.rateTimes = download && downloadSpeed > 0 ? downloadSpeed : 1;
    }
    // Has no effect on a paced file, which ends by its length and not by a number of frames.
    c.framesLeft = frames;
    c.closeWhenDone = true;
    c.nextDue = Clock::now();
    return true;
}

// The fault stays in force for this configuration code until it is set to None, unlike the
// one-time reply faults.
void DeviceSim::SetCommandFault(uint16_t code, CommandFault fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (fault.kind == CommandFault::None)
        m_commandFaults.erase(code);
    else
        m_commandFaults[code] = fault;
}

// Configuration reads give their default replies again, as if nothing had been written.
void DeviceSim::ClearStored()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stored.clear();
}

// Connection threads read this setting while they run, so it changes under m_mutex. A read that
// finds a stored reply does not show it.
void DeviceSim::SetDeviceInfo(const DeviceInfoSetting& info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.deviceInfo = info;
}

DeviceInfoSetting DeviceSim::DeviceInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings.deviceInfo;
}

void DeviceSim::SetUpgradeReply(UpgradeReply reply, uint16_t refuseStatus)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.upgradeReply = reply;
    m_settings.upgradeRefuseStatus = refuseStatus;
}

std::vector<UpgradeRecord> DeviceSim::Upgrades() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_upgrades;
}

std::vector<std::vector<char>> DeviceSim::Pictures() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pictures;
}

// Builds the reply for a configuration that has not been written: zeros, with a few fields filled
// in. The caller must hold m_mutex, as deviceInfo is read here; locking it again would deadlock.
std::vector<char> DeviceSim::DefaultReply(const ConfigCommand& command, uint8_t channel) const
{
    std::vector<char> body(command.replySize, 0);
    if (command.channelFirst && !body.empty())
        body[0] = static_cast<char>(channel);
    // The channel scope's first byte: how many channels the device has.
    if (command.code == kCodeChannelScope && !body.empty())
        body[0] = static_cast<char>(m_settings.channels);
    if (command.code == kCodeDeviceInfo && body.size() >= 464) {
        const DeviceInfoSetting& info = m_settings.deviceInfo;
        body[0] = static_cast<char>(info.deviceType);
        body[1] = static_cast<char>(info.modelCode);
        fixedText(body.data() + 368, 64, info.modelText);
        fixedText(body.data() + 432, 8, info.chipName);
        fixedText(body.data() + 448, 8, info.sensorName);
    }
    return body;
}

// Lets a written configuration be read back: a write is stored under the matching read code, and a
// later read returns it in place of the default. A fault set for the code can silence, refuse or
// shorten the answer.
bool DeviceSim::AnswerConfig(Connection& c, const ReceivedPacket& packet, const ConfigCommand& command)
{
    uint8_t channel = command.channelFirst && !packet.body.empty() ? static_cast<uint8_t>(packet.body[0]) : 0;
    CommandFault fault;
    StoredReply reply;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_commandFaults.find(packet.code);
        if (found != m_commandFaults.end())
            fault = found->second;
        // A write under any fault is not stored, so reads keep showing the earlier value.
        if (command.form == ReplyForm::Ack && command.readCode != 0 && fault.kind == CommandFault::None) {
            // The element size is part of the key: a read finds the write only if that size equals
            // the read command's replySize.
            m_stored[StoredKey{command.readCode, channel, packet.elementSize}] =
                StoredReply{packet.elementSize, packet.count, packet.body};
        } else if (command.form != ReplyForm::Ack) {
            auto stored = m_stored.find(StoredKey{command.code, channel, command.replySize});
            if (stored != m_stored.end())
                reply = stored->second;
            else
                reply = StoredReply{command.replySize, 1, DefaultReply(command, channel)};
        }
    }
    if (fault.kind == CommandFault::Silent)
        return true;
    if (fault.kind == CommandFault::Refuse || command.form == ReplyForm::Ack)
        return SendPacket(c, packet.code, fault.kind == CommandFault::Refuse ? fault.status : 0,
                          m_settings.sessionId, 0, 0, {});
    // Cuts each element and closes the gaps: three elements of 100 bytes with fault.bytes 40
    // become 120 bytes. The header gives the smaller element size, so the packet stays consistent
    // in itself.
    if (fault.kind == CommandFault::Short && reply.elementSize > fault.bytes) {
        std::vector<char> cut;
        for (uint32_t i = 0; i < reply.count; ++i) {
            auto from = reply.body.begin() + static_cast<long>(i) * reply.elementSize;
            cut.insert(cut.end(), from, from + fault.bytes);
        }
        reply.body = std::move(cut);
        reply.elementSize = fault.bytes;
    }
    // No element: an element size with count 0 would read as one element,
    // but for the protocol properties, whose count 0 means none.
    if (reply.count == 0 && packet.code != kCodeAgreementGet)
        reply.elementSize = 0;
    return SendPacket(c, packet.code, 0, m_settings.sessionId, reply.elementSize, reply.count, reply.body);
}

// Byte 7 of the header is 1 for a piece of the picture. Any other value completes it, and the body
// of that last packet is not added.
void DeviceSim::TakePicturePacket(const ReceivedPacket& packet)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool data = packet.header.size() > 7 && packet.header[7] == 1;
    if (data) {
        m_pictureInProgress.insert(m_pictureInProgress.end(), packet.body.begin(), packet.body.end());
        return;
    }
    // A moved-from vector has no specified content, so it is cleared before the next picture
    // begins.
    m_pictures.push_back(std::move(m_pictureInProgress));
    m_pictureInProgress.clear();
}

// Takes no more than the file still needs, so a packet that follows in the inbox stays there for
// Serve. The bytes are only counted and hashed, not kept. It adds to the last entry in m_upgrades,
// which rests on one upload running at a time.
bool DeviceSim::TakeUpgradeBytes(Connection& c)
{
    size_t take = static_cast<size_t>(std::min<uint64_t>(c.upgradeLeft, c.inbox.size()));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        UpgradeRecord& record = m_upgrades.back();
        // The first piece starts a new hash, and later ones carry on from the stored value.
        record.checksum = Fnv1a(c.inbox.data(), take, record.bytes == 0 ? kFnvStart : record.checksum);
        record.bytes += take;
    }
    c.inbox.erase(c.inbox.begin(), c.inbox.begin() + static_cast<long>(take));
    c.upgradeLeft -= take;
    if (c.upgradeLeft > 0)
        return true;
    c.upgrading = false;
    return FinishUpgrade(c);
}

// Marks the upload complete and gives the configured answer. The settings are copied first, so
// that m_mutex is not held during a send that may block.
bool DeviceSim::FinishUpgrade(Connection& c)
{
    UpgradeReply answer;
    uint16_t refuseStatus;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_upgrades.back().complete = true;
        answer = m_settings.upgradeReply;
        refuseStatus = m_settings.upgradeRefuseStatus;
    }
    switch (answer) {
    case UpgradeReply::Accept:
        return SendPacket(c, kCodeFirmwareUpload, 0, m_settings.sessionId, 0, 0, {});
    case UpgradeReply::Refuse:
        return SendPacket(c, kCodeFirmwareUpload, refuseStatus, m_settings.sessionId, 0, 0, {});
    case UpgradeReply::Close:
        return false;
    case UpgradeReply::Silent:
        return true;
    // Sends only the first 8 bytes of a header, with the code in its place, and then closes.
    case UpgradeReply::Short: {
        char header[8] = {};
        writeAt<uint16_t>(header, 4, kCodeFirmwareUpload);
        std::lock_guard<std::mutex> lock(c.sendMutex);
        if (c.fd >= 0)
            ::send(c.fd, header, sizeof(header), MSG_NOSIGNAL);
        return false;
    }
    }
    return false;
}

// True drops the command connections, false the live, playback and download ones; a connection
// whose role is still unknown is left alone. The socket is only shut down, which wakes its thread,
// and Serve closes the descriptor. m_mutex is taken before sendMutex, an order to keep wherever
// both are held.
void DeviceSim::DropRole(bool command)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& connection : m_connections) {
        Role role = connection->role.load();
        bool isCommand = role == Role::Command;
        bool isStream = role == Role::Live || role == Role::Playback || role == Role::Download;
        if (command ? !isCommand : !isStream)
            continue;
        connection->closing.store(true);
        std::lock_guard<std::mutex> sendLock(connection->sendMutex);
        if (connection->fd >= 0)
            ::shutdown(connection->fd, SHUT_RDWR);
    }
}

// Works on a copy of the list, so a slow receiver does not hold m_mutex; the shared pointers keep
// the connections alive meanwhile. The role is set by the first serial or login request, so a push
// does not wait for an accepted login.
void DeviceSim::PushAlarm(const std::vector<char>& body)
{
    std::list<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections = m_connections;
    }
    for (auto& connection : connections) {
        if (connection->role == Role::Command && !connection->closing.load())
            SendPacket(*connection, 0x0009, 0, m_settings.sessionId, static_cast<uint32_t>(body.size()),
                       body.empty() ? 0 : 1, body);
    }
}

// The first push is due at once. Calling it again for the channel replaces its interval, and the
// thread is started once and serves every channel. Intervals below 1 ms are raised to 1, as a due
// time that never advanced would keep PushLoop spinning.
void DeviceSim::StartAlarmPushes(uint8_t channel, int intervalMs)
{
    std::lock_guard<std::mutex> lock(m_pushMutex);
    m_pushes[channel] = PeriodicPush{std::chrono::milliseconds(intervalMs > 0 ? intervalMs : 1),
                                     std::chrono::steady_clock::now()};
    m_pushStop = false;
    if (!m_pushThread.joinable())
        m_pushThread = std::thread([this] { PushLoop(); });
    m_pushWake.notify_all();
}

// A push that PushLoop has already picked as due may still go out after this returns.
void DeviceSim::StopAlarmPushes(uint8_t channel)
{
    std::lock_guard<std::mutex> lock(m_pushMutex);
    m_pushes.erase(channel);
}

// The join happens after the lock is released, because PushLoop needs m_pushMutex to wake up and
// see the stop flag.
void DeviceSim::EndPushes()
{
    {
        std::lock_guard<std::mutex> lock(m_pushMutex);
        m_pushStop = true;
        m_pushes.clear();
    }
    m_pushWake.notify_all();
    if (m_pushThread.joinable())
        m_pushThread.join();
}

// Holds m_pushMutex except while waiting or sending. Each turn collects the due channels and the
// earliest next time, then either sends or sleeps until then.
void DeviceSim::PushLoop()
{
    std::unique_lock<std::mutex> lock(m_pushMutex);
    while (!m_pushStop) {
        auto now = std::chrono::steady_clock::now();
        auto wake = now + std::chrono::seconds(1);
        std::vector<uint8_t> due;
        for (auto& entry : m_pushes) {
            if (entry.second.next <= now) {
                due.push_back(entry.first);
                // Counted from now, so after a delay there is one push and not a burst to make up
                // for those missed.
                entry.second.next = now + entry.second.interval;
            }
            wake = std::min(wake, entry.second.next);
        }
        if (!due.empty()) {
            // Sending may block, and Start and StopAlarmPushes must not wait for it. The map can
            // change meanwhile, so the loop then starts over instead of using the old wake time.
            lock.unlock();
            for (uint8_t channel : due) {
                std::vector<char> body(8, 0);
                body[0] = static_cast<char>(channel);
                PushAlarm(body);
                m_alarmPushes.fetch_add(1);
            }
            lock.lock();
            continue;
        }
        m_pushWake.wait_until(lock, wake);
    }
}

// Writes the bytes as they are, without a header, to the command connections. The send lock places
// them between whole packets and never inside one.
void DeviceSim::SendRawToCommand(const std::vector<char>& bytes)
{
    std::list<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections = m_connections;
    }
    for (auto& connection : connections) {
        if (connection->role != Role::Command || connection->closing.load())
            continue;
        std::lock_guard<std::mutex> lock(connection->sendMutex);
        if (connection->fd >= 0)
            ::send(connection->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
}

// The drops act at once and the silence lasts until Resume, while the short and malformed faults
// wait for the next reply that HandlePacket sends from a script or as a PTZ acknowledgement.
void DeviceSim::InjectFault(Fault fault)
{
    switch (fault) {
    // Unlike DropRole, this also takes connections that have not shown a role yet; Stop needs that
    // to end every thread.
    case Fault::DropAll: {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& connection : m_connections) {
            connection->closing.store(true);
            std::lock_guard<std::mutex> sendLock(connection->sendMutex);
            if (connection->fd >= 0)
                ::shutdown(connection->fd, SHUT_RDWR);
        }
        break;
    }
    case Fault::DropCommand:
        DropRole(true);
        break;
    case Fault::DropStreams:
        DropRole(false);
        break;
    case Fault::Silent:
        m_silent.store(true);
        break;
    case Fault::Resume:
        m_silent.store(false);
        break;
    case Fault::ShortReply:
        m_shortNext.store(true);
        break;
    case Fault::MalformedReply:
        m_malformedNext.store(true);
        break;
    }
}

}  // namespace devicesim
