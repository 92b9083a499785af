/*
 * Turns the event stream of a libNetwork TCP client into whole packets for tests. Data events are
 * appended to one receive buffer, from which packets are cut as soon as the codec can measure
 * them; a close event only sets a flag, so packets already buffered can still be read. NextPacket
 * is the one place that takes events, and the waits for a close or a heartbeat are loops around
 * it. Connect must come first, as it stores the address used in heartbeats and clears what an
 * earlier connection left.
 */
#include "TarvelTestClient.h"

#include <chrono>
#include <vector>

namespace wardex_testing {

// The decoder reports through error whether a code was found; 0 means it was. The return value is
// meaningful only then, so a caller that must tell the cases apart passes hasResult.
int ReceivedPacket::Result(bool* hasResult) const
{
    int error = 0;
    int result = tarvelprotocol::GetResponseErrorcodeDecode(document.get(), &error);
    if (hasResult != nullptr)
        *hasResult = error == 0;
    return result;
}

TarvelTestClient::TarvelTestClient() : m_client(libnetwork::TcpClient_Create())
{
}

bool TarvelTestClient::Connect(int port, const std::string& address)
{
    m_address = address;
    m_received.clear();
    m_closed = false;
    return m_client && m_client->Connect(address, port) == 0;
}

void TarvelTestClient::Disconnect()
{
    m_client->Disconnect();
}

bool TarvelTestClient::Send(const std::string& bytes)
{
    return m_client->Send(bytes.data(), static_cast<int>(bytes.size())) > 0;
}

bool TarvelTestClient::SendEncoded(const Encoder& encode, int size)
{
    std::vector<char> buffer(static_cast<size_t>(size));
    int length = encode(buffer.data(), size);
    return length > 0 && Send(std::string(buffer.data(), static_cast<size_t>(length)));
}

// Both lengths must be positive before anything is removed, so a partly received packet stays in
// the buffer until more data arrives.
bool TarvelTestClient::TakeBuffered(ReceivedPacket* packet)
{
    int available = static_cast<int>(m_received.size());
    int headerLength = tarvelprotocol::GetHttpLength(m_received.data(), available);
    int packetLength = tarvelprotocol::GetHttpPacketLength(m_received.data(), available);
    if (headerLength <= 0 || packetLength <= 0)
        return false;
    packet->status = tarvelprotocol::GetHttpStatus(m_received.data(), packetLength);
    packet->contentType = tarvelprotocol::GetContentType(m_received.data(), packetLength);
    packet->header = m_received.substr(0, static_cast<size_t>(headerLength));
    packet->body = m_received.substr(static_cast<size_t>(headerLength), static_cast<size_t>(packetLength - headerLength));
    packet->document.reset();
    if (packet->contentType == tarvelprotocol::kContentTypeXml)
        packet->document.reset(tarvelprotocol::Decode(packet->body.c_str()));
    m_received.erase(0, static_cast<size_t>(packetLength));
    return true;
}

bool TarvelTestClient::NextPacket(ReceivedPacket* packet, int ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (TakeBuffered(packet))
            return true;
        // Checked after the buffer, so a packet already complete is returned even with ms = 0 or
        // after the close.
        if (m_closed || std::chrono::steady_clock::now() >= deadline)
            return false;
        // The short wait brings the loop back to the deadline check even when no event comes.
        if (m_client->Wait(20) <= 0)
            continue;
        auto event = m_client->TakeEvent();
        if (!event)
            continue;
        if (event->Type() == libnetwork::NET_EVENT_DATA)
            m_received.append(event->Data(), static_cast<size_t>(event->DataLength()));
        else if (event->Type() == libnetwork::NET_EVENT_CLOSE)
            m_closed = true;
    }
}

bool TarvelTestClient::WaitClosed(int ms)
{
    ReceivedPacket ignored;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Packets arriving meanwhile are read and thrown away. The 50 ms slices keep a silent
    // connection from overrunning the deadline by much.
    while (!m_closed && std::chrono::steady_clock::now() < deadline)
        NextPacket(&ignored, 50);
    return m_closed;
}

// The ms bound applies to each packet, not to the whole call, so a steady flow of other packets
// can extend it. On false, before still holds what was received until then.
bool TarvelTestClient::PacketsBeforeHeartbeat(unsigned int seq, std::vector<ReceivedPacket>* before, int ms)
{
    before->clear();
    bool sent = SendEncoded([&](char* buffer, int size) {
        return tarvelprotocol::GetHeartBeatReqEncode(m_address, "", seq, buffer, size);
    });
    ReceivedPacket packet;
    while (sent && NextPacket(&packet, ms)) {
        if (packet.document && packet.Name() == "Heartbeat" && packet.Seq() == seq)
            return true;
        before->push_back(std::move(packet));
        // The moved-from packet is replaced by a fresh one, so no field of it carries over into
        // the next read.
        packet = ReceivedPacket();
    }
    return false;
}

} // namespace wardex_testing
