// The database service object: one per process, made by Initialize, reached
// with GetStowbaseObject and destroyed by Cleanup. It owns the connection to
// the configuration database and one table object per table; each table
// operation forwards to its table object, and answers -1, null, false or
// nothing when that table object is missing. The raw statement operations
// hand a caller's text straight to the connection.
#pragma once

#include "db_object.h"

#include <Stowaccess/DataAccess.h>
#include <Stowaccess/ResultSet.h>

#include <cstdint>
#include <deque>
#include <string>

namespace stowbase {

class SchedulesMgr;
class DeviceMgr;
class StorageMgr;
class UserMgr;
class UserInfoDao;
class UserRightsDao;
class ServerInfoDao;
class DeviceDao;
class ChannelDao;
class ChannelConfigDao;
class StorageDao;
class CameraScheduleDao;
class OnlineSchedulesDao;
class SpeedupSchedulesDao;
class RecordSchedulesDao;
class ViewItemInfoDao;
class ViewItemDao;
class ViewInfoDao;
class GroupInfoDao;
class ViewGroupInfoDao;
class UserCamerasDao;
class CarouselDao;
class ArchiveInfoDao;
class CAlarmInfoDao;
class CEMapDao;
class NodeInfo;
class NodeElementParam;

class Stowbase {
public:
    // 1, or -1 when the first call could not connect (the object stays, and
    // later calls return 1 without trying again; Cleanup starts afresh).
    static int Initialize(const DB_CONNECTION_PROPERTY& property);
    static int Cleanup();
    // For parts of one process that share the object (the server SDK and the
    // alarm service's database link): each takes a hold, and only the last
    // hold given back cleans up, so no part destroys the object under
    // another. AcquireShared answers as Initialize; a Cleanup drops all
    // holds, and a release without holds cleans up.
    static int AcquireShared(const DB_CONNECTION_PROPERTY& property);
    static int ReleaseShared();
    static Stowbase* GetStowbaseObject();
    static int ReleaseResulitSet(stowaccess::ResultSet* resultSet);

    virtual ~Stowbase();

    bool creatStowaccess(DB_CONNECTION_PROPERTY property);
    std::string getDBName();

    // Raw statements on the configured database: -1 (null) without a connection.
    int64_t Insert(std::string statement);
    int Update(std::string statement);
    int Update(std::deque<std::string>& statements);
    // Ours: the same, saying which statement failed and why.
    int Update(std::deque<std::string>& statements, stowaccess::StatementFailure* failure);
    int Execute(std::string statement);
    stowaccess::ResultSet* Query(std::string statement);

    // Ours: the session goes on as another account of the same server (a
    // user's own account after his login): 1, or -1 when that account did
    // not open and the connection stays as it was.
    int SwitchAccount(const std::string& user, const std::string& password);
    // The account the connection uses now; "" without a connection. The
    // password is for a tool that logs in as the same account.
    std::string AccountName();
    void AccountLogin(std::string* user, std::string* password);

