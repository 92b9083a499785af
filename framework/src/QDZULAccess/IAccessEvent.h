// What a channel reports to its owner: media frames and channel events.
#pragma once

#include <qdnet/QdNetTypes.h>

namespace netaccess_zul {

class IAccessEvent {
public:
    virtual ~IAccessEvent() = default;
    // data points into the channel's buffer and is valid only during the call.
    virtual int ProcessData(short index, char* data, int length, _QD_STREAM_INFO* info) = 0;
    // type: a ChannelEvent (NetProtocol.h).
    virtual int MessageNotify(int type, short index, void* data) = 0;
};

}  // namespace netaccess_zul
