// The media frame reader fed the input in arbitrary pieces, as a
// connection's reads deliver it. Every frame handed on lies inside the
// buffer with its payload inside its size.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "MediaFrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte seeds the piece sizes.
    uint32_t seed = data[0] * 2654435761u + 1;
    const char* in = reinterpret_cast<const char*>(data) + 1;
    size_t left = size - 1;
    MediaFrameReader reader;
    while (left > 0) {
        seed = seed * 1103515245u + 12345u;
        size_t piece = 1 + (seed >> 16) % 4096;
        if (reader.InHeader()) {
            if (left < sizeof(MediaHeader))
                break;
            reader.OnHeader(in);
            in += sizeof(MediaHeader);
            left -= sizeof(MediaHeader);
            continue;
        }
        size_t n = reader.BodyWanted();
        n = n < piece ? n : piece;
        n = n < left ? n : left;
        memcpy(reader.BodyTarget(), in, n);
        in += n;
        left -= n;
        if (reader.OnBody(n) != MediaFrameReader::FRAME_READY)
            continue;
        const FramePacket& p = reader.Packet();
        uint64_t offset = static_cast<uint64_t>(p.data - p.frame);
        if (offset != static_cast<uint64_t>(p.head_len) + 8 || offset + p.data_len > reader.Capacity())
            __builtin_trap();
        volatile char first = p.data_len > 0 ? p.data[0] : 0;
        volatile char last = p.data_len > 0 ? p.data[p.data_len - 1] : 0;
        (void)first;
        (void)last;
    }
    return 0;
}
