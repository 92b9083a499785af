/*
 * Runs one process-wide service object that owns a data access object and a set of table objects,
 * and forwards record calls to the matching table object. Initialize or AcquireShared builds the
 * service under a write guard, GetStowbaseObject hands it out, and Cleanup or the last
 * ReleaseShared destroys it. Raw statements go straight to the data access object with the stored
 * database name. When the target object is null, calls returning a number give -1, queries give
 * nullptr, existence checks give false and release calls on lists do nothing. Query results must
 * be released while the service still exists.
 */
#include "Stowbase.h"

#include "AccountDao.h"
#include "AlarmInfoDao.h"
#include "ArchiveInfoDao.h"
#include "CameraScheduleDao.h"
#include "CarouselDao.h"
#include "ChannelConfigDao.h"
#include "ChannelDao.h"
#include "DeviceDao.h"
#include "DeviceMgr.h"
#include "EMapDao.h"
#include "NodeInfo.h"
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
#include "ViewGroup.h"

#include <Logsmith/Logsmith.h>
#include <ThreadLib/ReadWriteMutex.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace stowbase {

namespace {

// Initialize and destroyObject both take the write side, so building and deleting the instance
// cannot overlap.
ThreadLib::ReadWriteMutex g_svr_dbvisitor2;
// Atomic so that GetStowbaseObject can read it without taking the mutex. It is written only under
// the write guard, and is null before the first Initialize and after destroyObject.
std::atomic<Stowbase*> g_instance_dbvisitor2{nullptr};
// Holds of AcquireShared; the lock also keeps a last release from racing a
// new first hold.
std::mutex g_holdsLock;
// Guarded by g_holdsLock. Two AcquireShared calls make it 2; the first ReleaseShared lowers it to
// 1 and keeps the object, the second sets it to 0 and destroys the object.
int g_holds = 0;

// Takes the write guard itself, so Cleanup and ReleaseShared call it without holding that guard.
void destroyObject()
{
    ThreadLib::WriteGuard guard(g_svr_dbvisitor2);
    // Deleting a null pointer does nothing, so a second Cleanup, or one before the first
    // Initialize, has no effect here.
    delete g_instance_dbvisitor2.load();
    // Initialize builds an object only when it finds null, so without this reset the service could
    // not be started again.
    g_instance_dbvisitor2.store(nullptr);
}

}  // namespace

// Builds the service and opens its connection, giving 1 on success and -1 when creatStowaccess
// returns false. If an object already exists, property is ignored and the result is 1, so a second
// call cannot move the service to another host or database.
int Stowbase::Initialize(const DB_CONNECTION_PROPERTY& property)
{
    int result = 1;
    {
        ThreadLib::WriteGuard guard(g_svr_dbvisitor2);
        // Tested inside the write guard, so when two threads call at once one builds the object
        // and the other waits, then finds it here.
        if (g_instance_dbvisitor2.load() == nullptr) {
            Stowbase* service = new Stowbase;
            g_instance_dbvisitor2.store(service);
            if (!service->creatStowaccess(property)) {
                Jw_Write_Log(300, "Initialize", "db Initialize error!");
                result = -1;
            }
        }
    }
    // Printed after the guard is released and on each call, including those that created nothing
    // or failed to open.
    std::printf("Stowbase::Initialize\n");
    return result;
}

// Destroys the object however many holds are left, unlike ReleaseShared. The result is 1 even if
// there was no object.
int Stowbase::Cleanup()
{
    {
        std::lock_guard<std::mutex> holds(g_holdsLock);
        // Cleared so that the next AcquireShared counts from 1 again; a leftover count would keep
        // the new object alive after its last release.
        g_holds = 0;
    }
    destroyObject();
    return 1;
}

// Adds a hold and makes sure the object exists. A second holder gets the object built with the
// first holder's property, because Initialize ignores the argument by then.
int Stowbase::AcquireShared(const DB_CONNECTION_PROPERTY& property)
{
    // Kept until Initialize returns, so the order is g_holdsLock first and g_svr_dbvisitor2
    // second. ReleaseShared locks in the same order; code that took them the other way round could
    // deadlock.
    std::lock_guard<std::mutex> holds(g_holdsLock);
    // Counted before Initialize runs and not taken back when that returns -1, so a failed acquire
    // still needs its own ReleaseShared.
    ++g_holds;
    return Initialize(property);
}

// Gives up one hold and destroys the object with the last one. It returns 1 in both cases, so the
// result does not tell whether the service is still there.
int Stowbase::ReleaseShared()
{
    std::lock_guard<std::mutex> holds(g_holdsLock);
    // Without holds the object (if any) was made by a plain Initialize, and
    // this cleans up as Cleanup does.
    if (g_holds > 1) {
        --g_holds;
        return 1;
    }
    // Covers a count of 1, the last hold, and a count of 0, where subtracting would leave -1 and
    // upset later counting.
    g_holds = 0;
    destroyObject();
    return 1;
}

// Gives nullptr when no object exists, so callers must check. The pointer does not add a hold: it
// must not be used after Cleanup or the last ReleaseShared has deleted the object.
Stowbase* Stowbase::GetStowbaseObject()
{
    return g_instance_dbvisitor2.load();
}

// Goes to a static function of DataAccess and uses no member, so it does not depend on the
// service's own data access object.
int Stowbase::ReleaseResulitSet(stowaccess::ResultSet* resultSet)
{
    return stowaccess::DataAccess::ReleaseResulitSet(resultSet);
}

// Sets up the data access object, the database name and the table objects, then opens the
// connection. The order matters because the table objects receive the first two as constructor
// arguments.
bool Stowbase::creatStowaccess(DB_CONNECTION_PROPERTY property)
{
    m_pDataAccess = new stowaccess::DataAccess(property.host, static_cast<unsigned int>(property.port), property.user,
                                               property.password);
    // Must be set before createTableObjects, which passes the name to each constructor; otherwise
    // the table objects would be given an empty name.
    m_dbName = property.dbName;
    createTableObjects();
    // The result of this call alone decides the return value. The table objects exist by now even
    // if it fails, so their pointers being non-null says nothing about the connection.
    return m_pDataAccess->Initialize(property.initArg1, property.initArg2, property.initFlag1, property.initFlag2);
}

