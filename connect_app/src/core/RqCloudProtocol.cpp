/*
 * Builds the login and heartbeat PDUs and reads the bodies of answers. The parsers hand the whole
 * buffer to protobuf, so the PDU header must be gone from it before they are called. A successful
 * ParseLoginResp stores the client id in GlobalResourceSingleton, where code such as the record
 * player's session request picks it up as the app's login id.
 */
#include "RqCloudProtocol.h"

#include "CloudLog.h"
#include "GlobalResourceSingleton.h"
#include "RQ.BaseDefine.pb.h"
#include "RQ.Cloud.pb.h"
#include "RqCommonProtocol.h"

int RqCloudProtocol::GenerateLoginReqBuf(talk_base::ByteBuffer& out)
{
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    RQ::Cloud::RQLoginReq request;
    request.set_user_name(resources->PlatformUser());
    request.set_client_role(RQ::BaseDefine::CLIENT_ROLE_APP);
    request.set_client_version("2016.10.10");
    PduHeader_t header;
    // The length counts the header too, so a 40-byte body gives 56; the message id is cut to its
    // low 16 bits.
    RqCommonProtocol::GeneratePduHeader(&header, static_cast<uint16_t>(resources->GetMessageId()),
                                        static_cast<uint32_t>(PDU_HEADER_LENGTH + request.ByteSizeLong()),
                                        RQ::BaseDefine::SID_LOGIN, RQ::BaseDefine::CID_LOGIN_REQ_CLIENTLOGIN);
    return RqCommonProtocol::SerializeToPBMsg(&header, &request, out);
}

int RqCloudProtocol::GenerateHeartbeatReqBuf(talk_base::ByteBuffer& out)
{
    PduHeader_t header;
    RqCommonProtocol::GeneratePduHeader(&header,
                                        static_cast<uint16_t>(GlobalResourceSingleton::GetInstance()->GetMessageId()),
                                        PDU_HEADER_LENGTH, RQ::BaseDefine::SID_OTHER, RQ::BaseDefine::CID_OTHER_HEARTBEAT);
    // A heartbeat has no body: the 16 header bytes are the whole PDU, and Clear drops whatever the
    // buffer held.
    out.Clear();
    out.WriteBytes(reinterpret_cast<const char*>(&header), sizeof header);
    return 0;
}

int RqCloudProtocol::ParseLoginResp(talk_base::ByteBuffer& in)
{
    RQ::Cloud::RQLoginRes answer;
    if (!answer.ParseFromArray(in.Data(), static_cast<int>(in.Length()))) {
        CLOUD_DEBUG("pase login response pb failed.\n");
        return -1;
    }
    result_code = static_cast<int>(answer.result_code());
    logged_in = answer.result_code() == 0;
    // Takes the parsed bytes out of the buffer, which the two parsers below don't do.
    in.Consume(answer.ByteSizeLong());
    GlobalResourceSingleton::GetInstance()->SetAppLoginId(answer.client_id());
    return 0;
}

// Here result_code is the caller's variable and hides the member that ParseLoginResp sets. On -1
// none of the outputs has been written.
int RqCloudProtocol::ParseGetDevBasicInfoResp(talk_base::ByteBuffer& in, std::string& client_name,
                                              uint32_t& client_id, int& result_code, uint32_t& cookie)
{
    RQ::Cloud::RQGetDevBasicInfoRsp answer;
    if (!answer.ParseFromArray(in.Data(), static_cast<int>(in.Length()))) {
        CLOUD_DEBUG("pase login response pb failed.\n");
        return -1;
    }
    client_name = answer.client_name();
    client_id = answer.client_id();
    result_code = static_cast<int>(answer.result_code());
    cookie = answer.cookie();
    return 0;
}

// Reads only the sender from the envelope; the buffer keeps its content for a further parse.
int RqCloudProtocol::ParseTransmitHeader(talk_base::ByteBuffer& in, uint32_t& from_clientid)
{
    RQ::BaseDefine::TransmitMsgHeader envelope;
    if (!envelope.ParseFromArray(in.Data(), static_cast<int>(in.Length()))) {
        CLOUD_DEBUG("pase login response pb failed.\n");
        return -1;
    }
    from_clientid = envelope.from_clientid();
    return 0;
}
