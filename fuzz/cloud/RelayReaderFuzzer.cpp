// What a TCP relay connection reads: the relay's 20-byte answer (whose ids
// go into the device's relay session request) and then media frames in
// arbitrary pieces.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "MediaFrameReader.h"
#include "TcpRelayConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Requires the whole relay answer and at least one byte after it, which also keeps the two
    // fixed-offset reads below inside the input.
    if (size < TcpRelayConnection::RELAY_ANSWER_LENGTH + 1)
        return 0;
    uint32_t session = 0, sockfd = 0;
    // The ids are copied in the byte order they arrive in, without conversion; memcpy also avoids
    // an unaligned read.
    memcpy(&session, data + 12, 4);
    memcpy(&sockfd, data + 16, 4);
    std::string body = TcpRelayConnection::RelaySessionBody(1, "10.1.2.3", 4000, session, sockfd);
    // The session id must appear unchanged at bytes 10 to 13 of the 18-byte body.
    if (body.size() != 18 || memcmp(&body[10], &session, 4) != 0)
        __builtin_trap();
    const char* in = reinterpret_cast<const char*>(data) + TcpRelayConnection::RELAY_ANSWER_LENGTH;
    size_t left = size - TcpRelayConnection::RELAY_ANSWER_LENGTH;
    // Derived from the input alone, so the same input is always cut into the same pieces.
    uint32_t seed = data[0] * 2654435761u + 1;
    MediaFrameReader reader;
    while (left > 0) {
        seed = seed * 1103515245u + 12345u;
        if (reader.InHeader()) {
            // A header is handed over only whole; a shorter tail ends the run.
            if (left < sizeof(MediaHeader))
                break;
            reader.OnHeader(in);
            in += sizeof(MediaHeader);
            left -= sizeof(MediaHeader);
            continue;
        }
        size_t n = reader.BodyWanted();
        size_t piece = 1 + (seed >> 16) % 2048;
        // Takes the smallest of what the reader wants, the piece size and what is left: wanting
        // 5000 with a piece of 300 and 120 left copies 120.
        n = n < piece ? n : piece;
        n = n < left ? n : left;
        memcpy(reader.BodyTarget(), in, n);
        in += n;
        left -= n;
        if (reader.OnBody(n) == MediaFrameReader::FRAME_READY) {
            // The packet is read only right after FRAME_READY, before more input goes into the
            // reader.
            const FramePacket& p = reader.Packet();
            volatile char last = p.data_len > 0 ? p.data[p.data_len - 1] : 0;
            (void)last;
        }
    }
    return 0;
}
