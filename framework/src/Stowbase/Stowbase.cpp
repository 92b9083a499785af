#include "Stowbase.h"

#include "AlarmInfoDao.h"
#include "ArchiveInfoDao.h"
#include "CameraScheduleDao.h"
#include "ChannelConfigDao.h"
#include "ChannelDao.h"
#include "DeviceDao.h"
#include "DeviceMgr.h"
#include "OnlineSchedulesDao.h"
#include "RecordSchedulesDao.h"
#include "SchedulesMgr.h"
#include "ServerInfoDao.h"
#include "SpeedupSchedulesDao.h"
#include "StorageDao.h"
#include "StorageMgr.h"
#include "UserCamerasDao.h"
#include "UserInfoDao.h"
#include "UserMgr.h"
#include "UserRightsDao.h"

#include <Logsmith/Logsmith.h>
#include <ThreadLib/ReadWriteMutex.h>

#include <atomic>
#include <cstdio>

namespace stowbase {

namespace {

ThreadLib::ReadWriteMutex g_svr_dbvisitor2;
std::atomic<Stowbase*> g_instance_dbvisitor2{nullptr};

}  // namespace

int Stowbase::Initialize(const DB_CONNECTION_PROPERTY& property)
{
    int result = 1;
    {
        ThreadLib::WriteGuard guard(g_svr_dbvisitor2);
        if (g_instance_dbvisitor2.load() == nullptr) {
            Stowbase* service = new Stowbase;
            g_instance_dbvisitor2.store(service);
            if (!service->creatStowaccess(property)) {
                Jw_Write_Log(300, "Initialize", "db Initialize error!");
                result = -1;
            }
        }
    }
    std::printf("Stowbase::Initialize\n");
    return result;
}

int Stowbase::Cleanup()
{
    ThreadLib::WriteGuard guard(g_svr_dbvisitor2);
    delete g_instance_dbvisitor2.load();
    g_instance_dbvisitor2.store(nullptr);
    return 1;
}

Stowbase* Stowbase::GetStowbaseObject()
{
    return g_instance_dbvisitor2.load();
}

int Stowbase::ReleaseResulitSet(stowaccess::ResultSet* resultSet)
{
    return stowaccess::DataAccess::ReleaseResulitSet(resultSet);
}

bool Stowbase::creatStowaccess(DB_CONNECTION_PROPERTY property)
{
    m_pDataAccess = new stowaccess::DataAccess(property.host, static_cast<unsigned int>(property.port), property.user,
                                               property.password);
    m_dbName = property.dbName;
    m_pSchedulesMgr = new SchedulesMgr(m_pDataAccess, m_dbName);
    m_pDeviceMgr = new DeviceMgr(m_pDataAccess, m_dbName);
    m_pStorageMgr = new StorageMgr(m_pDataAccess, m_dbName);
    m_pUserMgr = new UserMgr(m_pDataAccess, m_dbName);
    m_pServerInfoDao = new ServerInfoDao(m_pDataAccess, m_dbName);
    m_pDeviceDao = new DeviceDao(m_pDataAccess, m_dbName);
    m_pChannelDao = new ChannelDao(m_pDataAccess, m_dbName);
    m_pChannelConfigDao = new ChannelConfigDao(m_pDataAccess, m_dbName);
    m_pStorageDao = new StorageDao(m_pDataAccess, m_dbName);
    m_pCameraScheduleDao = new CameraScheduleDao(m_pDataAccess, m_dbName);
    m_pOnlineSchedulesDao = new OnlineSchedulesDao(m_pDataAccess, m_dbName);
    m_pSpeedupSchedulesDao = new SpeedupSchedulesDao(m_pDataAccess, m_dbName);
    m_pRecordSchedulesDao = new RecordSchedulesDao(m_pDataAccess, m_dbName);
    m_pUserInfoDao = new UserInfoDao(m_pDataAccess, m_dbName);
    m_pUserRightsDao = new UserRightsDao(m_pDataAccess, m_dbName);
    m_pUserCamerasDao = new UserCamerasDao(m_pDataAccess, m_dbName);
    m_pArchiveInfoDao = new ArchiveInfoDao(m_pDataAccess, m_dbName);
    m_pAlarmInfoDao = new CAlarmInfoDao(m_pDataAccess, m_dbName);
    return m_pDataAccess->Initialize(property.initArg1, property.initArg2, property.initFlag1, property.initFlag2);
}

Stowbase::~Stowbase()
{
    delete m_pDataAccess;
    m_pDataAccess = nullptr;
    delete m_pSchedulesMgr;
    delete m_pDeviceMgr;
    delete m_pStorageMgr;
    delete m_pUserMgr;
    delete m_pServerInfoDao;
    delete m_pStorageDao;
    delete m_pCameraScheduleDao;
    delete m_pOnlineSchedulesDao;
    delete m_pSpeedupSchedulesDao;
    delete m_pRecordSchedulesDao;
    delete m_pDeviceDao;
    delete m_pChannelDao;
    delete m_pChannelConfigDao;
    delete m_pUserInfoDao;
    delete m_pUserRightsDao;
    delete m_pUserCamerasDao;
    delete m_pArchiveInfoDao;
    delete m_pAlarmInfoDao;
}

std::string Stowbase::getDBName()
{
    return m_dbName;
}

int64_t Stowbase::Insert(std::string statement)
{
    return m_pDataAccess != nullptr ? m_pDataAccess->Insert(m_dbName, std::move(statement)) : -1;
}

int Stowbase::Update(std::string statement)
{
    return m_pDataAccess != nullptr ? m_pDataAccess->Update(m_dbName, std::move(statement)) : -1;
}

int Stowbase::Update(std::deque<std::string>& statements)
{
    return m_pDataAccess != nullptr ? m_pDataAccess->Update(m_dbName, statements) : -1;
}

int Stowbase::Execute(std::string statement)
{
    return m_pDataAccess != nullptr ? m_pDataAccess->Execute(m_dbName, std::move(statement)) : -1;
}

stowaccess::ResultSet* Stowbase::Query(std::string statement)
{
    return m_pDataAccess != nullptr ? m_pDataAccess->Query(m_dbName, std::move(statement)) : nullptr;
}

int Stowbase::InsertDevice(const T_Device* devices, int count)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->InsertDeviceImp(devices, count) : -1;
}