// Gives each table object the same data access pointer and database name. An object added here
// also needs a delete in the destructor, and its forwarding methods need the null check used by
// the others.
void Stowbase::createTableObjects()
{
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
    m_pViewItemInfoDao = new ViewItemInfoDao(m_pDataAccess, m_dbName);
    m_pViewItemDao = new ViewItemDao(m_pDataAccess, m_dbName);
    m_pViewInfoDao = new ViewInfoDao(m_pDataAccess, m_dbName);
    m_pGroupInfoDao = new GroupInfoDao(m_pDataAccess, m_dbName);
    m_pViewGroupInfoDao = new ViewGroupInfoDao(m_pDataAccess, m_dbName);
    m_pUserInfoDao = new UserInfoDao(m_pDataAccess, m_dbName);
    m_pUserRightsDao = new UserRightsDao(m_pDataAccess, m_dbName);
    m_pUserCamerasDao = new UserCamerasDao(m_pDataAccess, m_dbName);
    m_pCarouselDao = new CarouselDao(m_pDataAccess, m_dbName);
    m_pArchiveInfoDao = new ArchiveInfoDao(m_pDataAccess, m_dbName);
    m_pAlarmInfoDao = new CAlarmInfoDao(m_pDataAccess, m_dbName);
    m_pEMapDao = new CEMapDao(m_pDataAccess, m_dbName);
    m_pNodeInfo = new NodeInfo(m_pDataAccess, m_dbName);
    m_pNodeElementParam = new NodeElementParam(m_pDataAccess, m_dbName);
}

// Deletes the data access object and each object made by createTableObjects. Pointers that are
// still null need no check, since delete ignores them.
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
    delete m_pViewItemInfoDao;
    delete m_pViewItemDao;
    delete m_pViewInfoDao;
    delete m_pGroupInfoDao;
    delete m_pViewGroupInfoDao;
    delete m_pUserInfoDao;
    delete m_pUserRightsDao;
    delete m_pUserCamerasDao;
    delete m_pCarouselDao;
    delete m_pArchiveInfoDao;
    delete m_pAlarmInfoDao;
    delete m_pEMapDao;
    delete m_pNodeInfo;
    delete m_pNodeElementParam;
}

// Returns a copy, so changing the result does not affect the name used for later statements.
std::string Stowbase::getDBName()
{
    return m_dbName;
}

// Runs the statement against m_dbName, so callers do not name the database themselves. The
// parameter is this method's own copy and can be moved on. The result is 64 bits wide, unlike the
// int of Update and Execute; storing it in an int may cut it off.
int64_t Stowbase::Insert(std::string statement)
{
    return m_pDataAccess != nullptr ? m_pDataAccess->Insert(m_dbName, std::move(statement)) : -1;
}

// Takes one statement; the deque overloads hand over several in a single DataAccess call.
int Stowbase::Update(std::string statement)
{
    return m_pDataAccess != nullptr ? m_pDataAccess->Update(m_dbName, std::move(statement)) : -1;
}

// The deque is passed on by non-const reference, so DataAccess is able to change it. Do not count
// on its contents afterwards without checking there.
int Stowbase::Update(std::deque<std::string>& statements)
{
    return m_pDataAccess != nullptr ? m_pDataAccess->Update(m_dbName, statements) : -1;
}

// Without a data access object this returns -1 and leaves the failure record untouched, so the
// caller should set it to a known state before the call.
int Stowbase::Update(std::deque<std::string>& statements, stowaccess::StatementFailure* failure)
{
    return m_pDataAccess != nullptr ? m_pDataAccess->Update(m_dbName, statements, failure) : -1;
}

// Shares its form with Update but reaches DataAccess::Execute, so the two may treat a statement
// differently.
int Stowbase::Execute(std::string statement)
{
    return m_pDataAccess != nullptr ? m_pDataAccess->Execute(m_dbName, std::move(statement)) : -1;
}

// The caller must check for nullptr before reading rows, and hands the result set back through
// ReleaseResulitSet.
stowaccess::ResultSet* Stowbase::Query(std::string statement)
{
    return m_pDataAccess != nullptr ? m_pDataAccess->Query(m_dbName, std::move(statement)) : nullptr;
}

// The array and its count are passed on unchecked; count must not be larger than the number of
// records devices points to. The other array methods below follow the same rule.
int Stowbase::InsertDevice(const T_Device* devices, int count)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->InsertDeviceImp(devices, count) : -1;
}

int Stowbase::UpdateDevice(const T_Device* devices, int count)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->UpdateDeviceImp(devices, count) : -1;
}

// Takes one record by reference, so no count is needed; the array overload goes to a different
// DeviceDao method.
int Stowbase::UpdateDevice(const T_Device& device)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->UpdateDeviceImp(device) : -1;
}

int Stowbase::DeleteDevice(const T_Device* devices, int count)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->DeleteDeviceImp(devices, count) : -1;
}

// Identifies the device by guid alone, for callers that have no filled T_Device record.
int Stowbase::DeleteDevice(const std::string& guid)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->DeleteDeviceImp(guid) : -1;
}

// A null list can mean that there is no DeviceDao, so test the pointer before reading the list.
// Hand it back through ReleaseDevice.
T_DeviceList* Stowbase::QueryDevice(const std::string& guid)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->QueryDeviceImp(guid) : nullptr;
}

// Gives the same list type as QueryDevice but runs a separate DeviceDao query, so a change to one
// does not carry over to the other.
T_DeviceList* Stowbase::QueryVisibleDevice(const std::string& guid)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->QueryVisibleDeviceImp(guid) : nullptr;
}

// Turns the bool of ChangeUser into the 1 and -1 used in this class. The && binds tighter than the
// ?:, so a missing data access object and a refused change both give -1.
int Stowbase::SwitchAccount(const std::string& user, const std::string& password)
{
    return m_pDataAccess != nullptr && m_pDataAccess->ChangeUser(user, password) ? 1 : -1;
}

// Passes nullptr for the password because just the name is wanted. The result is empty if there is
// no data access object, since AccountLogin then fills in nothing.
std::string Stowbase::AccountName()
{
    std::string user;
    AccountLogin(&user, nullptr);
    return user;
}

// Reads the current login from the data access object into the caller's strings. The user pointer
// must not be null, as it is used without a check; password may be null when it is not needed.
void Stowbase::AccountLogin(std::string* user, std::string* password)
{
    // Cleared before the data access check, so that a caller reusing its strings does not take old
    // values for the current login when there is no data access object.
    user->clear();
    if (password != nullptr)
        password->clear();
    if (m_pDataAccess != nullptr)
        m_pDataAccess->Account(user, password);
}

// False also stands for a missing DeviceDao, so it does not prove that the device is absent from
// the table.
bool Stowbase::IsExistDevice(const T_Device& device)
{
    return m_pDeviceDao != nullptr ? m_pDeviceDao->IsExistDeviceImp(device) : false;
}

