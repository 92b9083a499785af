#include "MediaFrameReader.h"

#include <string.h>

namespace {

const size_t kInitialCapacity = 256000;

}  // namespace

MediaFrameReader::MediaFrameReader() : _buffer(new char[kInitialCapacity]), _capacity(kInitialCapacity) {}

MediaFrameReader::Step MediaFrameReader::OnHeader(const char* bytes)
{
    MediaHeader header;
    memcpy(&header, bytes, sizeof header);
    // A size of 0 would leave nothing to read and stall the connection:
    // skipped like any other bad header.
    if (header.magic != MEDIA_MAGIC || header.size == 0 || header.size > MEDIA_MAX_FRAME)
        return HEADER_SKIPPED;
    if (_capacity < header.size) {
        std::unique_ptr<char[]> grown(new char[header.size]);
        memcpy(grown.get(), _buffer.get(), _length);
        _buffer = std::move(grown);
        _capacity = header.size;
    }
    _length = 0;
    _expected = header.size;
    _in_body = true;
    return NEED_MORE;
}

MediaFrameReader::Step MediaFrameReader::OnBody(size_t count)
{
    _length += count;
    if (_length < _expected)
        return NEED_MORE;
    _in_body = false;
    const char* frame = _buffer.get();
    if (_length < FRAME_INFO_LENGTH)
        return FRAME_DROPPED;
    memcpy(&_packet, frame, FRAME_INFO_LENGTH);
    // In 64 bits: a huge head_len must not wrap past the check.
    uint64_t end = static_cast<uint64_t>(_packet.head_len) + 8 + _packet.data_len;
    if (end > _length)
        return FRAME_DROPPED;
    _packet.frame = frame;
    _packet.data = frame + _packet.head_len + 8;
    return FRAME_READY;
}
