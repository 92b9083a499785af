// Manager of the management requests of every connection. So far it has its
// process-wide life, the links SetServer hands it, the connection close and
// every request operation, which refuses (-1) until the requests are served.
// Its operations are virtual so a test can install a recording manager.
#pragma once

#include "ClientKey.h"

#include <qd/QdRecords.h>

#include <memory>
#include <string>

class TiXmlDocument;

namespace netservice_tarvel {

class NetWorkAccess;
class OneToOneMng;
class TokenMng;
class UserList;

class OneToSomeMng {
public:
    virtual ~OneToSomeMng() = default;

    // The process-wide instance: Initialize makes one when there is none,
    // InitializeWith installs the given one in its place (tests), Cleanup
    // destroys it.
    static int Initialize();
    static int InitializeWith(std::unique_ptr<OneToSomeMng> instance);
    static OneToSomeMng* GetObject();
    static int Cleanup();

    virtual int SetServer(NetWorkAccess* network, TokenMng* tokens, UserList* users, int maxUsers);
    // Drops what the closed connection left pending. 0.
    virtual int CloseConnection(int connid);
    // Through the listener when it is set, else 0.
    int SendData(int connid, const char* data, int length);

    virtual int DoneLogin(const std::string& user, const std::string& password, const ClientKey& key,
                          TiXmlDocument* document);
    virtual int DoneLogout(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneNotification(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetServerInfo(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetAllDevice(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetUserDevice(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetUserInfo(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetChannelRightsInfo(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetViewGroups(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetViewGroupData(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneSetViewGroupData(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneAddDevice(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneUpdateDevice(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDeleteDevice(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneAddStorage(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneUpdateStorage(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDeleteStorage(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneAddSchedule(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneUpdateSchedule(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDeleteSchedule(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneSearchRecord(const ClientKey& key, TiXmlDocument* document);
    virtual int DonePlayBackControl(const ClientKey& key, TiXmlDocument* document, __tagQdPlayBackCtrl* control,
                                    OneToOneMng* media);
    virtual int DoneManualRecord(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneAddArchive(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneUpdateArchive(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneDeleteArchive(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneGetEMap(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneSetEMap(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneSearchHistoryAlarm(const ClientKey& key, TiXmlDocument* document);
    virtual int DoneEMapPictureData(const ClientKey& key, __tagQdEMapInfo* map);

protected:
    NetWorkAccess* m_network = nullptr;
    TokenMng* m_tokenmng = nullptr;
    UserList* m_userlist = nullptr;
    int m_maxusers = -1;
};

} // namespace netservice_tarvel