// The list is released by the table object that deals with its type, so this must run before the
// service is destroyed.
void Stowbase::ReleaseDevice(T_DeviceList* list)
{
    if (m_pDeviceDao != nullptr)
        m_pDeviceDao->ReleaseDevice(list);
}

// Returns -1 without touching the records if there is no ChannelDao; otherwise the result is the
// one ChannelDao gives.
int Stowbase::InsertChannel(const T_Channel* channels, int count)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->InsertChannelImp(channels, count) : -1;
}

int Stowbase::UpdateChannel(const T_Channel* channels, int count)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->UpdateChannelImp(channels, count) : -1;
}

// Updates from a single record; callers with several can use the array overload and make one call.
int Stowbase::UpdateChannel(const T_Channel& channel)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->UpdateChannelImp(channel) : -1;
}

int Stowbase::DeleteChannel(const T_Channel* channels, int count)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->DeleteChannelImp(channels, count) : -1;
}

// Both guids are strings, so the compiler will not notice swapped arguments: the device comes
// first, the channel second.
int Stowbase::DeleteChannel(const std::string& deviceGuid, const std::string& channelGuid)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->DeleteChannelImp(deviceGuid, channelGuid) : -1;
}

// With two guids the lookup goes by device and channel; with a single guid the overload below is
// chosen and reads it as a user.
T_CHANNEL_LIST* Stowbase::QueryChannel(const std::string& deviceGuid, const std::string& channelGuid)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->QueryChannelImp(deviceGuid, channelGuid) : nullptr;
}

// The one argument is a user guid. Passing a device guid compiles just as well but asks a
// different question.
T_CHANNEL_LIST* Stowbase::QueryChannel(std::string userGuid)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->QueryChannelImp(userGuid) : nullptr;
}

// As with IsExistDevice, false may also mean that there is no table object to ask.
bool Stowbase::IsExistChannel(const T_Channel& channel)
{
    return m_pChannelDao != nullptr ? m_pChannelDao->IsExistChannelImp(channel) : false;
}

// Takes the lists of both QueryChannel overloads, which share one type.
void Stowbase::ReleaseChannelList(T_CHANNEL_LIST* list)
{
    if (m_pChannelDao != nullptr)
        m_pChannelDao->ReleaseChannelList(list);
}

int Stowbase::InsertChannelConfig(const T_ChannelConfig* configs, int count)
{
    return m_pChannelConfigDao != nullptr ? m_pChannelConfigDao->InsertChannelConfigImp(configs, count) : -1;
}

// Hands the whole array to ChannelConfigDao in one call, so how a failure part of the way through
// is treated is decided there.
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

// Selects by the channel's guid, so the caller needs no T_ChannelConfig record.
int Stowbase::DeleteChannelConfig(const std::string& channelGuid)
{
    return m_pChannelConfigDao != nullptr ? m_pChannelConfigDao->DeleteChannelConfigImp(channelGuid) : -1;
}

// Gives one record rather than a list, so there is no count to read; nullptr has to be ruled out
// before its fields are used.
T_ChannelConfig* Stowbase::QueryChannelConfig(const std::string& channelGuid)
{
    return m_pChannelConfigDao != nullptr ? m_pChannelConfigDao->QueryChannelConfigImp(channelGuid) : nullptr;
}

// Takes the single record from QueryChannelConfig; passing it to delete instead would bypass the
// ChannelConfigDao method meant for it.
void Stowbase::ReleaseChannelConfig(T_ChannelConfig* config)
{
    if (m_pChannelConfigDao != nullptr)
        m_pChannelConfigDao->ReleaseChannelConfig(config);
}

// Goes to m_pStorageDao; the similarly named m_pStorageMgr has no operations and takes no part in
// storage calls.
int Stowbase::InsertStorage(const T_Storage* storages, int count)
{
    return m_pStorageDao != nullptr ? m_pStorageDao->InsertStorageImp(storages, count) : -1;
}

int Stowbase::UpdateStorage(const T_Storage* storages, int count)
{
    return m_pStorageDao != nullptr ? m_pStorageDao->UpdateStorageImp(storages, count) : -1;
}

// The one-record form, which StorageDao declares as an overload of its own beside the array form.
int Stowbase::UpdateStorage(const T_Storage& storage)
{
    return m_pStorageDao != nullptr ? m_pStorageDao->UpdateStorageImp(storage) : -1;
}

int Stowbase::DeleteStorage(const T_Storage* storages, int count)
{
    return m_pStorageDao != nullptr ? m_pStorageDao->DeleteStorageImp(storages, count) : -1;
}

// Deletes by channel guid, whereas the array overload passes whole T_Storage records and leaves
// the choice of key to StorageDao.
int Stowbase::DeleteStorage(std::string channelGuid)
{
    return m_pStorageDao != nullptr ? m_pStorageDao->DeleteStorageImp(channelGuid) : -1;
}

// The result is a list even though a single channel guid is given, so callers should go through
// its entries and not assume exactly one.
T_StorageList* Stowbase::QueryStorage(std::string channelGuid)
{
    return m_pStorageDao != nullptr ? m_pStorageDao->QueryStorageImp(channelGuid) : nullptr;
}

// Uses the same StorageDao instance that served the query.
void Stowbase::ReleaseStorage(T_StorageList* list)
{
    if (m_pStorageDao != nullptr)
        m_pStorageDao->ReleaseStorage(list);
}

// Archive records are handled one at a time; there is no array form, so storing several takes one
// call for each.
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

// Hand the list back through ReleaseArchiveInfoList, even after reading just one entry from it.
T_ArchiveInfoList* Stowbase::QueryArchiveInfo(std::string guid)
{
    return m_pArchiveInfoDao != nullptr ? m_pArchiveInfoDao->QueryArchiveInfoImp(guid) : nullptr;
}

void Stowbase::ReleaseArchiveInfoList(T_ArchiveInfoList* list)
{
    if (m_pArchiveInfoDao != nullptr)
        m_pArchiveInfoDao->ReleaseArchiveInfoList(list);
}

// Goes through UserMgr, while LoginAccount goes through AccountDao. These are separate login
// paths, so a changed rule in one does not reach the other.
int Stowbase::Login(const std::string& userName, const std::string& password)
{
    return m_pUserMgr != nullptr ? m_pUserMgr->LoginImp(userName, password) : -1;
}

