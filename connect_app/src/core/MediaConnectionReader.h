// The read side every media connection shares: takes what its ClientMs has
// buffered, runs it through the frame reader and hands each complete frame
// on, keeping the read water marks in step with the reader (12 bytes for a
// header, then any byte of the body).
#pragma once

#include <functional>

#include "MediaFrameReader.h"
#include "asyn_connect_ms.h"

class MediaConnectionReader {
public:
    enum Result {
        KEEP,   // read what there was
        CLOSE,  // the connection ended a header short: free it
        GONE,   // the frame's receiver deleted the connection: touch nothing
    };

    // (frame) → false when the connection no longer exists.
    using Deliver = std::function<bool(const FramePacket&)>;

    Result ReadAvailable(ClientMs* connection, const Deliver& deliver, bool& body_read);
    const MediaFrameReader& Reader() const { return _reader; }

private:
    void SetMarks(ClientMs* connection);

    MediaFrameReader _reader;
    bool _marks_for_header = true;
};
