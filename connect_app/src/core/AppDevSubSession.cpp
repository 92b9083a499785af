/*
 * Builds the one stream that serves a channel and deletes it again with the sub-session. The
 * choice is made once, from the parent's gate type and the mission, and the stream gets a pointer
 * back to this object. Through that pointer it reaches the parent session.
 */
#include "AppDevSubSession.h"

#include "AppDevSession.h"
#include "BasicStream.h"
#include "CloudLog.h"
#include "LiveVideoStream.h"
#include "NimbrelLiveVideoStream.h"
#include "NimbrelRecordVideoStream.h"
#include "RecordVideoStream.h"

AppDevSubSession::AppDevSubSession(AppDevSession* parent, SubMissionType mission, std::string device_id,
                                   int dev_loginid)
    : _parent(parent)
{
    CLOUD_DEBUG("gate type = %d\n", parent != nullptr ? static_cast<int>(parent->GateType()) : 0);
    CLOUD_DEBUG("parent session = %p, this = %p\n", static_cast<void*>(parent), static_cast<void*>(this));
    CLOUD_DEBUG("get paraent session = %p\n", static_cast<void*>(_parent));
    // A null parent counts as gate type 0, which matches no branch below and leaves _stream null.
    uint32_t gate = parent != nullptr ? parent->GateType() : 0;
    uint32_t login = static_cast<uint32_t>(dev_loginid);
    // Gate 2 with mission 3, for example, gives a RecordVideoStream, and gate 3 with mission 1 a
    // NimbrelLiveVideoStream. While a stream is being constructed, Parent() already works but
    // Stream() still returns null.
    if (gate == 2 && mission == SUB_MISSION_LIVE)
        _stream = new LiveVideoStream(this, std::move(device_id), login);
    else if (gate == 2 && mission == SUB_MISSION_RECORD)
        _stream = new RecordVideoStream(this, std::move(device_id), login);
    else if (gate == 3 && mission == SUB_MISSION_LIVE)
        _stream = new NimbrelLiveVideoStream(this, std::move(device_id), login);
    else if (gate == 3 && mission == SUB_MISSION_RECORD)
        _stream = new NimbrelRecordVideoStream(this, std::move(device_id), login);
}

AppDevSubSession::~AppDevSubSession()
{
    CLOUD_DEBUG("release ~AppDevSubSession()\n");
    // Harmless when no stream was chosen. The stream's destructor runs while _parent is still set,
    // so it can still reach the session.
    delete _stream;
}