    int InsertDevice(const T_Device* devices, int count);
    int UpdateDevice(const T_Device* devices, int count);
    int UpdateDevice(const T_Device& device);
    int DeleteDevice(const T_Device* devices, int count);
    int DeleteDevice(const std::string& guid);
    T_DeviceList* QueryDevice(const std::string& guid);
    // Ours: the devices with the passwords the session may read.
    T_DeviceList* QueryVisibleDevice(const std::string& guid);
    bool IsExistDevice(const T_Device& device);
    void ReleaseDevice(T_DeviceList* list);
    int InsertChannel(const T_Channel* channels, int count);
    int UpdateChannel(const T_Channel* channels, int count);
    int UpdateChannel(const T_Channel& channel);
    int DeleteChannel(const T_Channel* channels, int count);
    int DeleteChannel(const std::string& deviceGuid, const std::string& channelGuid);
    T_CHANNEL_LIST* QueryChannel(const std::string& deviceGuid, const std::string& channelGuid);
    T_CHANNEL_LIST* QueryChannel(std::string userGuid);
    bool IsExistChannel(const T_Channel& channel);
    void ReleaseChannelList(T_CHANNEL_LIST* list);
    int InsertChannelConfig(const T_ChannelConfig* configs, int count);
    int UpdateChannelConfig(const T_ChannelConfig* configs, int count);
    int UpdateChannelConfig(const T_ChannelConfig& config);
    int DeleteChannelConfig(const T_ChannelConfig* configs, int count);
    int DeleteChannelConfig(const std::string& channelGuid);
    T_ChannelConfig* QueryChannelConfig(const std::string& channelGuid);
    void ReleaseChannelConfig(T_ChannelConfig* config);
    int InsertStorage(const T_Storage* storages, int count);
    int UpdateStorage(const T_Storage* storages, int count);
    int UpdateStorage(const T_Storage& storage);
    int DeleteStorage(const T_Storage* storages, int count);
    int DeleteStorage(std::string channelGuid);
    T_StorageList* QueryStorage(std::string channelGuid);
    void ReleaseStorage(T_StorageList* list);
    int InsertArchiveInfo(const T_ArchiveInfo& info);
    int UpdateArchiveInfo(const T_ArchiveInfo& info);
    int DeleteArchiveInfo(std::string guid);
    T_ArchiveInfoList* QueryArchiveInfo(std::string guid);
    void ReleaseArchiveInfoList(T_ArchiveInfoList* list);
    // 0 logged in, -1 refused, kLoginUnverified when the database did not
    // answer.
    static constexpr int kLoginUnverified = -2;
    int Login(const std::string& userName, const std::string& password);
    int InsertUser(const T_UserInfo& user);
    int UpdateUser(const T_UserInfo& user);
    // Ours: every column but Password, which keeps the stored hash.
    int UpdateUserDetails(const T_UserInfo& user);
    // Ours: a row whose Password is a stored hash (a restored configuration),
    // written as it is; -1 when it holds anything else.
    int InsertUserWithHash(const T_UserInfo& user);
    int DeleteUser(std::string guid);
    T_UserInfoList* QueryUser(std::string guid, std::string userName, std::string password);
    // Ours: all users; an empty table gives an empty list, a failure null.
    T_UserInfoList* QueryAllUsers();
    // Ours: the users (all for an empty GUID) without their password hashes.
    T_UserInfoList* QueryUserRecords(const std::string& guid);
    void ReleaseUser(T_UserInfoList* list);
    // Ours, over the database's rules of who may do what (AccountDao): the
    // number of users (-1 unreadable), users added, changed and deleted
    // through the checks of the session's account, a user's own account
    // opened with the password his login verified, every user account
    // matched with its user again.
    int CountUsers();
    int AddUserChecked(const T_UserInfo& user, const T_UserRights& rights);
    int ChangeUserChecked(const T_UserInfo& user, const T_UserRights& rights);
    int DeleteUserChecked(const std::string& guid);
    int LoginAccount(const std::string& userName, const std::string& password);
    int SyncAccounts();
    int InsertUserRights(const T_UserRights& rights);
    int UpdateUserRights(const T_UserRights& rights);
    int DeleteUserRights(std::string userGuid);
    T_UserRights* QueryUserRights(std::string userGuid);
    void ReleaseUserRights(T_UserRights* rights);
    T_UserRightsList* QueryAllUserRights();
    void ReleaseUserRightsList(T_UserRightsList* list);
    int InsertUserCameras(const T_UserCameras* records, int count);
    int UpdateUserCameras(const T_UserCameras* records, int count);
    int UpdateUserCameras(const T_UserCameras& record);
    int DeleteUserCameras(const T_UserCameras* records, int count);
    int DeleteUserCameras(std::string guid, std::string userGuid, std::string cameraGuid);
    T_UserCamerasList* QueryUserCameras(const T_UserCameras* records, int count);
    T_UserCamerasList* QueryUserCameras(std::string guid, std::string userGuid, std::string cameraGuid);
    void ReleaseUserCameras(T_UserCamerasList* list);
    // A user's rights rows, each with its channel's number and device name.
    T_UserCameraPlaceList* QueryUserCameraPlaces(const std::string& userGuid);
    void ReleaseUserCameraPlaces(T_UserCameraPlaceList* list);
    int InsertCameraSchedule(const T_CameraSchedule& schedule);
    int UpdateCameraSchedule(const T_CameraSchedule& schedule);
    int DeleteCameraSchedule(const std::string& cameraGuid);
    T_CameraScheduleList* QueryCameraSchedule(const std::string& cameraGuid);
    void ReleaseCameraSchedule(T_CameraScheduleList* list);
    int InsertOnlineSchedules(const T_Schedules& schedule);
    int UpdateOnlineSchedules(const T_Schedules& schedule);
    int DeleteOnlineSchedules(const std::string& guid);
    T_SchedulesList* QueryOnlineSchedules(const std::string& guid);
    void ReleaseOnlineSchedules(T_SchedulesList* list);
    int InsertSpeedupSchedules(const T_Schedules& schedule);
    int UpdateSpeedupSchedules(const T_Schedules& schedule);
    int DeleteSpeedupSchedules(const std::string& guid);
    T_SchedulesList* QuerySpeedupSchedules(const std::string& guid);
    void ReleaseSpeedupSchedules(T_SchedulesList* list);
    int InsertRecordSchedules(const T_Schedules& schedule);
    int UpdateRecordSchedules(const T_Schedules& schedule);
    int DeleteRecordSchedules(const std::string& guid);
    T_SchedulesList* QueryRecordSchedules(const std::string& guid);
    void ReleaseRecordSchedules(T_SchedulesList* list);
    int InsertAlarmInfo(const T_AlarmInfo& alarm);
    int UpdateAlarmInfo(const T_AlarmInfo& alarm);
    int DeleteAlarmInfo(const std::string& guid, std::string channelGuid);
    T_AlarmInfoList* QueryAlarmInfo(const std::string& guid, std::string channelGuid);
    T_AlarmInfoList* QueryAlarmInfo(const T_SearchAlarmParam* param, int& total);
    void ReleaseAlarmInfoList(T_AlarmInfoList* list);
    int InsertServerInfo(const T_ServerInfo& server);
    int UpdateServerInfo(const T_ServerInfo& server);
    int DeleteServerInfo(const std::string& guid);
    T_ServerInfoList* QueryServerInfo(const std::string& guid);
    void ReleaseServerInfo(T_ServerInfoList* list);