int Stowbase::UpdateDevice(const T_Device* devices, int count)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->UpdateDeviceImp(devices, count) : -1;
}

int Stowbase::UpdateDevice(const T_Device& device)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->UpdateDeviceImp(device) : -1;
}

int Stowbase::DeleteDevice(const T_Device* devices, int count)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->DeleteDeviceImp(devices, count) : -1;
}

int Stowbase::DeleteDevice(const std::string& guid)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->DeleteDeviceImp(guid) : -1;
}

T_DeviceList* Stowbase::QueryDevice(const std::string& guid)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->QueryDeviceImp(guid) : nullptr;
}

bool Stowbase::IsExistDevice(const T_Device& device)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->IsExistDeviceImp(device) : false;
}

void Stowbase::ReleaseDevice(T_DeviceList* list)
{
    if (m_pDeviceDao != nullptr)
        m_pDeviceDao->ReleaseDevice(list);
}

int Stowbase::InsertChannel(const T_Channel* channels, int count)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->InsertChannelImp(channels, count) : -1;
}

int Stowbase::UpdateChannel(const T_Channel* channels, int count)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->UpdateChannelImp(channels, count) : -1;
}

int Stowbase::UpdateChannel(const T_Channel& channel)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->UpdateChannelImp(channel) : -1;
}

int Stowbase::DeleteChannel(const T_Channel* channels, int count)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->DeleteChannelImp(channels, count) : -1;
}

int Stowbase::DeleteChannel(const std::string& deviceGuid, const std::string& channelGuid)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->DeleteChannelImp(deviceGuid, channelGuid) : -1;
}

