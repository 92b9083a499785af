#include "OneToOneMng.h"

#include "NetWorkAccess.h"

#include <ThreadLib/ReadWriteMutex.h>

#include <atomic>

namespace netservice_tarvel {

namespace {

std::atomic<OneToOneMng*> g_instance_onetoone_mng{nullptr};

ThreadLib::ReadWriteMutex& InstanceLock()
{
    static ThreadLib::ReadWriteMutex lock;
    return lock;
}

} // namespace

int OneToOneMng::Initialize()
{
    ThreadLib::WriteGuard guard(InstanceLock());
    if (g_instance_onetoone_mng.load() == nullptr)
        g_instance_onetoone_mng.store(new OneToOneMng());
    return 0;
}

int OneToOneMng::InitializeWith(std::unique_ptr<OneToOneMng> instance)
{
    ThreadLib::WriteGuard guard(InstanceLock());
    delete g_instance_onetoone_mng.exchange(instance.release());
    return 0;
}

OneToOneMng* OneToOneMng::GetObject()
{
    return g_instance_onetoone_mng.load();
}

int OneToOneMng::Cleanup()
{
    ThreadLib::WriteGuard guard(InstanceLock());
    delete g_instance_onetoone_mng.exchange(nullptr);
    return 0;
}

int OneToOneMng::SetServer(NetWorkAccess* network, TokenMng* tokens)
{
    m_network = network;
    m_tokenmng = tokens;
    return 0;
}

int OneToOneMng::CloseConnection(int)
{
    return 0;
}

int OneToOneMng::SendData(int connid, const char* data, int length)
{
    return m_network == nullptr ? 0 : m_network->SendData(connid, data, length);
}

int OneToOneMng::DoneRealplay(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToOneMng::DonePtz(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToOneMng::DonePlaybackRecord(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToOneMng::DoneDownloadRecord(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToOneMng::DoneDownloadPicture(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToOneMng::DoneDownloadEMapPicture(const ClientKey&, TiXmlDocument*)
{
    return -1;
}

int OneToOneMng::DonePlaybackCtrl(__tagQdPlayBackCtrl*, const std::string&, const std::string&,
                                  QdSvrPlaybackControlCallback, void*)
{
    return -1;
}

} // namespace netservice_tarvel
