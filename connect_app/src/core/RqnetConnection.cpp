/*
 * Asks the region service for three server addresses over a connection of its own and stores them
 * in the resource singleton. Init starts the connect, the connect event sends the request, and the
 * answer passes ReadHeader, ReadBody and TakeAnswer. RqLongnetConnection learns the outcome by
 * polling status on its tick. An object serves one query, since neither status nor reading_body is
 * set back; a retry takes a new object.
 */
#include "RqnetConnection.h"

#include <event2/event.h>
#include <rapidjson/document.h>
#include <sys/socket.h>

#include "CloudLog.h"
#include "GlobalResourceSingleton.h"
#include "IpAddress.h"
#include "RQ.BaseDefine.pb.h"
#include "RqCommonProtocol.h"
#include "mservice_region.pb.h"

namespace {

// The first element of "addrs" in one of the answer's JSON texts.
bool firstAddress(const std::string& text, std::string& ip, uint32_t& port)
{
    rapidjson::Document doc;
    bool ok = !doc.Parse(text.c_str(), text.size()).HasParseError() && doc.IsObject();
    const rapidjson::Value* first = nullptr;
    // Each type is checked before the access because rapidjson asserts on a mismatch.
    // {"addrs":[{"ip":"a","port":80}]} gives "a" and 80; a port written as "80" fails. ip and port
    // change only when both are valid.
    if (ok) {
        auto addrs = doc.FindMember("addrs");
        ok = addrs != doc.MemberEnd() && addrs->value.IsArray() && !addrs->value.Empty() &&
             addrs->value[0].IsObject();
        if (ok)
            first = &addrs->value[0];
    }
    if (ok) {
        auto i = first->FindMember("ip");
        auto p = first->FindMember("port");
        ok = i != first->MemberEnd() && i->value.IsString() && p != first->MemberEnd() && p->value.IsInt();
        if (ok) {
            ip.assign(i->value.GetString(), i->value.GetStringLength());
            port = static_cast<uint32_t>(p->value.GetInt());
        }
    }
    if (!ok)
        CLOUD_ERROR("parse json error!\n");
    return ok;
}

}  // namespace

RqnetConnection::~RqnetConnection() { ClientMsFree(client_ms); }

// Call once per object: a second call would overwrite client_ms without freeing it. Only an
// immediate failure is returned; a later one shows in status alone.
int RqnetConnection::Init(const std::string& host, int port)
{
    region_host = host;
    region_port = port;
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    client_ms = ClientMsNew(resources->Ground(), -1, CLIENT_MS_TCP);
    if (client_ms == nullptr) {
        status = 2;
        return -1;
    }
    ClientMsSetCb(client_ms, RecvHeadCallback, nullptr, CommonEventCallback, this);
    struct timeval forever = {0xffffff, 0};
    ClientMsSetTimeouts(client_ms, &forever, nullptr);
    ClientMsSetWaterMark(client_ms, EV_READ, PDU_HEADER_LENGTH, PDU_MAX_BODY);
    ClientMsSetWaterMark(client_ms, EV_WRITE, 1, PDU_MAX_BODY);
    int result;
    if (resources->IsIPv6())
        result = ClientMsConnectV6(client_ms, host.c_str(), static_cast<uint16_t>(port), AF_INET6, nullptr);
    else
        result = ClientMsConnect(client_ms, host.c_str(), static_cast<uint16_t>(port));
    if (result != 0)
        status = 2;
    return result;
}

void RqnetConnection::CommonEventCallback(ClientMs* connection, short events, void* self)
{
    RqnetConnection* region = static_cast<RqnetConnection*>(self);
    if (events & 0x80) {
        CLOUD_DEBUG("region server connected.\n");
        PduHeader_t header;
        // The request has no body, so its length is that of the header alone.
        RqCommonProtocol::GeneratePduHeader(
            &header, static_cast<uint16_t>(GlobalResourceSingleton::GetInstance()->GetMessageId()),
            PDU_HEADER_LENGTH, RQ::BaseDefine::SID_LOGIN, RQ::BaseDefine::CID_LOGIN_REQ_CLIENTLOGIN);
        ClientMsWrite(connection, &header, sizeof header);
        ClientMsEnable(connection, EV_READ);
        return;
    }
    // A service that closes after a complete answer has not failed: the
    // addresses it gave stand.
    if (region->status == 0)
        return;
    region->Fail();
}

