#include "OneToSomeMng.h"

#include "NetWorkAccess.h"

#include <ThreadLib/ReadWriteMutex.h>

#include <atomic>

namespace netservice_tarvel {

namespace {

std::atomic<OneToSomeMng*> g_instance{nullptr};

ThreadLib::ReadWriteMutex& InstanceLock()
{
    static ThreadLib::ReadWriteMutex lock;
    return lock;
}

} // namespace

int OneToSomeMng::Initialize()
{
    ThreadLib::WriteGuard guard(InstanceLock());
    if (g_instance.load() == nullptr)
        g_instance.store(new OneToSomeMng());
    return 0;
}

int OneToSomeMng::InitializeWith(std::unique_ptr<OneToSomeMng> instance)
{
    ThreadLib::WriteGuard guard(InstanceLock());
    delete g_instance.exchange(instance.release());
    return 0;
}

OneToSomeMng* OneToSomeMng::GetObject()
{
    return g_instance.load();
}

int OneToSomeMng::Cleanup()
{
    ThreadLib::WriteGuard guard(InstanceLock());
    delete g_instance.exchange(nullptr);
    return 0;
}

int OneToSomeMng::SetServer(NetWorkAccess* network, TokenMng* tokens, UserList* users, int maxUsers)
{
    m_network = network;
    m_tokenmng = tokens;
    m_userlist = users;
    m_maxusers = maxUsers;
    return 0;
}

int OneToSomeMng::CloseConnection(int)
{
    return 0;
}

int OneToSomeMng::SendData(int connid, const char* data, int length)
{
    return m_network == nullptr ? 0 : m_network->SendData(connid, data, length);
}

int OneToSomeMng::DoneLogin(const std::string&, const std::string&, const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneLogout(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneNotification(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneGetServerInfo(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneGetAllDevice(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneGetUserDevice(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneGetUserInfo(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneGetChannelRightsInfo(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneGetViewGroups(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneGetViewGroupData(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneSetViewGroupData(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneAddDevice(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneUpdateDevice(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneDeleteDevice(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneAddStorage(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneUpdateStorage(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneDeleteStorage(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneAddSchedule(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneUpdateSchedule(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneDeleteSchedule(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneSearchRecord(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DonePlayBackControl(const ClientKey&, TiXmlDocument*, __tagQdPlayBackCtrl*, OneToOneMng*)
{
    return -1;
}

int OneToSomeMng::DoneManualRecord(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneAddArchive(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneUpdateArchive(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneDeleteArchive(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneGetEMap(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneSetEMap(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneSearchHistoryAlarm(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToSomeMng::DoneEMapPictureData(const ClientKey&, __tagQdEMapInfo*)
{
    return -1;
}

} // namespace netservice_tarvel
