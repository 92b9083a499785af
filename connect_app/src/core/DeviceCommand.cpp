/*
 * Wraps a command body in an envelope, puts a PDU header before it and registers the result as a
 * pending request, which also sends it. The answer or the time-out later reaches the caller's
 * callback through the request map.
 */
#include "DeviceCommand.h"

#include "CloudLog.h"
#include "GlobalResourceSingleton.h"
#include "RQ.BaseDefine.pb.h"
#include "RqCommonProtocol.h"

int DeviceCommand::Send(uint32_t dev_loginid, const std::string& device_id, uint32_t cmd_id, const std::string* body,
                        TransReqCallback callback, void* user, unsigned timeout_us, BasicObject* owner,
                        unsigned* msg_id)
{
    GlobalResourceSingleton* r = GlobalResourceSingleton::GetInstance();
    // The counter stays within 0 to 65535, so the 16-bit cast for the header loses nothing and
    // both carry the same id.
    unsigned msg = r->GetMessageId();
    RQ::BaseDefine::TransmitMsgHeader envelope;
    envelope.set_msg_id(msg);
    envelope.set_from_clientid(r->AppLoginId());
    envelope.set_to_clientid(dev_loginid);
    envelope.set_user_name(device_id);
    envelope.set_cmd_id(cmd_id);
    envelope.set_to_client_role(RQ::BaseDefine::CLIENT_ROLE_DEVICE);
    if (body != nullptr)
        envelope.set_msg_data(*body);
    // The header holds the total length, so the envelope must be completely filled before it is
    // measured.
    PduHeader_t header;
    RqCommonProtocol::GeneratePduHeader(&header, static_cast<uint16_t>(msg),
                                        static_cast<uint32_t>(PDU_HEADER_LENGTH + envelope.ByteSizeLong()),
                                        RQ::BaseDefine::SID_CMD_MSG, RQ::BaseDefine::CID_TRANSMIT_CMD_MSG_DATA);
    talk_base::ByteBuffer pdu;
    if (RqCommonProtocol::SerializeToPBMsg(&header, &envelope, pdu) != 0) {
        CLOUD_ERROR("Serialize to protobuf failed.\n");
        return -1;
    }
    // Written before the request is registered, so the id is already in place if the callback runs
    // early.
    if (msg_id != nullptr)
        *msg_id = msg;
    // The buffer is local to this call, which works because the insertion waits for the send and
    // then forgets the pointer.
    r->InsertRequestMap(dev_loginid, static_cast<int>(msg), &pdu, static_cast<unsigned>(pdu.Length()), callback, user,
                        timeout_us, owner);
    return 0;
}