// Also picks the address family for the next query. If is_ipv6 accepts the host, the IPv6 flag
// flips on each failure; for another host it can only be turned off. With such a host and the flag
// on, the first failure clears it and the next Init goes through ClientMsConnect.
void RqnetConnection::Fail()
{
    status = 2;
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    if (IpAddress::is_ipv6(region_host.c_str()) && !resources->IsIPv6())
        resources->SetIPv6(true);
    else if (resources->IsIPv6())
        resources->SetIPv6(false);
}

void RqnetConnection::RecvHeadCallback(ClientMs*, void* self)
{
    RqnetConnection* region = static_cast<RqnetConnection*>(self);
    // Whatever arrives after the query has ended is left unread.
    if (region->status != 1)
        return;
    if (region->reading_body)
        region->ReadBody();
    else
        region->ReadHeader();
}

void RqnetConnection::ReadHeader()
{
    int n = ClientMsRead(client_ms, &pdu_header, sizeof pdu_header);
    if (n < static_cast<int>(sizeof pdu_header)) {
        CLOUD_DEBUG("get gateway service address failed.\n");
        status = 2;
        return;
    }
    // The lower bound is tested before the subtraction so that it cannot wrap. A length of
    // PDU_HEADER_LENGTH + 300 makes the next callback wait for 300 bytes.
    if (pdu_header.flag != PDU_FLAG || pdu_header.length < PDU_HEADER_LENGTH ||
        pdu_header.length - PDU_HEADER_LENGTH > PDU_MAX_BODY) {
        status = 2;
        return;
    }
    uint32_t body = pdu_header.length - PDU_HEADER_LENGTH;
    reading_body = true;
    // An empty body brings no further bytes to wait for, so it is handled at once; TakeAnswer then
    // finds no addresses and the query fails.
    if (body == 0) {
        ReadBody();
        return;
    }
    ClientMsSetWaterMark(client_ms, EV_READ, body, PDU_MAX_BODY);
}

void RqnetConnection::ReadBody()
{
    uint32_t length = pdu_header.length - PDU_HEADER_LENGTH;
    std::string bytes(length, '\0');
    int n = length > 0 ? ClientMsRead(client_ms, &bytes[0], length) : 0;
    if (n < static_cast<int>(length)) {
        status = 2;
        return;
    }
    talk_base::ByteBuffer body(bytes.data(), bytes.size());
    status = TakeAnswer(body) == 0 ? 0 : 2;
}

int RqnetConnection::TakeAnswer(const talk_base::ByteBuffer& body)
{
    MService::Region::ServiceAddrResp answer;
    // A body that does not parse leaves the texts empty, which fail below.
    answer.ParseFromArray(body.Data(), static_cast<int>(body.Length()));
    GlobalResourceSingleton* resources = GlobalResourceSingleton::GetInstance();
    std::string ip;
    uint32_t port = 0;
    // Each address is a JSON text inside the protobuf answer. They are stored one at a time, so a
    // bad relay text leaves the new gateway address in place, while the -1 turns status to 2 and
    // the query is run again.
    if (!firstAddress(answer.dev_server_addr(), ip, port))
        return -1;
    resources->SetDevServer(ip, port);
    if (!firstAddress(answer.relay_server_addr(), ip, port))
        return -1;
    resources->SetRelayServer(ip, port);
    if (!firstAddress(answer.p2p_server_addr(), ip, port))
        return -1;
    resources->SetP2PServer(ip, port);
    return 0;
}
