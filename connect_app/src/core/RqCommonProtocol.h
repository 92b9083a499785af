// PDU header and protobuf framing shared by every request the SDK builds.
// Results: 0 success, -1 failure.
#pragma once

#include <stdint.h>

#include "ByteBuffer.h"
#include "PduHeader.h"

namespace google {
namespace protobuf {
class MessageLite;
}
}  // namespace google

namespace RQ {
namespace BaseDefine {
class TransmitMsgHeader;
}
}  // namespace RQ

class RqCommonProtocol {
public:
    static int GeneratePduHeader(PduHeader_t* header, uint16_t seq, uint32_t length, uint16_t service,
                                 uint16_t command);
    // Clears out, then writes the header as it stands and the message.
    static int SerializeToPBMsg(const PduHeader_t* header, const google::protobuf::MessageLite* message,
                                talk_base::ByteBuffer& out);
    // The same with two messages back to back.
    static int SerializeToPBMsg(PduHeader_t* header, const google::protobuf::MessageLite* first,
                                const google::protobuf::MessageLite* second, talk_base::ByteBuffer& out);
    // Puts the body into the envelope's msg_data and sizes the header after it.
    static int SerializeToPBMsg2(PduHeader_t* header, RQ::BaseDefine::TransmitMsgHeader* envelope,
                                 const google::protobuf::MessageLite* body, talk_base::ByteBuffer& out);
    // The cmd_id of the envelope in the unread bytes (not consumed); -1 when
    // they are no envelope.
    static int64_t GetTransmitMsgCmdId(talk_base::ByteBuffer& in);
};