T_CHANNEL_LIST* Stowbase::QueryChannel(const std::string& deviceGuid, const std::string& channelGuid)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->QueryChannelImp(deviceGuid, channelGuid) : nullptr;
}

T_CHANNEL_LIST* Stowbase::QueryChannel(std::string userGuid)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->QueryChannelImp(userGuid) : nullptr;
}

bool Stowbase::IsExistChannel(const T_Channel& channel)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->IsExistChannelImp(channel) : false;
}

void Stowbase::ReleaseChannelList(T_CHANNEL_LIST* list)
{
    if (m_pChannelDao != nullptr)
        m_pChannelDao->ReleaseChannelList(list);
}

int Stowbase::InsertChannelConfig(const T_ChannelConfig* configs, int count)
{
    return m_pChannelConfigDao != nullptr ? m_pChannelConfigDao->InsertChannelConfigImp(configs, count) : -1;
}

int Stowbase::UpdateChannelConfig(const T_ChannelConfig* configs, int count)
{
    return m_pChannelConfigDao != nullptr ? m_pChannelConfigDao->UpdateChannelConfigImp(configs, count) : -1;
}

int Stowbase::UpdateChannelConfig(const T_ChannelConfig& config)
{
    return m_pChannelConfigDao != nullptr ? m_pChannelConfigDao->UpdateChannelConfigImp(config) : -1;
}

int Stowbase::DeleteChannelConfig(const T_ChannelConfig* configs, int count)
{
    return m_pChannelConfigDao != nullptr ? m_pChannelConfigDao->DeleteChannelConfigImp(configs, count) : -1;
}

int Stowbase::DeleteChannelConfig(const std::string& channelGuid)
{
    return m_pChannelConfigDao != nullptr ? m_pChannelConfigDao->DeleteChannelConfigImp(channelGuid) : -1;
}

T_ChannelConfig* Stowbase::QueryChannelConfig(const std::string& channelGuid)
{
    return m_pChannelConfigDao != nullptr ? m_pChannelConfigDao->QueryChannelConfigImp(channelGuid) : nullptr;
}

void Stowbase::ReleaseChannelConfig(T_ChannelConfig* config)
{
    if (m_pChannelConfigDao != nullptr)
        m_pChannelConfigDao->ReleaseChannelConfig(config);
}

int Stowbase::InsertStorage(const T_Storage* storages, int count)
{
    return m_pStorageDao != nullptr ? m_pStorageDao->InsertStorageImp(storages, count) : -1;
}

int Stowbase::UpdateStorage(const T_Storage* storages, int count)
{
    return m_pStorageDao != nullptr ? m_pStorageDao->UpdateStorageImp(storages, count) : -1;
}

int Stowbase::UpdateStorage(const T_Storage& storage)
{
    return m_pStorageDao != nullptr ? m_pStorageDao->UpdateStorageImp(storage) : -1;
}

int Stowbase::DeleteStorage(const T_Storage* storages, int count)
{
    return m_pStorageDao != nullptr ? m_pStorageDao->DeleteStorageImp(storages, count) : -1;
}

int Stowbase::DeleteStorage(std::string channelGuid)
{
    return m_pStorageDao != nullptr ? m_pStorageDao->DeleteStorageImp(channelGuid) : -1;
}

T_StorageList* Stowbase::QueryStorage(std::string channelGuid)
{
    return m_pStorageDao != nullptr ? m_pStorageDao->QueryStorageImp(channelGuid) : nullptr;
}

void Stowbase::ReleaseStorage(T_StorageList* list)
{
    if (m_pStorageDao != nullptr)
        m_pStorageDao->ReleaseStorage(list);
}

int Stowbase::InsertArchiveInfo(const T_ArchiveInfo& info)
{
    return m_pArchiveInfoDao != nullptr ? m_pArchiveInfoDao->InsertArchiveInfoImp(info) : -1;
}

