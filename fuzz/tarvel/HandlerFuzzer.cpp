// Arbitrary request documents through the dispatcher into the real
// management and media handlers, over the server SDK without a database
// (every registration it takes is answered as failed). The text "TOKEN" in
// the input is a known session token of connection 7, so the handlers get
// past their checks.
#include "OneToOneMng.h"
#include "OneToSomeMng.h"
#include "TarvelServer.h"
#include "ThreadpoolImp.h"

#include <Hostkit/HostkitSetup.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

#include <cstdint>
#include <string>

using namespace netservice_tarvel;

namespace {

constexpr int kConnection = 7;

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
        server->TrustAllSessions();
        OneToSomeMng::GetObject()->SetServer(nullptr, server->Tokens(), server->Users(), 100);
        OneToOneMng::GetObject()->SetServer(nullptr, server->Tokens());
        Renew();
    }

    // A Logout in the input ends the session: it is made again.
    static void Renew()
    {
        TarvelServer* server = TarvelServer::GetObject();
        if (server->Tokens()->ExistToken("TOKEN"))
            return;
        server->Tokens()->AddToken("TOKEN");
        __tagQdDeviceParam login;
        qd::zeroFill(login);
        qd::writeText(login.userName, "admin");
        server->Users()->AddUser("TOKEN", kConnection, &login, 0);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Service service;
    Service::Renew();
    std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument* document = tarvelprotocol::Decode(text.c_str());
    if (document == nullptr)
        return 0;
    static unsigned int seq = 0;
    seq = seq == 0xffffffffu ? 1 : seq + 1;
    ClientKey key(kConnection, seq);
    const char header[] = "POST /servercommandservice/manage HTTP/1.1\r\nAuthorization: Basic YWRtaW46eA==\r\n\r\n";
    TarvelServer::GetObject()->DealWithAll(key, document, header, static_cast<int>(sizeof(header) - 1));
    tarvelprotocol::ReleaseTiXmlDocument(document);
    // A media task holds the connection's slot until its close.
    OneToOneMng::GetObject()->CloseConnection(kConnection);
    return 0;
}