    // Cell contents.
    int InsertViewItemInfo(const T_ViewItemInfo& record);
    int InsertViewItemInfo(const T_ViewItemInfo* records, int count);
    int UpdateViewItemInfo(const T_ViewItemInfo& record);
    int DeleteViewItemInfo(const std::string& viewItemGuid);
    int DeleteViewItemInfo(const T_ViewItemInfo* records, int count);
    T_ViewItemInfo* QueryViewItemInfo(const std::string& viewItemGuid);
    T_ViewItemInfoList* QueryViewItemInfo(const T_ViewItem* cells, int count);
    void ReleaseViewItemInfo(T_ViewItemInfo* record);
    void ReleaseViewItemInfoList(T_ViewItemInfoList* list);
    // Cells of views.
    int InsertViewItem(const T_ViewItem& record);
    int InsertViewItem(const T_ViewItem* records, int count);
    int UpdateViewItem(const T_ViewItem& record);
    int DeleteViewItem(const std::string& viewGuid);
    int DeleteViewItem(const T_ViewItem* records, int count);
    T_ViewItemList* QueryViewItem(const std::string& viewGuid);
    void ReleaseViewItemList(T_ViewItemList* list);
    // Views.
    int InsertViewInfo1(const T_ViewInfo& record);
    int InsertViewInfo(const T_ViewInfo* records, int count);
    int UpdateViewInfo(const T_ViewInfo& record);
    int DeleteViewInfo(const std::string& groupGuid);
    int DeleteViewInfo(const T_ViewInfo* records, int count);
    T_ViewInfoList* QueryViewInfo(const std::string& groupGuid);
    void ReleaseViewInfoList(T_ViewInfoList* list);
    // Groups.
    int InsertGroupInfo(const T_GroupInfo& record);
    int InsertGroupInfo(const T_GroupInfo* records, int count);
    int UpdateGroupInfo(const T_GroupInfo& record);
    int DeleteGroupInfo(const std::string& viewGroupGuid);
    int DeleteGroupInfo(const T_GroupInfo* records, int count);
    T_GroupInfoList* QueryGroupInfo(const std::string& viewGroupGuid);
    void ReleaseGroupInfoList(T_GroupInfoList* list);
    // View groups.
    int InsertViewGroupInfo(const T_ViewGroupInfo& record);
    int InsertViewGroupInfo(const T_ViewGroupInfo* records, int count);
    int UpdateViewGroupInfo(const T_ViewGroupInfo& record);
    int DeleteViewGroupInfo(std::string guid, std::string userGuid);
    T_ViewGroupInfoList* QueryViewGroupInfo(std::string guid, std::string userGuid, bool includeType1);
    void ReleaseViewGroupInfoList(T_ViewGroupInfoList* list);
    // Carousels.
    int InsertCarousel(const T_CarouselInfo& record);
    int InsertCarousel(const T_CarouselInfo* records, int count);
    int UpdateCarousel(const T_CarouselInfo& record);
    int DeleteCarousel(const std::string& itemInfoGuid);
    int DeleteCarousel(const T_CarouselInfo* records, int count);
    T_CarouselInfoList* QueryCarousel(std::string itemInfoGuid);
    T_CarouselInfoList* QueryCarousel(const T_ViewItemInfo* contents, int count);
    void ReleaseCarouselList(T_CarouselInfoList* list);
    // Electronic maps and their items: each batch call takes the records of
    // its edit state (insert 0, update 1, delete 2).
    int InsertEMapInfo(const T_EMapInfo* records, int count);
    int UpdateEMapInfo(const T_EMapInfo* records, int count);
    int DeleteEMapInfo(const T_EMapInfo* records, int count);
    T_EMapInfoList* QueryEMapInfo(const T_EMapInfo* records, int count, bool flag);
    void ReleaseEMapInfoList(T_EMapInfoList* list);
    int InsertEMapItemInfo(const T_EMapItemInfo* records, int count);
    int UpdateEMapItemInfo(const T_EMapItemInfo* records, int count);
    int DeleteEMapItemInfo(const T_EMapInfo* maps, int count);
    int DeleteEMapItemInfo(const T_EMapItemInfo* records, int count);
    T_EMapItemInfoList* QueryEMapItemInfo(const T_EMapInfo* maps, int count);
    void ReleaseEMapItemInfoList(T_EMapItemInfoList* list);
    // Node tree.
    int InsertNodeInfo(const T_NodeParam* records, int count);
    int UpdateNodeInfo(const T_NodeParam* records, int count);
    int DeleteNodeInfo(const T_NodeParam* records, int count);
    T_NodeParamList* QueryNodeInfo(const T_NodeParam* records, int count);
    void ReleaseNodeInfo(T_NodeParamList* list);
    int InsertNodeElement(const T_NodeElementParam* records, int count);
    int UpdateNodeElement(const T_NodeElementParam* records, int count);
    int DeleteNodeElement(const T_NodeParam* nodes, int count);
    int DeleteNodeElement(const T_NodeElementParam* records, int count);
    T_NodeElementList* QueryNodeElement(const T_NodeParam* nodes, int count);
    T_NodeElementList* QueryNodeElement(const T_NodeElementParam* records, int count);
    void ReleaseNodeElementList(T_NodeElementList* list);

private:
    // Lets the tests build a service object on a connection of their own.
    friend class StowbaseTestAccess;