int Stowbase::UpdateArchiveInfo(const T_ArchiveInfo& info)
{
    return m_pArchiveInfoDao != nullptr ? m_pArchiveInfoDao->UpdateArchiveInfoImp(info) : -1;
}

int Stowbase::DeleteArchiveInfo(std::string guid)
{
    return m_pArchiveInfoDao != nullptr ? m_pArchiveInfoDao->DeleteArchiveInfoImp(guid) : -1;
}

T_ArchiveInfoList* Stowbase::QueryArchiveInfo(std::string guid)
{
    return m_pArchiveInfoDao != nullptr ? m_pArchiveInfoDao->QueryArchiveInfoImp(guid) : nullptr;
}

void Stowbase::ReleaseArchiveInfoList(T_ArchiveInfoList* list)
{
    if (m_pArchiveInfoDao != nullptr)
        m_pArchiveInfoDao->ReleaseArchiveInfoList(list);
}

int Stowbase::Login(const std::string& userName, const std::string& password)
{
    return m_pUserMgr != nullptr ? m_pUserMgr->LoginImp(userName, password) : -1;
}

int Stowbase::InsertUser(const T_UserInfo& user)
{
    return m_pUserInfoDao != nullptr ? m_pUserInfoDao->InsertUserInfoImp(user) : -1;
}

int Stowbase::UpdateUser(const T_UserInfo& user)
{
    return m_pUserInfoDao != nullptr ? m_pUserInfoDao->UpdateUserInfoImp(user) : -1;
}

int Stowbase::DeleteUser(std::string guid)
{
    return m_pUserInfoDao != nullptr ? m_pUserInfoDao->DeleteUserInfoImp(guid) : -1;
}

T_UserInfoList* Stowbase::QueryUser(std::string guid, std::string userName, std::string password)
{
    return m_pUserInfoDao != nullptr ? m_pUserInfoDao->QueryUserInfoImp(guid, userName, password) : nullptr;
}

void Stowbase::ReleaseUser(T_UserInfoList* list)
{
    if (m_pUserInfoDao != nullptr)
        m_pUserInfoDao->ReleaseUserInfo(list);
}

int Stowbase::InsertUserRights(const T_UserRights& rights)
{
    return m_pUserRightsDao != nullptr ? m_pUserRightsDao->InsertUserRightsImp(rights) : -1;
}

int Stowbase::UpdateUserRights(const T_UserRights& rights)
{
    return m_pUserRightsDao != nullptr ? m_pUserRightsDao->UpdateUserRightsImp(rights) : -1;
}

int Stowbase::DeleteUserRights(std::string userGuid)
{
    return m_pUserRightsDao != nullptr ? m_pUserRightsDao->DeleteUserRightsImp(userGuid) : -1;
}

T_UserRights* Stowbase::QueryUserRights(std::string userGuid)
{
    return m_pUserRightsDao != nullptr ? m_pUserRightsDao->QueryUserRightsImp(userGuid) : nullptr;
}

void Stowbase::ReleaseUserRights(T_UserRights* rights)
{
    if (m_pUserRightsDao != nullptr)
        m_pUserRightsDao->ReleaseUserRights(rights);
}

int Stowbase::InsertUserCameras(const T_UserCameras* records, int count)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->InsertUserCamerasImp(records, count) : -1;
}

int Stowbase::UpdateUserCameras(const T_UserCameras* records, int count)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->UpdateUserCamerasImp(records, count) : -1;
}

int Stowbase::UpdateUserCameras(const T_UserCameras& record)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->UpdateUserCamerasImp(record) : -1;
}

int Stowbase::DeleteUserCameras(const T_UserCameras* records, int count)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->DeleteUserCamerasImp(records, count) : -1;
}

int Stowbase::DeleteUserCameras(std::string guid, std::string userGuid, std::string cameraGuid)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->DeleteUserCamerasImp(guid, userGuid, cameraGuid) : -1;
}

T_UserCamerasList* Stowbase::QueryUserCameras(const T_UserCameras* records, int count)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->QueryUserCamerasImp(records, count) : nullptr;
}

