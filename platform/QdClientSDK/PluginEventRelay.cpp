// The event callback every plug-in context is given: copies the event and
// hands it to the connection, stream or download it concerns.
#include "DeviceContext.h"
#include "Download.h"
#include "EventCopy.h"
#include "RelayUser.h"
#include "SdkCore.h"
#include "Stream.h"

namespace qdsdk {

int relayPluginEvent(__tagQdEventInfo* event, int count, int third, void* user)
{
    if (event == nullptr)
        return 0;
    RelayTarget target = relayTarget(user);
    SdkCore& core = SdkCore::instance();
    switch (target.kind) {
    case RelayKind::Connection:
        if (auto connection = core.connections().find(target.handle))
            connection->onPluginEvent(EventCopy(*event, count, third));
        break;
    case RelayKind::Stream:
        if (auto stream = core.streams().find(target.handle))
            stream->onContextEvent(EventCopy(*event, count, third));
        break;
    case RelayKind::Download:
        if (auto download = core.downloads().find(target.handle))
            download->onContextEvent(EventCopy(*event, count, third));
        break;
    default:
        break;
    }
    return 0;
}

} // namespace qdsdk
