/*
 * Drains a client's input buffer in a loop that alternates between header and body as the frame
 * reader asks, and keeps going across frames until the buffered bytes run out.
 */
#include "MediaConnectionReader.h"

#include <event2/buffer.h>
#include <event2/event.h>

namespace {

size_t buffered(ClientMs* connection)
{
    struct evbuffer* input = ClientMsGetInput(connection);
    return input != nullptr ? evbuffer_get_length(input) : 0;
}

}  // namespace

MediaConnectionReader::Result MediaConnectionReader::ReadAvailable(ClientMs* connection, const Deliver& deliver,
                                                                   bool& body_read)
{
    body_read = false;
    for (;;) {
        size_t available = buffered(connection);
        if (_reader.InHeader()) {
            if (available < sizeof(MediaHeader))
                break;
            char header[sizeof(MediaHeader)];
            if (ClientMsRead(connection, header, sizeof header) < static_cast<int>(sizeof header))
                return CLOSE;
            _reader.OnHeader(header);
            continue;
        }
        if (available == 0)
            break;
        size_t wanted = _reader.BodyWanted();
        int n = ClientMsRead(connection, _reader.BodyTarget(), wanted < available ? wanted : available);
        if (n <= 0)
            break;
        body_read = true;
        // Once deliver returns false this object may be gone too, so neither _reader nor the marks
        // are touched on the way out.
        if (_reader.OnBody(static_cast<size_t>(n)) == MediaFrameReader::FRAME_READY && !deliver(_reader.Packet()))
            return GONE;
    }
    SetMarks(connection);
    return KEEP;
}

void MediaConnectionReader::SetMarks(ClientMs* connection)
{
    if (_reader.InHeader() == _marks_for_header)
        return;
    _marks_for_header = _reader.InHeader();
    // In a body the low mark drops to 1: with 12 kept, a last piece of 5 bytes would wait for
    // bytes of the next frame.
    ClientMsSetWaterMark(connection, EV_READ, _marks_for_header ? sizeof(MediaHeader) : 1, 16384);
}