// Stores the user record alone; rights go through InsertUserRights, or together with the user
// through AddUserChecked.
int Stowbase::InsertUser(const T_UserInfo& user)
{
    return m_pUserInfoDao != nullptr ? m_pUserInfoDao->InsertUserInfoImp(user) : -1;
}

int Stowbase::UpdateUser(const T_UserInfo& user)
{
    return m_pUserInfoDao != nullptr ? m_pUserInfoDao->UpdateUserInfoImp(user) : -1;
}

// Separate from UpdateUser down to the UserInfoDao method, so a new user field may have to be
// dealt with in both.
int Stowbase::UpdateUserDetails(const T_UserInfo& user)
{
    return m_pUserInfoDao != nullptr ? m_pUserInfoDao->UpdateUserDetailsImp(user) : -1;
}

// Reaches a different UserInfoDao method from InsertUser although the record type is the same, so
// the compiler cannot tell a caller that the wrong one was picked.
int Stowbase::InsertUserWithHash(const T_UserInfo& user)
{
    return m_pUserInfoDao != nullptr ? m_pUserInfoDao->InsertUserWithHashImp(user) : -1;
}

// Goes to UserInfoDao; DeleteUserChecked takes the same guid but goes through AccountDao.
int Stowbase::DeleteUser(std::string guid)
{
    return m_pUserInfoDao != nullptr ? m_pUserInfoDao->DeleteUserInfoImp(guid) : -1;
}

// Three strings in the order guid, user name, password. A swapped pair still compiles, so check
// the order at each call.
T_UserInfoList* Stowbase::QueryUser(std::string guid, std::string userName, std::string password)
{
    return m_pUserInfoDao != nullptr ? m_pUserInfoDao->QueryUserInfoImp(guid, userName, password) : nullptr;
}

T_UserInfoList* Stowbase::QueryAllUsers()
{
    return m_pUserInfoDao != nullptr ? m_pUserInfoDao->QueryAllUserInfoImp() : nullptr;
}

// Returns the same list type as QueryUser and QueryAllUsers, so ReleaseUser takes it too.
T_UserInfoList* Stowbase::QueryUserRecords(const std::string& guid)
{
    return m_pUserInfoDao != nullptr ? m_pUserInfoDao->QueryUserRecordsImp(guid) : nullptr;
}

// The account calls build an AccountDao for the length of the one expression instead of keeping it
// as a member. That is why they test m_pDataAccess, and why nothing kept inside an AccountDao
// lasts until the next call. A result of -1 means no data access object, which must not be taken
// for a count.
int Stowbase::CountUsers()
{
    return m_pDataAccess != nullptr ? AccountDao(m_pDataAccess, m_dbName).CountUsersImp() : -1;
}

// Hands user and rights to AccountDao in one call, where InsertUser and InsertUserRights would be
// two calls that can succeed or fail separately.
int Stowbase::AddUserChecked(const T_UserInfo& user, const T_UserRights& rights)
{
    return m_pDataAccess != nullptr ? AccountDao(m_pDataAccess, m_dbName).AddUserImp(user, rights) : -1;
}

// Needs the rights as well as the user record, so a caller changing just the user still has to
// supply a filled T_UserRights.
int Stowbase::ChangeUserChecked(const T_UserInfo& user, const T_UserRights& rights)
{
    return m_pDataAccess != nullptr ? AccountDao(m_pDataAccess, m_dbName).ChangeUserImp(user, rights) : -1;
}

int Stowbase::DeleteUserChecked(const std::string& guid)
{
    return m_pDataAccess != nullptr ? AccountDao(m_pDataAccess, m_dbName).DeleteUserImp(guid) : -1;
}

// The result is an int in which -1 may mean a missing data access object, so do not test it as a
// bool: -1 would count as true.
int Stowbase::LoginAccount(const std::string& userName, const std::string& password)
{
    return m_pDataAccess != nullptr ? AccountDao(m_pDataAccess, m_dbName).LoginAccountImp(userName, password) : -1;
}

// Works through a short-lived AccountDao like the other account calls, and so uses the same data
// access object and database name as they do.
int Stowbase::SyncAccounts()
{
    return m_pDataAccess != nullptr ? AccountDao(m_pDataAccess, m_dbName).SyncAccountsImp() : -1;
}

// Forwards to ReleaseUserInfo; the table object names its methods after the record type, not after
// the user methods here.
void Stowbase::ReleaseUser(T_UserInfoList* list)
{
    if (m_pUserInfoDao != nullptr)
        m_pUserInfoDao->ReleaseUserInfo(list);
}

// Rights are kept by their own table object, so adding a user with InsertUser does not pass
// through here.
int Stowbase::InsertUserRights(const T_UserRights& rights)
{
    return m_pUserRightsDao != nullptr ? m_pUserRightsDao->InsertUserRightsImp(rights) : -1;
}

int Stowbase::UpdateUserRights(const T_UserRights& rights)
{
    return m_pUserRightsDao != nullptr ? m_pUserRightsDao->UpdateUserRightsImp(rights) : -1;
}

// The argument is the guid of the user the rights belong to, as in QueryUserRights.
int Stowbase::DeleteUserRights(std::string userGuid)
{
    return m_pUserRightsDao != nullptr ? m_pUserRightsDao->DeleteUserRightsImp(userGuid) : -1;
}

// Gives one T_UserRights, not a list. It goes back through ReleaseUserRights, while the result of
// QueryAllUserRights needs ReleaseUserRightsList.
T_UserRights* Stowbase::QueryUserRights(std::string userGuid)
{
    return m_pUserRightsDao != nullptr ? m_pUserRightsDao->QueryUserRightsImp(userGuid) : nullptr;
}

void Stowbase::ReleaseUserRights(T_UserRights* rights)
{
    if (m_pUserRightsDao != nullptr)
        m_pUserRightsDao->ReleaseUserRights(rights);
}

T_UserRightsList* Stowbase::QueryAllUserRights()
{
    return m_pUserRightsDao != nullptr ? m_pUserRightsDao->QueryAllUserRightsImp() : nullptr;
}

// Counterpart of QueryAllUserRights. The two release methods take different pointer types, so
// mixing them up fails to compile.
void Stowbase::ReleaseUserRightsList(T_UserRightsList* list)
{
    if (m_pUserRightsDao != nullptr)
        m_pUserRightsDao->ReleaseUserRightsList(list);
}

// Takes an array even for one record; pass the record's address and a count of 1.
int Stowbase::InsertUserCameras(const T_UserCameras* records, int count)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->InsertUserCamerasImp(records, count) : -1;
}

int Stowbase::UpdateUserCameras(const T_UserCameras* records, int count)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->UpdateUserCamerasImp(records, count) : -1;
}