T_UserCamerasList* Stowbase::QueryUserCameras(std::string guid, std::string userGuid, std::string cameraGuid)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->QueryUserCamerasImp(guid, userGuid, cameraGuid) : nullptr;
}

void Stowbase::ReleaseUserCameras(T_UserCamerasList* list)
{
    if (m_pUserCamerasDao != nullptr)
        m_pUserCamerasDao->ReleaseUserCameras(list);
}

int Stowbase::InsertCameraSchedule(const T_CameraSchedule& schedule)
{
    return m_pCameraScheduleDao != nullptr ? m_pCameraScheduleDao->InsertCameraScheduleImp(schedule) : -1;
}

int Stowbase::UpdateCameraSchedule(const T_CameraSchedule& schedule)
{
    return m_pCameraScheduleDao != nullptr ? m_pCameraScheduleDao->UpdateCameraScheduleImp(schedule) : -1;
}

int Stowbase::DeleteCameraSchedule(const std::string& cameraGuid)
{
    return m_pCameraScheduleDao != nullptr ? m_pCameraScheduleDao->DeleteCameraScheduleImp(cameraGuid) : -1;
}

T_CameraScheduleList* Stowbase::QueryCameraSchedule(const std::string& cameraGuid)
{
    return m_pCameraScheduleDao != nullptr ? m_pCameraScheduleDao->QueryCameraScheduleImp(cameraGuid) : nullptr;
}

void Stowbase::ReleaseCameraSchedule(T_CameraScheduleList* list)
{
    if (m_pCameraScheduleDao != nullptr)
        m_pCameraScheduleDao->ReleaseCameraSchedule(list);
}

int Stowbase::InsertOnlineSchedules(const T_Schedules& schedule)
{
    return m_pOnlineSchedulesDao != nullptr ? m_pOnlineSchedulesDao->InsertOnlineSchedulesImp(schedule) : -1;
}

int Stowbase::UpdateOnlineSchedules(const T_Schedules& schedule)
{
    return m_pOnlineSchedulesDao != nullptr ? m_pOnlineSchedulesDao->UpdateOnlineSchedulesImp(schedule) : -1;
}

int Stowbase::DeleteOnlineSchedules(const std::string& guid)
{
    return m_pOnlineSchedulesDao != nullptr ? m_pOnlineSchedulesDao->DeleteOnlineSchedulesImp(guid) : -1;
}

T_SchedulesList* Stowbase::QueryOnlineSchedules(const std::string& guid)
{
    return m_pOnlineSchedulesDao != nullptr ? m_pOnlineSchedulesDao->QueryOnlineSchedulesImp(guid) : nullptr;
}

void Stowbase::ReleaseOnlineSchedules(T_SchedulesList* list)
{
    if (m_pOnlineSchedulesDao != nullptr)
        m_pOnlineSchedulesDao->ReleaseOnlineSchedules(list);
}

int Stowbase::InsertSpeedupSchedules(const T_Schedules& schedule)
{
    return m_pSpeedupSchedulesDao != nullptr ? m_pSpeedupSchedulesDao->InsertSpeedupSchedulesImp(schedule) : -1;
}

int Stowbase::UpdateSpeedupSchedules(const T_Schedules& schedule)
{
    return m_pSpeedupSchedulesDao != nullptr ? m_pSpeedupSchedulesDao->UpdateSpeedupSchedulesImp(schedule) : -1;
}

int Stowbase::DeleteSpeedupSchedules(const std::string& guid)
{
    return m_pSpeedupSchedulesDao != nullptr ? m_pSpeedupSchedulesDao->DeleteSpeedupSchedulesImp(guid) : -1;
}

T_SchedulesList* Stowbase::QuerySpeedupSchedules(const std::string& guid)
{
    return m_pSpeedupSchedulesDao != nullptr ? m_pSpeedupSchedulesDao->QuerySpeedupSchedulesImp(guid) : nullptr;
}