    Stowbase() = default;
    Stowbase(const Stowbase&) = delete;
    Stowbase& operator=(const Stowbase&) = delete;

    // Every holder and table object, on the connection and database name.
    void createTableObjects();

    stowaccess::DataAccess* m_pDataAccess = nullptr;
    std::string m_dbName;
    SchedulesMgr* m_pSchedulesMgr = nullptr;
    DeviceMgr* m_pDeviceMgr = nullptr;
    StorageMgr* m_pStorageMgr = nullptr;
    UserMgr* m_pUserMgr = nullptr;
    UserInfoDao* m_pUserInfoDao = nullptr;
    UserRightsDao* m_pUserRightsDao = nullptr;
    ServerInfoDao* m_pServerInfoDao = nullptr;
    DeviceDao* m_pDeviceDao = nullptr;
    ChannelDao* m_pChannelDao = nullptr;
    ChannelConfigDao* m_pChannelConfigDao = nullptr;
    StorageDao* m_pStorageDao = nullptr;
    CameraScheduleDao* m_pCameraScheduleDao = nullptr;
    OnlineSchedulesDao* m_pOnlineSchedulesDao = nullptr;
    SpeedupSchedulesDao* m_pSpeedupSchedulesDao = nullptr;
    RecordSchedulesDao* m_pRecordSchedulesDao = nullptr;
    ViewItemInfoDao* m_pViewItemInfoDao = nullptr;
    ViewItemDao* m_pViewItemDao = nullptr;
    ViewInfoDao* m_pViewInfoDao = nullptr;
    GroupInfoDao* m_pGroupInfoDao = nullptr;
    ViewGroupInfoDao* m_pViewGroupInfoDao = nullptr;
    UserCamerasDao* m_pUserCamerasDao = nullptr;
    CarouselDao* m_pCarouselDao = nullptr;
    ArchiveInfoDao* m_pArchiveInfoDao = nullptr;
    CAlarmInfoDao* m_pAlarmInfoDao = nullptr;
    CEMapDao* m_pEMapDao = nullptr;
    NodeInfo* m_pNodeInfo = nullptr;
    NodeElementParam* m_pNodeElementParam = nullptr;
};

}  // namespace stowbase
