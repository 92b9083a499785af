/*
 * Picks the stream class for a channel from its mission number and owns the result; any other
 * mission leaves the stream null, which delete accepts.
 */
#include "LocalAppDevSubSession.h"

#include "LocalLiveVideoStream.h"
#include "LocalRecordVideoStream.h"

LocalAppDevSubSession::LocalAppDevSubSession(LocalAppDevSession* parent, int mission, const std::string& device_id)
    : _parent(parent)
{
    if (mission == LOCAL_MISSION_RECORD)
        _stream = new LocalRecordVideoStream(this, device_id);
    else if (mission == LOCAL_MISSION_LIVE)
        _stream = new LocalLiveVideoStream(this, device_id);
}

LocalAppDevSubSession::~LocalAppDevSubSession() { delete _stream; }
