#include "AppDevSubSession.h"

#include "AppDevSession.h"
#include "BasicStream.h"
#include "CloudLog.h"

AppDevSubSession::AppDevSubSession(AppDevSession* parent, SubMissionType, std::string, int) : _parent(parent)
{
    CLOUD_DEBUG("gate type = %d\n", parent != nullptr ? static_cast<int>(parent->GateType()) : 0);
    CLOUD_DEBUG("parent session = %p, this = %p\n", static_cast<void*>(parent), static_cast<void*>(this));
    CLOUD_DEBUG("get paraent session = %p\n", static_cast<void*>(_parent));
    // No stream class is built for any gate type yet: the sub-session stays
    // without a stream and the session does not call into it.
}

AppDevSubSession::~AppDevSubSession()
{
    CLOUD_DEBUG("release ~AppDevSubSession()\n");
    delete _stream;
}