void Stowbase::ReleaseSpeedupSchedules(T_SchedulesList* list)
{
    if (m_pSpeedupSchedulesDao != nullptr)
        m_pSpeedupSchedulesDao->ReleaseSpeedupSchedules(list);
}

int Stowbase::InsertRecordSchedules(const T_Schedules& schedule)
{
    return m_pRecordSchedulesDao != nullptr ? m_pRecordSchedulesDao->InsertRecordSchedulesImp(schedule) : -1;
}

int Stowbase::UpdateRecordSchedules(const T_Schedules& schedule)
{
    return m_pRecordSchedulesDao != nullptr ? m_pRecordSchedulesDao->UpdateRecordSchedulesImp(schedule) : -1;
}

int Stowbase::DeleteRecordSchedules(const std::string& guid)
{
    return m_pRecordSchedulesDao != nullptr ? m_pRecordSchedulesDao->DeleteRecordSchedulesImp(guid) : -1;
}

T_SchedulesList* Stowbase::QueryRecordSchedules(const std::string& guid)
{
    return m_pRecordSchedulesDao != nullptr ? m_pRecordSchedulesDao->QueryRecordSchedulesImp(guid) : nullptr;
}

void Stowbase::ReleaseRecordSchedules(T_SchedulesList* list)
{
    if (m_pRecordSchedulesDao != nullptr)
        m_pRecordSchedulesDao->ReleaseRecordSchedules(list);
}

int Stowbase::InsertAlarmInfo(const T_AlarmInfo& alarm)
{
    return m_pAlarmInfoDao != nullptr ? m_pAlarmInfoDao->InsertAlarmInfoImp(alarm) : -1;
}

int Stowbase::UpdateAlarmInfo(const T_AlarmInfo& alarm)
{
    return m_pAlarmInfoDao != nullptr ? m_pAlarmInfoDao->UpdateAlarmInfoImp(alarm) : -1;
}

int Stowbase::DeleteAlarmInfo(const std::string& guid, std::string channelGuid)
{
    return m_pAlarmInfoDao != nullptr ? m_pAlarmInfoDao->DeleteAlarmInfoImp(guid, channelGuid) : -1;
}

T_AlarmInfoList* Stowbase::QueryAlarmInfo(const std::string& guid, std::string channelGuid)
{
    return m_pAlarmInfoDao != nullptr ? m_pAlarmInfoDao->QueryAlarmInfoImp(guid, channelGuid) : nullptr;
}

T_AlarmInfoList* Stowbase::QueryAlarmInfo(const T_SearchAlarmParam* param, int& total)
{
    return m_pAlarmInfoDao != nullptr ? m_pAlarmInfoDao->QueryAlarmInfoImp(param, total) : nullptr;
}

void Stowbase::ReleaseAlarmInfoList(T_AlarmInfoList* list)
{
    if (m_pAlarmInfoDao != nullptr)
        m_pAlarmInfoDao->ReleaseAlarmInfo(list);
}

int Stowbase::InsertServerInfo(const T_ServerInfo& server)
{
    return m_pServerInfoDao != nullptr ? m_pServerInfoDao->InsertServerImp(server) : -1;
}

int Stowbase::UpdateServerInfo(const T_ServerInfo& server)
{
    return m_pServerInfoDao != nullptr ? m_pServerInfoDao->UpdateServerImp(server) : -1;
}

int Stowbase::DeleteServerInfo(const std::string& guid)
{
    return m_pServerInfoDao != nullptr ? m_pServerInfoDao->DeleteServerImp(guid) : -1;
}

T_ServerInfoList* Stowbase::QueryServerInfo(const std::string& guid)
{
    return m_pServerInfoDao != nullptr ? m_pServerInfoDao->QueryServerImp(guid) : nullptr;
}

void Stowbase::ReleaseServerInfo(T_ServerInfoList* list)
{
    if (m_pServerInfoDao != nullptr)
        m_pServerInfoDao->ReleaseServerList(list);
}

}  // namespace stowbase
