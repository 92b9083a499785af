// The login and token path: arbitrary Authorization texts in a login
// packet's header, arbitrary token texts in requests on the session's own
// connection and on a stranger's, and the same texts straight into the
// token compare, the session binding by address and the failure throttle.
// The server SDK runs without a database, so every login fails.
//
// Input: authorization text, a zero byte, token text, a zero byte, the
// rest as raw bytes of a stranger's connection.
#include "LoginThrottle.h"
#include "OneToOneMng.h"
#include "OneToSomeMng.h"
#include "TarvelServer.h"
#include "ThreadpoolImp.h"
#include "TokenMng.h"
#include "UserList.h"

#include <Hostkit/HostkitSetup.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace netservice_tarvel;

namespace {

constexpr int kMember = 7;
constexpr int kStranger = 8;
const char kToken[] = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";

struct Service {
    Service()
    {
        hostkit::Configure(hostkit::Settings());
        ThreadpoolImp::Initialize();
        OneToSomeMng::Initialize();
        OneToOneMng::Initialize();
        QdSvrInitialize();
        TarvelServer::Initialize();
        TarvelServer* server = TarvelServer::GetObject();
        OneToSomeMng::GetObject()->SetServer(nullptr, server->Tokens(), server->Users(), 100);
        OneToOneMng::GetObject()->SetServer(nullptr, server->Tokens(), server->Users());
        server->Accept(kMember);
    }

    // A Logout in the input ends the session: it is made again.
    static void Renew()
    {
        TarvelServer* server = TarvelServer::GetObject();
        if (server->Users()->IsBound(kToken, kMember))
            return;
        server->Tokens()->AddToken(kToken);
        __tagQdDeviceParam login;
        qd::zeroFill(login);
        qd::writeText(login.userName, "admin");
        server->Users()->AddUser(kToken, kMember, &login, 0, "127.0.0.1");
    }
};

std::string Field(const uint8_t* data, size_t size, size_t* offset)
{
    size_t start = *offset;
    while (*offset < size && data[*offset] != 0)
        ++*offset;
    std::string text(reinterpret_cast<const char*>(data) + start, *offset - start);
    if (*offset < size)
        ++*offset;
    return text;
}

std::string LoginPacket(const std::string& authorization)
{
    const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><request name=\"Login\" seq=\"3\">"
                             "<SequenceNumber>3</SequenceNumber></request>";
    return "POST /servercommandservice/manage HTTP/1.1\r\nAuthorization: " + authorization
        + "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string DeviceListPacket(const std::string& token)
{
    std::vector<char> buffer(65536);
    int length = tarvelprotocol::GetAllDeviceListReqEncode("127.0.0.1", token, 4, buffer.data(),
                                                           static_cast<int>(buffer.size()));
    return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string();
}

void Feed(TarvelServer* server, int connid, const std::string& bytes)
{
    if (!bytes.empty())
        server->DealWithData(connid, bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Service service;
    Service::Renew();
    size_t offset = 0;
    std::string authorization = Field(data, size, &offset);
    std::string token = Field(data, size, &offset);
    std::string raw(reinterpret_cast<const char*>(data) + offset, size - offset);

    TokenMng::SameToken(token, kToken);
    TokenMng::SameToken(authorization, token);
    UserList probe;
    __tagQdDeviceParam login;
    qd::zeroFill(login);
    probe.AddUser(kToken, 1, &login, -1, authorization);
    probe.BindConnection(token, 2, authorization);
    probe.IsBound(token, 2);
    LoginThrottle throttle;
    for (int64_t now = 0; now < 7; ++now)
        throttle.Failed(token, authorization, now);
    throttle.DelayMs(token, authorization, 7);

    TarvelServer* server = TarvelServer::GetObject();
    server->Accept(kStranger);
    Feed(server, kStranger, LoginPacket(authorization));
    Feed(server, kStranger, DeviceListPacket(token));
    Feed(server, kMember, DeviceListPacket(token));
    Feed(server, kStranger, raw);
    // The stranger's close ends what it left, held logins among them.
    server->PostClose(kStranger);
    server->DealWithDisConnect();
    OneToOneMng::GetObject()->CloseConnection(kMember);
    return 0;
}