// For one record this avoids the address and count that InsertUserCameras asks for.
int Stowbase::UpdateUserCameras(const T_UserCameras& record)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->UpdateUserCamerasImp(record) : -1;
}

int Stowbase::DeleteUserCameras(const T_UserCameras* records, int count)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->DeleteUserCamerasImp(records, count) : -1;
}

// The order is record guid, user guid, camera guid. All are strings, so a mix-up compiles and
// would select by the wrong value.
int Stowbase::DeleteUserCameras(std::string guid, std::string userGuid, std::string cameraGuid)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->DeleteUserCamerasImp(guid, userGuid, cameraGuid) : -1;
}

// Here the array is input that describes what to look for; the found records come back in a
// separate list.
T_UserCamerasList* Stowbase::QueryUserCameras(const T_UserCameras* records, int count)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->QueryUserCamerasImp(records, count) : nullptr;
}

T_UserCamerasList* Stowbase::QueryUserCameras(std::string guid, std::string userGuid, std::string cameraGuid)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->QueryUserCamerasImp(guid, userGuid, cameraGuid) : nullptr;
}

// Serves both QueryUserCameras overloads; QueryUserCameraPlaces has its own list type and its own
// release method.
void Stowbase::ReleaseUserCameras(T_UserCamerasList* list)
{
    if (m_pUserCamerasDao != nullptr)
        m_pUserCamerasDao->ReleaseUserCameras(list);
}

// Asks UserCamerasDao, not ChannelDao or DeviceDao, so its result is shaped entirely by the user
// camera table object.
T_UserCameraPlaceList* Stowbase::QueryUserCameraPlaces(const std::string& userGuid)
{
    return m_pUserCamerasDao != nullptr ? m_pUserCamerasDao->QueryUserCameraPlacesImp(userGuid) : nullptr;
}

void Stowbase::ReleaseUserCameraPlaces(T_UserCameraPlaceList* list)
{
    if (m_pUserCamerasDao != nullptr)
        m_pUserCamerasDao->ReleaseUserCameraPlaces(list);
}

int Stowbase::InsertCameraSchedule(const T_CameraSchedule& schedule)
{
    return m_pCameraScheduleDao != nullptr ? m_pCameraScheduleDao->InsertCameraScheduleImp(schedule) : -1;
}

int Stowbase::UpdateCameraSchedule(const T_CameraSchedule& schedule)
{
    return m_pCameraScheduleDao != nullptr ? m_pCameraScheduleDao->UpdateCameraScheduleImp(schedule) : -1;
}

// Keyed by the camera's guid, unlike the online, speedup and record schedules below, which are
// deleted by a guid argument of no stated owner.
int Stowbase::DeleteCameraSchedule(const std::string& cameraGuid)
{
    return m_pCameraScheduleDao != nullptr ? m_pCameraScheduleDao->DeleteCameraScheduleImp(cameraGuid) : -1;
}

T_CameraScheduleList* Stowbase::QueryCameraSchedule(const std::string& cameraGuid)
{
    return m_pCameraScheduleDao != nullptr ? m_pCameraScheduleDao->QueryCameraScheduleImp(cameraGuid) : nullptr;
}

// Takes T_CameraScheduleList, a type apart from the T_SchedulesList shared by the three schedule
// groups that follow.
void Stowbase::ReleaseCameraSchedule(T_CameraScheduleList* list)
{
    if (m_pCameraScheduleDao != nullptr)
        m_pCameraScheduleDao->ReleaseCameraSchedule(list);
}

// Online, speedup and record schedules share the T_Schedules type but have separate table objects.
// The method name alone decides which one is used, and the compiler cannot spot a wrong choice.
int Stowbase::InsertOnlineSchedules(const T_Schedules& schedule)
{
    return m_pOnlineSchedulesDao != nullptr ? m_pOnlineSchedulesDao->InsertOnlineSchedulesImp(schedule) : -1;
}

int Stowbase::UpdateOnlineSchedules(const T_Schedules& schedule)
{
    return m_pOnlineSchedulesDao != nullptr ? m_pOnlineSchedulesDao->UpdateOnlineSchedulesImp(schedule) : -1;
}

// The guid is looked up by OnlineSchedulesDao alone; a speedup or record schedule has to be
// deleted through its own method.
int Stowbase::DeleteOnlineSchedules(const std::string& guid)
{
    return m_pOnlineSchedulesDao != nullptr ? m_pOnlineSchedulesDao->DeleteOnlineSchedulesImp(guid) : -1;
}

T_SchedulesList* Stowbase::QueryOnlineSchedules(const std::string& guid)
{
    return m_pOnlineSchedulesDao != nullptr ? m_pOnlineSchedulesDao->QueryOnlineSchedulesImp(guid) : nullptr;
}

// The other two schedule groups use the same list type, so take care to pass lists that came from
// QueryOnlineSchedules.
void Stowbase::ReleaseOnlineSchedules(T_SchedulesList* list)
{
    if (m_pOnlineSchedulesDao != nullptr)
        m_pOnlineSchedulesDao->ReleaseOnlineSchedules(list);
}

// Same record type as InsertOnlineSchedules, but sent to SpeedupSchedulesDao.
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

// Remember which query produced the list: its type is also that of the online and record results,
// and each group has its own release method.
T_SchedulesList* Stowbase::QuerySpeedupSchedules(const std::string& guid)
{
    return m_pSpeedupSchedulesDao != nullptr ? m_pSpeedupSchedulesDao->QuerySpeedupSchedulesImp(guid) : nullptr;
}

void Stowbase::ReleaseSpeedupSchedules(T_SchedulesList* list)
{
    if (m_pSpeedupSchedulesDao != nullptr)
        m_pSpeedupSchedulesDao->ReleaseSpeedupSchedules(list);
}

// Sent to RecordSchedulesDao; a schedule meant for several groups needs one insert call for each
// group.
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

// For lists from QueryRecordSchedules, even though the parameter type would accept those of the
// other two groups.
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

// Two strings, with the alarm guid first and the channel guid second; swapping them is not caught
// by the compiler.
int Stowbase::DeleteAlarmInfo(const std::string& guid, std::string channelGuid)
{
    return m_pAlarmInfoDao != nullptr ? m_pAlarmInfoDao->DeleteAlarmInfoImp(guid, channelGuid) : -1;
}

// Looks up by guids; the overload below takes a search parameter record and also reports a total.
T_AlarmInfoList* Stowbase::QueryAlarmInfo(const std::string& guid, std::string channelGuid)
{
    return m_pAlarmInfoDao != nullptr ? m_pAlarmInfoDao->QueryAlarmInfoImp(guid, channelGuid) : nullptr;
}

