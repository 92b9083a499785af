// Manager of the media requests (one media task per connection). So far it
// has its process-wide life, SetServer, the connection close and every
// request operation, which refuses (-1) until the media requests are served.
// Its operations are virtual so a test can install a recording manager.
#pragma once

#include "ClientKey.h"

#include <qd/QdAccessPlugin.h>
#include <qd/QdRecords.h>

#include <memory>
#include <string>

class TiXmlDocument;

namespace netservice_tarvel {

class NetWorkAccess;
class TokenMng;

class OneToOneMng {
public:
    virtual ~OneToOneMng() = default;

    static int Initialize();
    static int InitializeWith(std::unique_ptr<OneToOneMng> instance);
    static OneToOneMng* GetObject();
    static int Cleanup();

    virtual int SetServer(NetWorkAccess* network, TokenMng* tokens);
    // Stops and destroys the closed connection's media task. 0.
    virtual int CloseConnection(int connid);
    int SendData(int connid, const char* data, int length);

    virtual int DoneRealplay(const ClientKey& key, TiXmlDocument* document);
    virtual int DonePtz(const ClientKey& key, TiXmlDocument* document);
    virtual int DonePlaybackRecord(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDownloadRecord(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDownloadPicture(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDownloadEMapPicture(const ClientKey& key, TiXmlDocument* document);
    virtual int DonePlaybackCtrl(__tagQdPlayBackCtrl* control, const std::string& channelGuid,
                                 const std::string& token, QdSvrPlaybackControlCallback callback, void* user);

protected:
    NetWorkAccess* m_network = nullptr;
    TokenMng* m_tokenmng = nullptr;
};

} // namespace netservice_tarvel
