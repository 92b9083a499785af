/*
 * Builds two kinds of request PDU, a notification query from JSON and a device message from plain
 * text, and passes the answers up through PushMessage. Requests leave through the resource
 * singleton's signal, whose slot in RqLongnetConnection refuses them until the gateway login is
 * through. The return value only tells whether the PDU was taken; the answer comes later, when
 * DispatchPdu calls one of the two response methods.
 */
#include "RqSmartdevAppDevProtocol.h"

#include <rapidjson/document.h>

#include "CloudLog.h"
#include "GlobalResourceSingleton.h"
#include "RQ.BaseDefine.pb.h"
#include "RqCommonProtocol.h"

namespace {

// The outcome comes back through result, which the slot fills by reference. The PDU lives in the
// caller's frame, so a slot must be done with it before it returns.
int emitPdu(const talk_base::ByteBuffer& pdu)
{
    int result = 0;
    GlobalResourceSingleton::GetInstance()->_send_signal(&pdu, result);
    return result;
}

}  // namespace

int RqSmartdevAppDevProtocol::GetNotifyReq(const std::string& json)
{
    rapidjson::Document doc;
    if (doc.Parse(json.c_str(), json.size()).HasParseError() || !doc.IsObject()) {
        CLOUD_ERROR("parse json error!\n");
        return -1;
    }
    auto type = doc.FindMember("notify_type");
    auto stamp = doc.FindMember("timestamp");
    // IsUint64 turns away negative, fractional and quoted numbers: a timestamp of 5 passes, -5 and
    // "5" do not, and then nothing is sent.
    if (type == doc.MemberEnd() || !type->value.IsInt() || stamp == doc.MemberEnd() || !stamp->value.IsUint64()) {
        CLOUD_ERROR("parse json error!\n");
        return -1;
    }
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    RQ::BaseDefine::GetNotifyMsgReq request;
    request.set_user_name(resources->PlatformUser());
    request.set_notify_type(static_cast<uint32_t>(type->value.GetInt()));
    request.set_newly_timestamp(stamp->value.GetUint64());
    PduHeader_t header;
    RqCommonProtocol::GeneratePduHeader(&header, static_cast<uint16_t>(resources->GetMessageId()),
                                        static_cast<uint32_t>(PDU_HEADER_LENGTH + request.ByteSizeLong()),
                                        RQ::BaseDefine::SID_CMD_MSG, RQ::BaseDefine::CID_GET_NOTIFY_MSG_REQ);
    talk_base::ByteBuffer pdu;
    if (RqCommonProtocol::SerializeToPBMsg(&header, &request, pdu) != 0)
        return -1;
    return emitPdu(pdu);
}

int RqSmartdevAppDevProtocol::SmartdevSendAsyncReq(const std::string& device_id, uint32_t cmd_id,
                                                   const std::string& text)
{
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    RQ::BaseDefine::TransmitMsgHeader envelope;
    envelope.set_msg_id(resources->GetMessageId());
    envelope.set_from_clientid(resources->AppLoginId());
    envelope.set_user_name(device_id);
    envelope.set_cmd_id(cmd_id);
    envelope.set_to_client_role(RQ::BaseDefine::CLIENT_ROLE_DEVICE);
    // The text goes in as it is; SerializeToPBMsg2 would replace msg_data with a serialized
    // message.
    envelope.set_msg_data(text);
    RQ::BaseDefine::CmdMsgData data;
    PduHeader_t header;
    // data has no field set here, but it is written after the envelope, so its size still counts
    // towards the length.
    RqCommonProtocol::GeneratePduHeader(
        &header, static_cast<uint16_t>(resources->GetMessageId()),
        static_cast<uint32_t>(PDU_HEADER_LENGTH + envelope.ByteSizeLong() + data.ByteSizeLong()),
        RQ::BaseDefine::SID_CMD_MSG, RQ::BaseDefine::CID_TRANSMIT_CMD_MSG_DATA);
    talk_base::ByteBuffer pdu;
    if (RqCommonProtocol::SerializeToPBMsg(&header, &envelope, &data, pdu) != 0)
        return -1;
    return emitPdu(pdu);
}

int RqSmartdevAppDevProtocol::SmartdevProcAsyncResp(const talk_base::ByteBuffer& in)
{
    RQ::BaseDefine::TransmitMsgHeader envelope;
    if (!envelope.ParseFromArray(in.Data(), static_cast<int>(in.Length())))
        return -1;
    // Only the payload is passed on; the sender and the command id are not.
    GlobalResourceSingleton::GetInstance()->PushMessage(envelope.msg_data());
    return 0;
}

int RqSmartdevAppDevProtocol::SmartdevNotifyAsyncResp(const std::string& text)
{
    GlobalResourceSingleton::GetInstance()->PushMessage(text);
    return 0;
}