// The total is written by the table object through the reference. If there is none, nullptr is
// returned and total keeps its old value, so set it before the call.
T_AlarmInfoList* Stowbase::QueryAlarmInfo(const T_SearchAlarmParam* param, int& total)
{
    return m_pAlarmInfoDao != nullptr ? m_pAlarmInfoDao->QueryAlarmInfoImp(param, total) : nullptr;
}

// Releases the lists of both QueryAlarmInfo overloads. The table object's method is called
// ReleaseAlarmInfo, without the List ending.
void Stowbase::ReleaseAlarmInfoList(T_AlarmInfoList* list)
{
    if (m_pAlarmInfoDao != nullptr)
        m_pAlarmInfoDao->ReleaseAlarmInfo(list);
}

// The table object's methods leave out Info: this one reaches InsertServerImp, and the update,
// delete and query methods follow the same pattern.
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

// Named after the record here but after the list in ServerInfoDao, where it is ReleaseServerList.
void Stowbase::ReleaseServerInfo(T_ServerInfoList* list)
{
    if (m_pServerInfoDao != nullptr)
        m_pServerInfoDao->ReleaseServerList(list);
}

int Stowbase::InsertViewItemInfo(const T_ViewItemInfo& record)
{
    return m_pViewItemInfoDao != nullptr ? m_pViewItemInfoDao->InsertViewItemInfoImp(record) : -1;
}

// Passes several records in one call; a single record can use the reference overload above.
int Stowbase::InsertViewItemInfo(const T_ViewItemInfo* records, int count)
{
    return m_pViewItemInfoDao != nullptr ? m_pViewItemInfoDao->InsertViewItemInfoImp(records, count) : -1;
}

int Stowbase::UpdateViewItemInfo(const T_ViewItemInfo& record)
{
    return m_pViewItemInfoDao != nullptr ? m_pViewItemInfoDao->UpdateViewItemInfoImp(record) : -1;
}

// The key is the guid of the view item, so the caller needs no content record to delete by.
int Stowbase::DeleteViewItemInfo(const std::string& viewItemGuid)
{
    return m_pViewItemInfoDao != nullptr ? m_pViewItemInfoDao->DeleteViewItemInfoImp(viewItemGuid) : -1;
}

int Stowbase::DeleteViewItemInfo(const T_ViewItemInfo* records, int count)
{
    return m_pViewItemInfoDao != nullptr ? m_pViewItemInfoDao->DeleteViewItemInfoImp(records, count) : -1;
}

// Gives one record for one view item; the array overload returns a list instead. The two results
// need different release methods.
T_ViewItemInfo* Stowbase::QueryViewItemInfo(const std::string& viewItemGuid)
{
    return m_pViewItemInfoDao != nullptr ? m_pViewItemInfoDao->QueryViewItemInfoImp(viewItemGuid) : nullptr;
}

// The input is an array of T_ViewItem, yet the query goes to ViewItemInfoDao, which looks up the
// contents belonging to those cells.
T_ViewItemInfoList* Stowbase::QueryViewItemInfo(const T_ViewItem* cells, int count)
{
    return m_pViewItemInfoDao != nullptr ? m_pViewItemInfoDao->QueryViewItemInfoImp(cells, count) : nullptr;
}

// For the single record from the guid query. Lists from the array query go to
// ReleaseViewItemInfoList.
void Stowbase::ReleaseViewItemInfo(T_ViewItemInfo* record)
{
    if (m_pViewItemInfoDao != nullptr)
        m_pViewItemInfoDao->ReleaseViewItemInfo(record);
}

void Stowbase::ReleaseViewItemInfoList(T_ViewItemInfoList* list)
{
    if (m_pViewItemInfoDao != nullptr)
        m_pViewItemInfoDao->ReleaseViewItemInfoList(list);
}

int Stowbase::InsertViewItem(const T_ViewItem& record)
{
    return m_pViewItemDao != nullptr ? m_pViewItemDao->InsertViewItemImp(record) : -1;
}

// Goes to ViewItemDao; contents of the items are stored separately with InsertViewItemInfo, so a
// filled view takes both calls.
int Stowbase::InsertViewItem(const T_ViewItem* records, int count)
{
    return m_pViewItemDao != nullptr ? m_pViewItemDao->InsertViewItemImp(records, count) : -1;
}

int Stowbase::UpdateViewItem(const T_ViewItem& record)
{
    return m_pViewItemDao != nullptr ? m_pViewItemDao->UpdateViewItemImp(record) : -1;
}

// The guid names the view, not an item. To remove particular items, use the array overload.
int Stowbase::DeleteViewItem(const std::string& viewGuid)
{
    return m_pViewItemDao != nullptr ? m_pViewItemDao->DeleteViewItemImp(viewGuid) : -1;
}

int Stowbase::DeleteViewItem(const T_ViewItem* records, int count)
{
    return m_pViewItemDao != nullptr ? m_pViewItemDao->DeleteViewItemImp(records, count) : -1;
}

// The resulting T_ViewItem records can be given as the cells argument of QueryViewItemInfo to
// fetch their contents.
T_ViewItemList* Stowbase::QueryViewItem(const std::string& viewGuid)
{
    return m_pViewItemDao != nullptr ? m_pViewItemDao->QueryViewItemImp(viewGuid) : nullptr;
}

void Stowbase::ReleaseViewItemList(T_ViewItemList* list)
{
    if (m_pViewItemDao != nullptr)
        m_pViewItemDao->ReleaseViewItemList(list);
}

// Has a name of its own, though it forwards to the same InsertViewInfoImp overload set as
// InsertViewInfo. A call to InsertViewInfo with a single record does not resolve to this method.
int Stowbase::InsertViewInfo1(const T_ViewInfo& record)
{
    return m_pViewInfoDao != nullptr ? m_pViewInfoDao->InsertViewInfoImp(record) : -1;
}

int Stowbase::InsertViewInfo(const T_ViewInfo* records, int count)
{
    return m_pViewInfoDao != nullptr ? m_pViewInfoDao->InsertViewInfoImp(records, count) : -1;
}

int Stowbase::UpdateViewInfo(const T_ViewInfo& record)
{
    return m_pViewInfoDao != nullptr ? m_pViewInfoDao->UpdateViewInfoImp(record) : -1;
}

