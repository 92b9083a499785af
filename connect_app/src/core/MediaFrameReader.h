// Splits a media connection's bytes into frames: a 12-byte header, then the
// frame. Shared by every media connection; the connection reads what the
// reader asks for and hands it over.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "FramePacket.h"
#include "MediaHeader.h"

class MediaFrameReader {
public:
    enum Step {
        NEED_MORE,       // keep reading
        HEADER_SKIPPED,  // bad magic, size 0 or above 1 MiB: the 12 bytes are dropped
        FRAME_READY,     // Packet() holds the frame until the next call
        FRAME_DROPPED,   // complete but its payload does not fit its size
    };

    MediaFrameReader();

    bool InHeader() const { return !_in_body; }
    // Body mode: how many bytes the frame still needs, and where they go.
    size_t BodyWanted() const { return _expected - _length; }
    char* BodyTarget() { return _buffer.get() + _length; }

    Step OnHeader(const char* header);
    // `count` bytes were written at BodyTarget().
    Step OnBody(size_t count);

    const FramePacket& Packet() const { return _packet; }
    size_t Capacity() const { return _capacity; }

private:
    std::unique_ptr<char[]> _buffer;
    size_t _capacity;
    size_t _length = 0;
    size_t _expected = 0;
    bool _in_body = false;
    FramePacket _packet = {};
};
