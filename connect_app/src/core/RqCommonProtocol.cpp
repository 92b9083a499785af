/*
 * Turns protobuf messages into PDUs, raw header first and serialized message after it, and peeks
 * at the command id of an incoming envelope. Callers fill the header with GeneratePduHeader,
 * giving a length that counts the header itself, then pick a serializer; SerializeToPBMsg2 works
 * that length out on its own. Messages are serialized before the output buffer is touched, so a
 * failed call leaves it as it was.
 */
#include "RqCommonProtocol.h"

#include <string.h>

#include <string>

#include "CloudLog.h"
#include "RQ.BaseDefine.pb.h"

namespace {

void writeHeader(const PduHeader_t* header, talk_base::ByteBuffer& out)
{
    out.Clear();
    out.WriteBytes(reinterpret_cast<const char*>(header), sizeof *header);
}

// Only logs a mismatch; the PDU stays in out and the caller still gets 0. For a 20-byte message
// the length must be PDU_HEADER_LENGTH + 20.
void checkLength(const PduHeader_t* header, const talk_base::ByteBuffer& out)
{
    if (header->length == out.Length())
        return;
    CLOUD_ERROR("pdu length in header = %u\n", header->length);
    CLOUD_ERROR("pdu length written = %zu\n", out.Length());
}

}  // namespace

int RqCommonProtocol::GeneratePduHeader(PduHeader_t* header, uint16_t seq, uint32_t length, uint16_t service,
                                        uint16_t command)
{
    header->length = length;
    header->version = PDU_VERSION;
    header->flag = PDU_FLAG;
    header->service_id = service;
    header->command_id = command;
    header->seq_num = seq;
    header->reserved = 0;
    return 0;
}

int RqCommonProtocol::SerializeToPBMsg(const PduHeader_t* header, const google::protobuf::MessageLite* message,
                                       talk_base::ByteBuffer& out)
{
    std::string body;
    if (message == nullptr || !message->SerializeToString(&body)) {
        CLOUD_ERROR("serialize protobuf message error!\n");
        return -1;
    }
    writeHeader(header, out);
    out.WriteString(body);
    checkLength(header, out);
    return 0;
}

int RqCommonProtocol::SerializeToPBMsg(PduHeader_t* header, const google::protobuf::MessageLite* first,
                                       const google::protobuf::MessageLite* second, talk_base::ByteBuffer& out)
{
    std::string one;
    if (first == nullptr || !first->SerializeToString(&one)) {
        CLOUD_ERROR("serialize protobuf message header error!\n");
        return -1;
    }
    std::string two;
    if (second == nullptr || !second->SerializeToString(&two)) {
        CLOUD_ERROR("serialize protobuf message body error!\n");
        return -1;
    }
    // Nothing marks the border between the two messages, so header->length has to cover both.
    writeHeader(header, out);
    out.WriteString(one);
    out.WriteString(two);
    checkLength(header, out);
    return 0;
}

int RqCommonProtocol::SerializeToPBMsg2(PduHeader_t* header, RQ::BaseDefine::TransmitMsgHeader* envelope,
                                        const google::protobuf::MessageLite* body, talk_base::ByteBuffer& out)
{
    std::string inner;
    if (envelope == nullptr || body == nullptr || !body->SerializeToString(&inner)) {
        CLOUD_ERROR("serialize protobuf message body error!\n");
        return -1;
    }
    envelope->set_msg_data(inner);
    // Sized after set_msg_data because the envelope grows by the body; a length the caller put in
    // earlier is overwritten.
    header->length = static_cast<uint32_t>(PDU_HEADER_LENGTH + envelope->ByteSizeLong());
    return SerializeToPBMsg(header, envelope, out);
}

int64_t RqCommonProtocol::GetTransmitMsgCmdId(talk_base::ByteBuffer& in)
{
    RQ::BaseDefine::TransmitMsgHeader envelope;
    if (!envelope.ParseFromArray(in.Data(), static_cast<int>(in.Length()))) {
        CLOUD_ERROR("parse from protobuf failed.\n");
        return -1;
    }
    // The 64-bit result keeps a large 32-bit id apart from the -1 of a failed parse.
    return envelope.cmd_id();
}