// The guid is that of the group, so it must not be given a view's own guid.
int Stowbase::DeleteViewInfo(const std::string& groupGuid)
{
    return m_pViewInfoDao != nullptr ? m_pViewInfoDao->DeleteViewInfoImp(groupGuid) : -1;
}

int Stowbase::DeleteViewInfo(const T_ViewInfo* records, int count)
{
    return m_pViewInfoDao != nullptr ? m_pViewInfoDao->DeleteViewInfoImp(records, count) : -1;
}

// Goes one level down from a group to its views; QueryViewItem then takes a view guid.
T_ViewInfoList* Stowbase::QueryViewInfo(const std::string& groupGuid)
{
    return m_pViewInfoDao != nullptr ? m_pViewInfoDao->QueryViewInfoImp(groupGuid) : nullptr;
}

void Stowbase::ReleaseViewInfoList(T_ViewInfoList* list)
{
    if (m_pViewInfoDao != nullptr)
        m_pViewInfoDao->ReleaseViewInfoList(list);
}

int Stowbase::InsertGroupInfo(const T_GroupInfo& record)
{
    return m_pGroupInfoDao != nullptr ? m_pGroupInfoDao->InsertGroupInfoImp(record) : -1;
}

// The array form, handed to GroupInfoDao as a single call.
int Stowbase::InsertGroupInfo(const T_GroupInfo* records, int count)
{
    return m_pGroupInfoDao != nullptr ? m_pGroupInfoDao->InsertGroupInfoImp(records, count) : -1;
}

int Stowbase::UpdateGroupInfo(const T_GroupInfo& record)
{
    return m_pGroupInfoDao != nullptr ? m_pGroupInfoDao->UpdateGroupInfoImp(record) : -1;
}

// Selects by the view group above, not by the group itself. Deleting chosen groups takes the array
// overload.
int Stowbase::DeleteGroupInfo(const std::string& viewGroupGuid)
{
    return m_pGroupInfoDao != nullptr ? m_pGroupInfoDao->DeleteGroupInfoImp(viewGroupGuid) : -1;
}

int Stowbase::DeleteGroupInfo(const T_GroupInfo* records, int count)
{
    return m_pGroupInfoDao != nullptr ? m_pGroupInfoDao->DeleteGroupInfoImp(records, count) : -1;
}

// Middle step on the way down: a view group guid gives groups, and a group guid given to
// QueryViewInfo gives views.
T_GroupInfoList* Stowbase::QueryGroupInfo(const std::string& viewGroupGuid)
{
    return m_pGroupInfoDao != nullptr ? m_pGroupInfoDao->QueryGroupInfoImp(viewGroupGuid) : nullptr;
}

void Stowbase::ReleaseGroupInfoList(T_GroupInfoList* list)
{
    if (m_pGroupInfoDao != nullptr)
        m_pGroupInfoDao->ReleaseGroupInfoList(list);
}

// Top level of the view records; groups refer to it through the view group guid used by
// QueryGroupInfo.
int Stowbase::InsertViewGroupInfo(const T_ViewGroupInfo& record)
{
    return m_pViewGroupInfoDao != nullptr ? m_pViewGroupInfoDao->InsertViewGroupInfoImp(record) : -1;
}

int Stowbase::InsertViewGroupInfo(const T_ViewGroupInfo* records, int count)
{
    return m_pViewGroupInfoDao != nullptr ? m_pViewGroupInfoDao->InsertViewGroupInfoImp(records, count) : -1;
}

int Stowbase::UpdateViewGroupInfo(const T_ViewGroupInfo& record)
{
    return m_pViewGroupInfoDao != nullptr ? m_pViewGroupInfoDao->UpdateViewGroupInfoImp(record) : -1;
}

// Both the record guid and the user guid are passed on as given, empty strings included, so
// ViewGroupInfoDao decides what an empty one means.
int Stowbase::DeleteViewGroupInfo(std::string guid, std::string userGuid)
{
    return m_pViewGroupInfoDao != nullptr ? m_pViewGroupInfoDao->DeleteViewGroupInfoImp(guid, userGuid) : -1;
}

// The includeType1 flag goes to the table object unchanged; no filtering of the list happens here.
T_ViewGroupInfoList* Stowbase::QueryViewGroupInfo(std::string guid, std::string userGuid, bool includeType1)
{
    return m_pViewGroupInfoDao != nullptr ? m_pViewGroupInfoDao->QueryViewGroupInfoImp(guid, userGuid, includeType1) : nullptr;
}

void Stowbase::ReleaseViewGroupInfoList(T_ViewGroupInfoList* list)
{
    if (m_pViewGroupInfoDao != nullptr)
        m_pViewGroupInfoDao->ReleaseViewGroupInfoList(list);
}

int Stowbase::InsertCarousel(const T_CarouselInfo& record)
{
    return m_pCarouselDao != nullptr ? m_pCarouselDao->InsertCarouselImp(record) : -1;
}

// Takes several carousel records at once; they are tied to a view item content by the guid that
// DeleteCarousel and QueryCarousel use.
int Stowbase::InsertCarousel(const T_CarouselInfo* records, int count)
{
    return m_pCarouselDao != nullptr ? m_pCarouselDao->InsertCarouselImp(records, count) : -1;
}

int Stowbase::UpdateCarousel(const T_CarouselInfo& record)
{
    return m_pCarouselDao != nullptr ? m_pCarouselDao->UpdateCarouselImp(record) : -1;
}

// Deletes by the content's guid. The array overload takes the carousel records themselves.
int Stowbase::DeleteCarousel(const std::string& itemInfoGuid)
{
    return m_pCarouselDao != nullptr ? m_pCarouselDao->DeleteCarouselImp(itemInfoGuid) : -1;
}

int Stowbase::DeleteCarousel(const T_CarouselInfo* records, int count)
{
    return m_pCarouselDao != nullptr ? m_pCarouselDao->DeleteCarouselImp(records, count) : -1;
}

T_CarouselInfoList* Stowbase::QueryCarousel(std::string itemInfoGuid)
{
    return m_pCarouselDao != nullptr ? m_pCarouselDao->QueryCarouselImp(itemInfoGuid) : nullptr;
}

// Looks up for several contents in one call, so a caller holding an array of T_ViewItemInfo need
// not query one by one.
T_CarouselInfoList* Stowbase::QueryCarousel(const T_ViewItemInfo* contents, int count)
{
    return m_pCarouselDao != nullptr ? m_pCarouselDao->QueryCarouselImp(contents, count) : nullptr;
}

// Both QueryCarousel overloads return this list type, so one release method is enough.
void Stowbase::ReleaseCarouselList(T_CarouselInfoList* list)
{
    if (m_pCarouselDao != nullptr)
        m_pCarouselDao->ReleaseCarouselList(list);
}

