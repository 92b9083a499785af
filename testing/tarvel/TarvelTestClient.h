// A client of the forwarding service for tests: connects over loopback with
// the libNetwork client, sends packets the codec encoded, and hands back the
// packets it receives, reassembled with the codec's measuring.
#pragma once

#include <TarvelProtocol/TarvelProtocol.h>
#include <libNetwork/TcpClient.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wardex_testing {

struct DocumentRelease {
    void operator()(TiXmlDocument* document) const { tarvelprotocol::ReleaseTiXmlDocument(document); }
};

struct ReceivedPacket {
    int status = -1;
    std::string contentType;
    std::string header;
    std::string body;
    std::unique_ptr<TiXmlDocument, DocumentRelease> document; // XML answers

    std::string Name() const { return tarvelprotocol::GetResponseNameDecode(document.get()); }
    unsigned int Seq() const { return tarvelprotocol::GetSeqnumberDecode(document.get()); }
    // The result code; hasResult false for an answer without one.
    int Result(bool* hasResult = nullptr) const;
};

class TarvelTestClient {
public:
    using Encoder = std::function<int(char* buffer, int size)>;
    static constexpr int kWaitMs = 60000;

    TarvelTestClient();

    bool Connect(int port, const std::string& address = "127.0.0.1");
    void Disconnect();
    bool Send(const std::string& bytes);
    // Encodes into a buffer of `size` bytes and sends; false when the
    // encoder or the send failed.
    bool SendEncoded(const Encoder& encode, int size = 1 << 16);

    // The waits end as soon as what they wait for comes; their defaults are
    // generous, for a loaded machine.
    // The next whole packet within ms milliseconds.
    bool NextPacket(ReceivedPacket* packet, int ms = kWaitMs);
    // True once the service closed the connection (within ms).
    bool WaitClosed(int ms = kWaitMs);

    // Sends a heartbeat with seq and reads until its answer: the packets
    // received before it, in order. Requests on one connection are served
    // in order, so a request that got no answer before the heartbeat's got
    // none at all.
    // False when the heartbeat's answer did not come.
    bool PacketsBeforeHeartbeat(unsigned int seq, std::vector<ReceivedPacket>* before, int ms = kWaitMs);

    const std::string& Address() const { return m_address; }

private:
    bool TakeBuffered(ReceivedPacket* packet);

    std::unique_ptr<libnetwork::TcpClient> m_client;
    std::string m_address;
    std::string m_received;
    bool m_closed = false;
};

} // namespace wardex_testing
