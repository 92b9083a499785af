// The viewers of one live stream (a channel and stream type), each on its
// own connection, behind one server SDK registration. Each frame's packet
// is built once; the packets of one pass of the stream's thread go to every
// viewer as one shared piece, at the pass's end or once they fill a piece,
// so a viewer costs one send per pass instead of one per frame. The viewers'
// connections are resolved when they join. A viewer that joins a running
// stream gets its description and its packets since the last key frame
// first, or waits for the next key frame when none are kept. A slow reader
// is dropped by the network layer and leaves the group; the others go on.
#pragma once

#include <libNetwork/TcpServer.h>
#include <qd/QdAccessPlugin.h>
#include <qd/QdRecords.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace netservice_tarvel {

class NetWorkAccess;

class LiveGroup : public std::enable_shared_from_this<LiveGroup> {
public:
    // The most packet bytes kept since the last key frame for joiners.
    static constexpr size_t kMaxKeptBytes = 8 * 1024 * 1024;
    // A pass's packets go out once they fill this many bytes, so that one
    // piece never holds a viewer's output far past the slow-reader bound.
    static constexpr size_t kPieceBytes = 256 * 1024;

    LiveGroup(NetWorkAccess* network, std::string channelGuid, int streamType);
    LiveGroup(const LiveGroup&) = delete;
    LiveGroup& operator=(const LiveGroup&) = delete;

    const std::string& ChannelGuid() const { return m_channelguid; }
    int StreamType() const { return m_streamtype; }

    // Registers the stream with the server SDK and starts it, once: the
    // registration's id (0 or more), -2 for a disabled channel, another
    // negative value when the stream failed. Later calls give the same.
    int Open();
    // Ends the registration; returns once no callback of it runs. Never on
    // the stream's own thread, whose callbacks it waits for.
    void Close();
    // -1 while no stream is registered.
    int Ptz(const __tagQdPtzParam* ptz);

    // The connection's viewer, taken in at the stream's next frame after
    // its catch-up. A running stream's joiner hears at once that it runs.
    void Join(int connid);
    // Nothing more is sent to the connection once this returns.
    void Leave(int connid);

    // A frame of the stream, on its thread.
    void Deliver(const __tagQdDataParam& data);
    static int OnMessage(const __tagQdMessageParam* message, void* user);
    static int OnStatus(const __tagQdConnectionStatusParam* status, void* user);

private:
    struct Viewer {
        int connid = -1;
        libnetwork::ConnectionHandle connection;
    };
    // A packet kept for joiners where it was sent: in a piece, or at offset
    // in the pass's bytes while the piece has not been made.
    struct Kept {
        libnetwork::SharedBytes piece;
        size_t offset = 0;
        size_t length = 0;
    };

    // Under m_lock, each at a frame's start: joiners and key-frame waiters
    // are taken in after what came before has gone to the viewers.
    void TakeIn(uint16_t kind, bool key);
    void CatchUp(const Viewer& viewer, uint16_t kind, bool key);
    // Under m_lock: the frame's packet at the end of the pass's bytes.
    bool Append(const __tagQdDataParam& data);
    void KeepForJoiners(uint16_t kind, bool key, size_t offset, size_t length);
    // One copy of the kept packets, once the pass's bytes are in a piece.
    libnetwork::SharedBytes KeptBytes() const;
    // Under m_lock: the pass's bytes to every viewer; viewers whose
    // connection refuses them (closed, or dropped as slow) leave.
    void SendPass();
    // Under m_lock: the pass's bytes go at its end, or now outside a pass.
    void SendAtPassEnd();
    void Send(std::vector<Viewer>& viewers, const libnetwork::SharedBytes& bytes);
    void Relay(const __tagQdMessageParam& message);

    NetWorkAccess* const m_network;
    const std::string m_channelguid;
    const int m_streamtype;

    std::mutex m_openlock; // held while the registration is made or ended
    bool m_opened = false;
    int m_openresult = -1;
    std::atomic<int> m_id{-1};

    std::mutex m_lock; // guards the members below
    std::vector<Viewer> m_viewers;
    std::vector<Viewer> m_joining;
    std::vector<Viewer> m_waiting; // caught up, their video waits for a key frame
    bool m_running = false;
    __tagQdMessageParam m_started;
    std::vector<char> m_pass; // the packets of this pass not yet sent
    bool m_sendHeld = false;  // the pass's end will send them
    libnetwork::SharedBytes m_description;
    std::vector<Kept> m_kept; // packets since the last key frame
    size_t m_keptBytes = 0;
    bool m_sawKey = false;
};

} // namespace netservice_tarvel