// Maps and map items share one table object, m_pEMapDao; the longer ItemInfo method names are what
// separates the two kinds.
int Stowbase::InsertEMapInfo(const T_EMapInfo* records, int count)
{
    return m_pEMapDao != nullptr ? m_pEMapDao->InsertEMapInfoImp(records, count) : -1;
}

int Stowbase::UpdateEMapInfo(const T_EMapInfo* records, int count)
{
    return m_pEMapDao != nullptr ? m_pEMapDao->UpdateEMapInfoImp(records, count) : -1;
}

// Concerns the map records. Items have their own delete methods, one of which takes the same array
// of maps.
int Stowbase::DeleteEMapInfo(const T_EMapInfo* records, int count)
{
    return m_pEMapDao != nullptr ? m_pEMapDao->DeleteEMapInfoImp(records, count) : -1;
}

// The records serve as search input, and flag is handed on without being looked at here.
T_EMapInfoList* Stowbase::QueryEMapInfo(const T_EMapInfo* records, int count, bool flag)
{
    return m_pEMapDao != nullptr ? m_pEMapDao->QueryEMapInfoImp(records, count, flag) : nullptr;
}

// Forwards to ReleaseEMapInfo, while the item version forwards to a method ending in ListImp; the
// names in CEMapDao are not uniform.
void Stowbase::ReleaseEMapInfoList(T_EMapInfoList* list)
{
    if (m_pEMapDao != nullptr)
        m_pEMapDao->ReleaseEMapInfo(list);
}

int Stowbase::InsertEMapItemInfo(const T_EMapItemInfo* records, int count)
{
    return m_pEMapDao != nullptr ? m_pEMapDao->InsertEMapItemInfoImp(records, count) : -1;
}

int Stowbase::UpdateEMapItemInfo(const T_EMapItemInfo* records, int count)
{
    return m_pEMapDao != nullptr ? m_pEMapDao->UpdateEMapItemInfoImp(records, count) : -1;
}

// Picked by the array type: T_EMapInfo means items are selected through their maps, T_EMapItemInfo
// in the next overload means the items themselves. A bare nullptr would be ambiguous between the
// two.
int Stowbase::DeleteEMapItemInfo(const T_EMapInfo* maps, int count)
{
    return m_pEMapDao != nullptr ? m_pEMapDao->DeleteEMapItemInfoImp(maps, count) : -1;
}

int Stowbase::DeleteEMapItemInfo(const T_EMapItemInfo* records, int count)
{
    return m_pEMapDao != nullptr ? m_pEMapDao->DeleteEMapItemInfoImp(records, count) : -1;
}

// Items are looked up through maps, so the input and the result have different record types.
T_EMapItemInfoList* Stowbase::QueryEMapItemInfo(const T_EMapInfo* maps, int count)
{
    return m_pEMapDao != nullptr ? m_pEMapDao->QueryEMapItemInfoImp(maps, count) : nullptr;
}

void Stowbase::ReleaseEMapItemInfoList(T_EMapItemInfoList* list)
{
    if (m_pEMapDao != nullptr)
        m_pEMapDao->ReleaseEMapItemInfoListImp(list);
}

// Node records go to m_pNodeInfo and their elements to m_pNodeElementParam; inserting a node with
// elements takes a call to each.
int Stowbase::InsertNodeInfo(const T_NodeParam* records, int count)
{
    return m_pNodeInfo != nullptr ? m_pNodeInfo->InsertNodeInfoImp(records, count) : -1;
}

int Stowbase::UpdateNodeInfo(const T_NodeParam* records, int count)
{
    return m_pNodeInfo != nullptr ? m_pNodeInfo->UpdateNodeInfoImp(records, count) : -1;
}

int Stowbase::DeleteNodeInfo(const T_NodeParam* records, int count)
{
    return m_pNodeInfo != nullptr ? m_pNodeInfo->DeleteNodeInfoImp(records, count) : -1;
}

// The records passed in are search input and stay const; matches come back in a new
// T_NodeParamList for ReleaseNodeInfo.
T_NodeParamList* Stowbase::QueryNodeInfo(const T_NodeParam* records, int count)
{
    return m_pNodeInfo != nullptr ? m_pNodeInfo->QueryNodeInfoImp(records, count) : nullptr;
}

void Stowbase::ReleaseNodeInfo(T_NodeParamList* list)
{
    if (m_pNodeInfo != nullptr)
        m_pNodeInfo->ReleaseNodeInfo(list);
}

// Here the class named NodeElementParam is the table object, and T_NodeElementParam is the record
// it stores.
int Stowbase::InsertNodeElement(const T_NodeElementParam* records, int count)
{
    return m_pNodeElementParam != nullptr ? m_pNodeElementParam->InsertNodeElementImp(records, count) : -1;
}

int Stowbase::UpdateNodeElement(const T_NodeElementParam* records, int count)
{
    return m_pNodeElementParam != nullptr ? m_pNodeElementParam->UpdateNodeElementImp(records, count) : -1;
}

// Selects elements through an array of nodes. The element overload below has the same name and
// count, so the pointer type alone decides which one runs.
int Stowbase::DeleteNodeElement(const T_NodeParam* nodes, int count)
{
    return m_pNodeElementParam != nullptr ? m_pNodeElementParam->DeleteNodeElementImp(nodes, count) : -1;
}

int Stowbase::DeleteNodeElement(const T_NodeElementParam* records, int count)
{
    return m_pNodeElementParam != nullptr ? m_pNodeElementParam->DeleteNodeElementImp(records, count) : -1;
}

// Finds elements starting from nodes; the overload below starts from element records. Both return
// the same list type.
T_NodeElementList* Stowbase::QueryNodeElement(const T_NodeParam* nodes, int count)
{
    return m_pNodeElementParam != nullptr ? m_pNodeElementParam->QueryNodeElementImp(nodes, count) : nullptr;
}

T_NodeElementList* Stowbase::QueryNodeElement(const T_NodeElementParam* records, int count)
{
    return m_pNodeElementParam != nullptr ? m_pNodeElementParam->QueryNodeElementImp(records, count) : nullptr;
}

// Serves both QueryNodeElement overloads, and must be called while the service object still
// exists.
void Stowbase::ReleaseNodeElementList(T_NodeElementList* list)
{
    if (m_pNodeElementParam != nullptr)
        m_pNodeElementParam->ReleaseNodeElementList(list);
}

}  // namespace stowbase
