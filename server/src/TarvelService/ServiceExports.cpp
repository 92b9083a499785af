/*
 * Brings the whole service up and down through C entry points. Initialising builds the thread
 * pool, both managers and the network libraries ahead of the server; start and stop go to the
 * server singleton, and cleaning up ends with the thread pool that was made first.
 */
#include "ServiceExports.h"

#include "OneToOneMng.h"
#include "OneToSomeMng.h"
#include "TarvelServer.h"
#include "ThreadpoolImp.h"

#include <libNetwork/TcpServer.h>
#include <qd/QdServerSDK.h>

#include <cstdio>

using namespace netservice_tarvel;

namespace {

void TraceEntry(const char* name)
{
    std::printf("@@@ Plugin Implement %s\n", name);
}

} // namespace

extern "C" {

int JwServiceInitialize(int)
{
    TraceEntry("JwServiceInitialize");
    ThreadpoolImp::Initialize();
    OneToSomeMng::Initialize();
    OneToOneMng::Initialize();
    libnetwork::TcpServer_Initialize();
    QdSvrInitialize();
    TarvelServer::Initialize();
    return 0;
}

int JwStartService(int, const char* address, int port, int maxUsers)
{
    TraceEntry("JwStartService");
    // Without an initialised service nothing can start: refuse instead of
    // reporting a start that did not happen.
    if (TarvelServer::GetObject() == nullptr)
        return -1;
    // A null address becomes an empty string, since building a std::string from null is undefined.
    return TarvelServer::ServerStart(address == nullptr ? "" : address, port, maxUsers);
}

int JwStopService(int)
{
    TraceEntry("JwStopService");
    return TarvelServer::ServerStop();
}

int JwServiceCleanup(int)
{
    TraceEntry("JwServiceCleanup");
    // Both managers were handed raw pointers to objects the server owns, so they go before it.
    OneToOneMng::Cleanup();
    OneToSomeMng::Cleanup();
    TarvelServer::Cleanup();
    QdSvrCleanup();
    libnetwork::TcpServer_Finalize();
    ThreadpoolImp::Cleanup();
    return 0;
}

} // extern "C"
