// The management request handlers: check the caller, turn the request into
// records, and start a pending request whose callback answers.
#include "CoreSome.h"
#include "OneToSomeMng.h"
#include "TokenMng.h"
#include "UserList.h"

#include <Logsmith/Logsmith.h>
#include <TarvelProtocol/TarvelProtocol.h>
#include <qd/QdBase.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>

namespace netservice_tarvel {

namespace {

// The most records one write may carry: as many as fit in the largest
// packet, so a counter never sizes an allocation beyond what can arrive.
constexpr int64_t kMaxPacketBytes = 4 * 1024 * 1024;

// Packs a handle into the void* that the SDK-style callbacks carry as user data. Going through
// intptr_t keeps the sign, so a handle of -5 comes back as -5 when the callback casts it to int
// again. A number travels instead of a CoreSome pointer, so a late callback meets a missing table
// entry and not a freed object.
void* HandleValue(int handle)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(handle));
}

// Accepts a null parent and answers null, so lookups can be nested, as in Child(Child(element,
// "Video"), "Channel"), without a test at each level.
const TiXmlElement* Child(const TiXmlElement* parent, const char* name)
{
    return parent == nullptr ? nullptr : parent->FirstChildElement(name);
}

// A counter element of "request": -1 when present but negative or too large
// for its records, 0 when missing.
int ReadCounter(const TiXmlElement* parent, const char* name, size_t recordSize, int* count)
{
    *count = 0;
    // A missing element, or a missing parent, counts as zero records and not as an error. The
    // handlers that use this therefore still start their request, with a count of 0.
    const TiXmlElement* element = Child(parent, name);
    if (element == nullptr)
        return 0;
    int error = 0;
    int value = tarvelprotocol::GetInt(element, &error);
    // The product is taken in 64 bits because a large counter times the record size could overflow
    // an int. With records of 1000 bytes the limit of 4194304 accepts 4194 (4194000 bytes) and
    // rejects 4195 (4195000 bytes). On rejection *count stays 0.
    if (error != 0 || value < 0 || static_cast<int64_t>(value) * static_cast<int64_t>(recordSize) > kMaxPacketBytes)
        return -1;
    *count = value;
    return 0;
}

void CopyGuid(char* field, size_t width, const std::string& text)
{
    qd::writeText(field, width, text);
}

} // namespace

// The shared path of the handlers: it files the object under the client key, ties a new handle to
// that key, and then runs start, which passes the handle on as callback user data. Returns 0 once
// the request is started and -1 when the key is already pending or start fails. The lambdas may
// capture the handler's locals by reference because start is called before this method returns.
template <typename Start>
int OneToSomeMng::Register(const char* function, const ClientKey& key, CoreSome* created, Start start)
{
    // Owns the object until the table accepts it, so a duplicate key deletes it on return.
    // AddMsgCore leaves ownership with the caller when it returns -1.
    std::unique_ptr<CoreSome> core(created);
    if (AddMsgCore(key, core.get()) < 0) {
        Jw_Write_Log(600, function, "ClientKey has been in the request, connid:%d,seqnum:%u!", key.ConnectionId(),
                     key.SeqNumber());
        return -1;
    }
    // From here the pending table owns the object, and it is freed through RemoveMsgCore and the
    // recycling queue. Releasing it before AddMsgCore had succeeded would leak it on a duplicate
    // key.
    CoreSome* registered = core.release();
    int handle = FetchHandle();
    // The handle must be in the table before start runs. The answer can arrive on another thread
    // before start returns, and a callback that finds no key for its handle has nobody to answer.
    AddHandleKey(handle, key);
    if (start(registered, HandleValue(handle)) < 0) {
        // Undoes both registrations: the object goes to the recycling queue and the handle entry
        // is dropped, so the client can use the same key again.
        RemoveMsgCore(key);
        return -1;
    }
    return 0;
}

// Fetches the record stored for the session of this token. Returns false without a user list or
// when the lookup reports a negative result. In the latter case *login has still been overwritten,
// so callers must not use it after false.
bool OneToSomeMng::LoginRecord(const std::string& token, __tagQdDeviceParam* login)
{
    if (m_userlist == nullptr)
        return false;
    // Starts as a failure, so a lookup that leaves it untouched is not taken for a hit.
    int result = -1;
    *login = m_userlist->GetDeviceParam(token, &result);
    return result >= 0;
}

int OneToSomeMng::DoneGetServerInfo(const ClientKey& key, TiXmlDocument* document)
{
    if (!KnownToken("DoneGetServerInfo", key, document))
        return -1;
    // This query needs no input records, hence the null pointer with a count of 0. The callback
    // receives the handle as user and finds the client through it.
    return Register("DoneGetServerInfo", key, new CoreSome(coremsg_get_server_info), [](CoreSome* core, void* user) {
        return core->CoreGetGetServerParam(dev_req_get_server_info, nullptr, 0, &funQdSdkDeviceParamCallback, user);
    });
}

// The account to look up comes from the login record of the session, not from the request, so the
// document contributes nothing but the token.
int OneToSomeMng::DoneGetUserInfo(const ClientKey& key, TiXmlDocument* document)
{
    std::string token;
    __tagQdDeviceParam login;
    if (!KnownToken("DoneGetUserInfo", key, document, &token) || !LoginRecord(token, &login))
        return -1;
    __tagQdUserInfo user;
    // Clears the fields that the two copies below do not set, so the query does not carry stack
    // contents.
    qd::zeroFill(user);
    std::memcpy(user.userName, login.userName, sizeof(login.userName));
    std::memcpy(user.password, login.password, sizeof(login.password));
    return Register("DoneGetUserInfo", key, new CoreSome(coremsg_get_user_info), [&](CoreSome* core, void* value) {
        return core->CoreGetUserParam(dev_req_get_user_info, &user, 1, &funQdSdkDeviceParamCallback, value);
    });
}

// The session must have a login record, but the record is used just for that test. The user whose
// rights are read is the one named by UserGuid in the request.
int OneToSomeMng::DoneGetChannelRightsInfo(const ClientKey& key, TiXmlDocument* document)
{
    std::string token;
    __tagQdDeviceParam login;
    if (!KnownToken("DoneGetChannelRightsInfo", key, document, &token) || !LoginRecord(token, &login))
        return -1;
    __tagQdUserChannelRights rights;
    qd::zeroFill(rights);
    tarvelprotocol::GetStringValue(tarvelprotocol::GetRequestElement(document), "request", "UserGuid",
                                   rights.userGuid, sizeof(rights.userGuid));
    return Register("DoneGetChannelRightsInfo", key, new CoreSome(coremsg_get_channel_rights_info),
                    [&](CoreSome* core, void* user) {
                        return core->CoreGetChannelRightsInfo(dev_req_get_user_channel_rights, &rights, 1,
                                                              &funQdSdkDeviceParamCallback, user);
                    });
}

// Uses a zeroed view group header as the query: its userGuid field alone is filled, from the
// request. DoneGetViewGroupData uses the same record type but selects by the group's own guid.
int OneToSomeMng::DoneGetViewGroups(const ClientKey& key, TiXmlDocument* document)
{
    if (!KnownToken("DoneGetViewGroups", key, document))
        return -1;
    __tagQdViewGroupInfo header;
    qd::zeroFill(header);
    tarvelprotocol::GetStringValue(tarvelprotocol::GetRequestElement(document), "request", "UserGuid",
                                   header.userGuid, sizeof(header.userGuid));
    return Register("DoneGetViewGroups", key, new CoreSome(coremsg_get_view_group_info),
                    [&](CoreSome* core, void* user) {
                        return core->CoreGetViewGroupInfo(dev_req_get_view_group_info, &header,
                                                          &funQdSdkDeviceParamCallback, user);
                    });
}

int OneToSomeMng::DoneGetViewGroupData(const ClientKey& key, TiXmlDocument* document)
{
    if (!KnownToken("DoneGetViewGroupData", key, document))
        return -1;
    __tagQdViewGroupInfo header;
    qd::zeroFill(header);
    // The guid is read into a wider local buffer first and then written to the record field with
    // that field's own width.
    char guid[128] = {};
    tarvelprotocol::GetStringValue(tarvelprotocol::GetRequestElement(document), "request", "ViewGroupGuid", guid,
                                   sizeof(guid));
    CopyGuid(header.guid, sizeof(header.guid), guid);
    return Register("DoneGetViewGroupData", key, new CoreSome(coremsg_get_view_group_data),
                    [&](CoreSome* core, void* user) {
                        return core->CoreGetViewGroupData(dev_req_get_view_group_data, &header,
                                                          &funQdSdkDeviceParamCallback, user);
                    });
}

// Decodes a whole view group tree, stamps it with the server's time and the session's user, and
// starts the write. The decoded tree belongs to this method, so each path after the decoding has
// to release it exactly once.
int OneToSomeMng::DoneSetViewGroupData(const ClientKey& key, TiXmlDocument* document)
{
    std::string token;
    if (!KnownToken("DoneSetViewGroupData", key, document, &token))
        return -1;
    __tagQdDeviceParam login;
    // A session without a login record does not stop the write. lastModifiedUser then keeps
    // whatever the decoder put there.
    bool hasLogin = LoginRecord(token, &login);
    int error = -1;
    __tagQdViewGroup tree = tarvelprotocol::GetSetViewGroupData(document, &error);
    if (error < 0) {
        // The release is needed on failure too, since the decoder may have built part of the tree
        // before it gave up.
        tarvelprotocol::ReleaseSetViewGroupData(&tree);
        return -1;
    }
    // Overwrites the time decoded from the request, so the stored value follows the server's clock
    // and not the client's.
    tree.info.lastModifiedTime = static_cast<int32_t>(std::time(nullptr));
    if (hasLogin)
        qd::writeText(tree.info.lastModifiedUser, qd::readText(login.userName));
    // Makes each group point to the view group that is being saved, whatever the client sent in
    // that field. The copy takes the width of info.guid, so viewGroupGuid must be at least as
    // wide. The null test covers a count that arrives without an array.
    for (int g = 0; g < tree.data.count && tree.data.groups != nullptr; ++g)
        std::memcpy(tree.data.groups[g].viewGroupGuid, tree.info.guid, sizeof(tree.info.guid));
    int result = Register("DoneSetViewGroupData", key, new CoreSome(coremsg_set_view_group_data),
                          [&](CoreSome* core, void* user) {
                              return core->CoreSetViewGroupData(dev_req_set_view_group_data, &tree,
                                                                &funQdSdkDeviceParamCallback, user);
                          });
    // Must come after Register, because the lambda hands the address of tree to the core object
    // while Register runs.
    tarvelprotocol::ReleaseSetViewGroupData(&tree);
    return result;
}

// Builds one event for each channel and feeds it to funQdSvrEventCallback, the same entry the SDK
// events use, so subscribed connections get it as a notification. DealWithDevice passes 23 for an
// update and 24 for a deletion. A null array or a count of 0 announces nothing.
void OneToSomeMng::AnnounceChannels(int type, const __tagQdChannelParam* channels, int count)
{
    for (int j = 0; j < count && channels != nullptr; ++j) {
        __tagQdMessageParam message;
        qd::zeroFill(message);
        message.messageType = type;
        std::memcpy(message.deviceGuid, channels[j].deviceGuid, sizeof(message.deviceGuid));
        std::memcpy(message.channelGuid, channels[j].guid, sizeof(message.channelGuid));
        // The copies above take raw bytes, so a guid that fills its whole field would arrive
        // without a terminator. The last byte is forced to zero before the text is logged and
        // encoded.
        message.deviceGuid[sizeof(message.deviceGuid) - 1] = '\0';
        message.channelGuid[sizeof(message.channelGuid) - 1] = '\0';
        Jw_Write_Log(600, type == 23 ? "DealWithDevice" : "DoneDeleteDevice",
                     type == 23 ? "dev_req_update_device_info notify channel:%s"
                                : "dev_req_delete_device_info notify channel:%s",
                     message.channelGuid);
        __tagQdEventInfo event;
        qd::zeroFill(event);
        event.type = type;
        // The event points to a local message. That holds because the callback encodes the packet
        // before it returns and keeps no pointer to the event.
        event.data = &message;
        funQdSvrEventCallback(&event, 1, nullptr);
    }
}

// Common body of the device writes. It reads two counted lists, devices and channels, into zeroed
// records, registers the request by the same steps as Register, and starts it. type selects the
// operation for the core object and kind is the message the object is created with, so a caller
// must pass a matching pair.
int OneToSomeMng::DealWithDevice(__enumQdDeviceReqType type, int kind, const ClientKey& key,
                                 TiXmlDocument* document)
{
    // These writes are tied to the connection: it must belong to a logged-in user. The token in
    // the document is not read here.
    if (m_userlist == nullptr || !m_userlist->ExistUserConnid(key.ConnectionId()))
        return -1;
    const TiXmlElement* request = tarvelprotocol::GetRequestElement(document);
    int n = 0;
    int m = 0;
    // Both counters are checked before either vector is sized, so a rejected request allocates no
    // records and registers nothing.
    if (ReadCounter(request, "DeviceCounter", sizeof(__tagQdDeviceParam), &n) < 0
        || ReadCounter(request, "ChannelCounter", sizeof(__tagQdChannelParam), &m) < 0)
        return -1;
    std::vector<__tagQdDeviceParam> devices(static_cast<size_t>(n));
    std::vector<__tagQdChannelParam> channels(static_cast<size_t>(m));
    for (auto& device : devices)
        qd::zeroFill(device);
    for (auto& channel : channels)
        qd::zeroFill(channel);
    const TiXmlElement* element = Child(request, "Devices");
    // Stops at the shorter of counter and element list. With a counter of 3 and two "Devices"
    // elements, slots 0 and 1 are filled, slot 2 stays zeroed, and 3 records are still passed on.
    // With a counter of 1 the second element is ignored.
    for (int i = 0; i < n && element != nullptr; ++i, element = element->NextSiblingElement("Devices")) {
        // An element without a "Device" child leaves its slot zeroed but still uses it up, so
        // later records keep the position they have in the document.
        if (const TiXmlElement* device = Child(element, "Device"))
            devices[static_cast<size_t>(i)] = tarvelprotocol::GetDeviceParamDecode(device);
    }
    element = Child(request, "Channels");
    for (int j = 0; j < m && element != nullptr; ++j, element = element->NextSiblingElement("Channels")) {
        __tagQdChannelParam& channel = channels[static_cast<size_t>(j)];
        if (const TiXmlElement* decoded = Child(Child(element, "Video"), "Channel"))
            channel = tarvelprotocol::GetChannelParamDecode(decoded);
        // Has to follow the decoding, which replaces the whole record and would wipe a guid
        // written earlier. When the element is missing, the guid from the decoded channel stays.
        if (const TiXmlElement* deviceGuid = Child(element, "DeviceGuid"))
            qd::writeText(channel.deviceGuid, tarvelprotocol::GetString(deviceGuid));
    }
    // Name under which the log lines appear. Additions and updates share one, deletions have their
    // own.
    const char* function = kind == coremsg_delete_device_info ? "DoneDeleteDevice" : "DealWithDevice";
    auto core = std::make_unique<CoreSome>(static_cast<__enumCoreMsg>(kind));
    if (AddMsgCore(key, core.get()) < 0) {
        Jw_Write_Log(600, function, "ClientKey has been in the request, connid:%d,seqnum:%u!", key.ConnectionId(),
                     key.SeqNumber());
        return -1;
    }
    CoreSome* registered = core.release();
    int handle = FetchHandle();
    // As in Register, the handle is filed before the request starts, so that an early answer can
    // find its client.
    AddHandleKey(handle, key);
    int result = registered->CoreDeviceParam(type, devices.data(), n, channels.data(), m,
                                             &funQdSdkDeviceParamCallback, HandleValue(handle));
    // A request that did not start must not stay pending, or its key would be refused as a
    // duplicate until the connection closes.
    if (result < 0)
        RemoveMsgCore(key);
    if (kind == coremsg_update_device_info)
        AnnounceChannels(23, channels.data(), m);
    else if (kind == coremsg_delete_device_info)
        AnnounceChannels(24, channels.data(), m);
    if (kind != coremsg_delete_device_info)
        Jw_Write_Log(600, function, "OneToSomeMng::DealWithDevice 9999");
    return result < 0 ? -1 : 0;
}

// Additions, updates and deletions share DealWithDevice and differ just in the pair of request
// type and message kind. A new operation needs both values, and kind also steers the log name and
// the announcement there.
int OneToSomeMng::DoneAddDevice(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithDevice(dev_req_add_device_info, coremsg_add_device_info, key, document);
}

int OneToSomeMng::DoneUpdateDevice(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithDevice(dev_req_update_device_info, coremsg_update_device_info, key, document);
}

int OneToSomeMng::DoneDeleteDevice(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithDevice(dev_req_delete_device_info, coremsg_delete_device_info, key, document);
}

// Common body of the two device list queries. The session's login record goes out as the single
// device record, which tells the core object whose list is wanted, and the channel list is empty.
int OneToSomeMng::DealWithDeviceList(__enumQdDeviceReqType type, int kind, const ClientKey& key,
                                     TiXmlDocument* document)
{
    // Chosen before the token check, because KnownToken logs a refusal under this name too.
    const char* function = kind == coremsg_get_all_device_info ? "DoneGetAllDevice" : "DoneGetUserDevice";
    std::string token;
    __tagQdDeviceParam login;
    if (!KnownToken(function, key, document, &token) || !LoginRecord(token, &login))
        return -1;
    return Register(function, key, new CoreSome(static_cast<__enumCoreMsg>(kind)), [&](CoreSome* core, void* user) {
        return core->CoreDeviceParam(type, &login, 1, nullptr, 0, &funQdSdkDeviceParamCallback, user);
    });
}

int OneToSomeMng::DoneGetAllDevice(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithDeviceList(dev_req_get_all_device_info, coremsg_get_all_device_info, key, document);
}

int OneToSomeMng::DoneGetUserDevice(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithDeviceList(dev_req_get_user_device_info, coremsg_get_user_device_info, key, document);
}

// Common body of the storage writes: checks the connection, reads the counted "Channels" elements
// below "Storage" into zeroed records, and starts the request. The records live in a local vector,
// which stays alive until Register has returned.
int OneToSomeMng::DealWithStorage(__enumQdDeviceReqType type, int kind, const ClientKey& key,
                                  TiXmlDocument* document)
{
    Jw_Write_Log(600, "DealWithStorage", "UpdateStorage 3.0");
    if (m_userlist == nullptr || !m_userlist->ExistUserConnid(key.ConnectionId()))
        return -1;
    // A request without "Storage" gives null here. ReadCounter then yields 0 and the loop below
    // has no element, so the write goes out with no records instead of being refused.
    const TiXmlElement* storage = Child(tarvelprotocol::GetRequestElement(document), "Storage");
    int n = 0;
    if (ReadCounter(storage, "ChannelCounter", sizeof(__tagQdStorageInfo), &n) < 0)
        return -1;
    std::vector<__tagQdStorageInfo> records(static_cast<size_t>(n));
    for (auto& record : records)
        qd::zeroFill(record);
    const TiXmlElement* element = Child(storage, "Channels");
    // Each "Channels" element is decoded directly, without a nested child as in the device lists.
    // Elements beyond the counter are ignored, and slots without an element stay zeroed.
    for (int i = 0; i < n && element != nullptr; ++i, element = element->NextSiblingElement("Channels"))
        records[static_cast<size_t>(i)] = tarvelprotocol::GetStorageParamDecode(element);
    return Register("DealWithStorage", key, new CoreSome(static_cast<__enumCoreMsg>(kind)),
                    [&](CoreSome* core, void* user) {
                        // Runs inside Register, after key and handle are filed. If 3.0 appears in
                        // the log without 3.1, the request was turned away before it started.
                        Jw_Write_Log(600, "DealWithStorage", "UpdateStorage 3.1");
                        return core->CoreStorage(type, records.data(), n, &funQdSdkDeviceParamCallback, user);
                    });
}

int OneToSomeMng::DoneAddStorage(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithStorage(dev_req_add_storage_info, coremsg_add_storage_info, key, document);
}

int OneToSomeMng::DoneUpdateStorage(const ClientKey& key, TiXmlDocument* document)
{
    Jw_Write_Log(600, "DoneUpdateStorage", "UpdateStorage 2");
    return DealWithStorage(dev_req_update_storage_info, coremsg_update_storage_info, key, document);
}

int OneToSomeMng::DoneDeleteStorage(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithStorage(dev_req_delete_storage_info, coremsg_delete_storage_info, key, document);
}

// Schedule writes: read like the storage writes (under "Schedule") and
// answered like the other configuration writes.
int OneToSomeMng::DealWithSchedule(__enumQdDeviceReqType type, int kind, const ClientKey& key,
                                   TiXmlDocument* document)
{
    if (m_userlist == nullptr || !m_userlist->ExistUserConnid(key.ConnectionId()))
        return -1;
    // The counter is read below this element, not below "request". Without it the count is 0 and
    // an empty write is started.
    const TiXmlElement* schedule = Child(tarvelprotocol::GetRequestElement(document), "Schedule");
    int n = 0;
    if (ReadCounter(schedule, "ChannelCounter", sizeof(__tagQdChannelScheduleInfo), &n) < 0)
        return -1;
    std::vector<__tagQdChannelScheduleInfo> records(static_cast<size_t>(n));
    for (auto& record : records)
        qd::zeroFill(record);
    const TiXmlElement* element = Child(schedule, "Channels");
    // i counts slots while element walks the siblings of the same name, so the loop ends at
    // whichever runs out first and cannot index past the vector.
    for (int i = 0; i < n && element != nullptr; ++i, element = element->NextSiblingElement("Channels"))
        records[static_cast<size_t>(i)] = tarvelprotocol::GetScheduleParamDecode(element);
    return Register("DealWithSchedule", key, new CoreSome(static_cast<__enumCoreMsg>(kind)),
                    [&](CoreSome* core, void* user) {
                        return core->CoreSchedule(type, records.data(), n, &funQdSdkDeviceParamCallback, user);
                    });
}

int OneToSomeMng::DoneAddSchedule(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithSchedule(dev_req_add_channel_schedule, coremsg_add_channelSchedule_info, key, document);
}

int OneToSomeMng::DoneUpdateSchedule(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithSchedule(dev_req_update_channel_schedule, coremsg_update_channelSchedule_info, key, document);
}

int OneToSomeMng::DoneDeleteSchedule(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithSchedule(dev_req_delete_channel_schedule, coremsg_delete_channelSchedule_info, key, document);
}

// Common body of the archive writes. Unlike storage and schedule, the counter and the "Archives"
// elements sit directly below the request element, and each record is wrapped in an "Archive"
// child.
int OneToSomeMng::DealWithArchive(__enumQdDeviceReqType type, int kind, const ClientKey& key,
                                  TiXmlDocument* document)
{
    if (m_userlist == nullptr || !m_userlist->ExistUserConnid(key.ConnectionId()))
        return -1;
    const TiXmlElement* request = tarvelprotocol::GetRequestElement(document);
    int n = 0;
    if (ReadCounter(request, "ArchiveCounter", sizeof(__tagQdArchiveinfo), &n) < 0)
        return -1;
    std::vector<__tagQdArchiveinfo> records(static_cast<size_t>(n));
    for (auto& record : records)
        qd::zeroFill(record);
    const TiXmlElement* element = Child(request, "Archives");
    for (int i = 0; i < n && element != nullptr; ++i, element = element->NextSiblingElement("Archives")) {
        // A wrapper without its "Archive" child is skipped, yet its slot is kept as a zeroed
        // record and counted in n.
        if (const TiXmlElement* archive = Child(element, "Archive"))
            records[static_cast<size_t>(i)] = tarvelprotocol::GetArchiveParamDecode(archive);
    }
    return Register("DealWithArchive", key, new CoreSome(static_cast<__enumCoreMsg>(kind)),
                    [&](CoreSome* core, void* user) {
                        return core->CoreArchiveParam(type, records.data(), n, &funQdSdkDeviceParamCallback, user);
                    });
}

int OneToSomeMng::DoneAddArchive(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithArchive(dev_req_add_archive_info, coremsg_add_archive_info, key, document);
}

int OneToSomeMng::DoneUpdateArchive(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithArchive(dev_req_update_archive_info, coremsg_update_archive_info, key, document);
}

int OneToSomeMng::DoneDeleteArchive(const ClientKey& key, TiXmlDocument* document)
{
    return DealWithArchive(dev_req_delete_archive_info, coremsg_delete_archive_info, key, document);
}

// Starts a search for recordings on one channel. Its results come through
// funQdSvrRecordSearchCallback and not through the device callback that the configuration requests
// use.
int OneToSomeMng::DoneSearchRecord(const ClientKey& key, TiXmlDocument* document)
{
    if (!KnownToken("DoneSearchRecord", key, document))
        return -1;
    const TiXmlElement* request = tarvelprotocol::GetRequestElement(document);
    char channel[48] = {};
    tarvelprotocol::GetStringValue(request, "request", "ChannelGuid", channel, sizeof(channel));
    // Preset to a failure, so the search goes ahead only if the decoder sets it to 0.
    int error = -1;
    __tagQdSearchRecordParam search = tarvelprotocol::GetSearchRecordDecode(Child(request, "SearchParam"), &error);
    // Without a readable search there is nothing to look for.
    if (error != 0)
        return -1;
    return Register("DoneSearchRecord", key, new CoreSome(coremsg_search_record), [&](CoreSome* core, void* user) {
        return core->CoreSearchRecord(channel, &search, &funQdSvrRecordSearchCallback, user);
    });
}

// Attaches a playback control to the request. control and media come from the caller and are
// handed on with the channel and the session's token. This method neither creates nor frees them.
int OneToSomeMng::DonePlayBackControl(const ClientKey& key, TiXmlDocument* document, __tagQdPlayBackCtrl* control,
                                      OneToOneMng* media)
{
    std::string token;
    if (!KnownToken("DonePlayBackControl", key, document, &token))
        return -1;
    std::string channel = tarvelprotocol::GetRealPlayStartReqChannelGuidDecode(document);
    // Tested before Register, so a request without a channel or control never occupies the client
    // key.
    if (channel.empty() || control == nullptr)
        return -1;
    return Register("DonePlayBackControl", key, new CoreSome(coremsg_playback_control_callback),
                    [&](CoreSome* core, void* user) {
                        return core->CoreSetPlayBackControlCallback(control, channel, token, media,
                                                                    &funSvrPlaybackControlCallback, user);
                    });
}

// Files the request by hand instead of through Register, because CoreManualRecord takes no
// callback and no handle. The key is held for the length of that call, so a second request with
// the same key is refused meanwhile.
int OneToSomeMng::DoneManualRecord(const ClientKey& key, TiXmlDocument* document)
{
    if (!KnownToken("DoneManualRecord", key, document))
        return -1;
    std::string channel = tarvelprotocol::GetRealPlayStartReqChannelGuidDecode(document);
    if (channel.empty())
        return -1;
    auto core = std::make_unique<CoreSome>(coremsg_manual_record);
    if (AddMsgCore(key, core.get()) < 0) {
        Jw_Write_Log(600, "DoneManualRecord", "ClientKey has been in the request, connid:%d,seqnum:%u!",
                     key.ConnectionId(), key.SeqNumber());
        return -1;
    }
    CoreSome* registered = core.release();
    AddHandleKey(FetchHandle(), key);
    registered->CoreManualRecord(channel.c_str());
    // No callback will come to clear this request, so it is taken out here. The object goes to the
    // recycling queue and is deleted there.
    RemoveMsgCore(key);
    return -1;
}

// Asks for the maps of one user. The zeroed record carries just the guid named in the request, and
// the answer arrives through the callback.
int OneToSomeMng::DoneGetEMap(const ClientKey& key, TiXmlDocument* document)
{
    if (!KnownToken("DoneGetEMap", key, document))
        return -1;
    __tagQdUserEMapInfo maps;
    qd::zeroFill(maps);
    char guid[128] = {};
    tarvelprotocol::GetStringValue(tarvelprotocol::GetRequestElement(document), "request", "UserGuid", guid,
                                   sizeof(guid));
    CopyGuid(maps.userGuid, sizeof(maps.userGuid), guid);
    return Register("DoneGetEMap", key, new CoreSome(coremsg_get_emap_info), [&](CoreSome* core, void* user) {
        return core->CoreGetEMap(dev_req_get_emap_info, &maps, &funQdSdkDeviceParamCallback, user);
    });
}

// Decodes a set of maps that the decoder allocates and starts the write. This method owns the set
// and gives it back through EMapInfoDecodeRelease on success and on failure alike.
int OneToSomeMng::DoneSetEMap(const ClientKey& key, TiXmlDocument* document)
{
    if (!KnownToken("DoneSetEMap", key, document))
        return -1;
    int error = -1;
    __tagQdUserEMapInfo* maps = tarvelprotocol::GetSetEMapInfoReqDecode(document, &error);
    if (error < 0 || maps == nullptr) {
        tarvelprotocol::EMapInfoDecodeRelease(maps);
        return -1;
    }
    int result = Register("DoneSetEMap", key, new CoreSome(coremsg_set_emap_info), [&](CoreSome* core, void* user) {
        return core->CoreSetEMap(dev_req_set_emap_info, maps, &funQdSdkDeviceParamCallback, user);
    });
    // Released after Register, since the lambda passes the pointer on while Register runs. The
    // result is saved first, so a failed start is still reported.
    tarvelprotocol::EMapInfoDecodeRelease(maps);
    return result;
}

// The decoded search belongs to this method from the decoding until ReleaseSearchAlarmParam, which
// runs whether or not the request could be started.
int OneToSomeMng::DoneSearchHistoryAlarm(const ClientKey& key, TiXmlDocument* document)
{
    if (!KnownToken("DoneSearchHistoryAlarm", key, document))
        return -1;
    __tagQdSearchAlarmParam* search = tarvelprotocol::GetSearchHistoryAlarmReqDecode(document);
    int result = Register("DoneSearchHistoryAlarm", key, new CoreSome(coremsg_search_history_alarm),
                          [&](CoreSome* core, void* user) {
                              return core->CoreSearchHistoryAlarm(dev_req_search_history_alarm, search,
                                                                  &funQdSdkDeviceParamCallback, user);
                          });
    tarvelprotocol::ReleaseSearchAlarmParam(search);
    return result;
}

// Takes an already decoded map instead of a document, so there is no token to check. The
// connection must belong to a logged-in user instead, and a null map is refused.
int OneToSomeMng::DoneEMapPictureData(const ClientKey& key, __tagQdEMapInfo* map)
{
    if (map == nullptr || m_userlist == nullptr || !m_userlist->ExistUserConnid(key.ConnectionId()))
        return -1;
    return Register("DoneEMapPictureData", key, new CoreSome(coremsg_emap_picture_data),
                    [&](CoreSome* core, void* user) {
                        return core->CoreEMapPictureData(map, &funQdSdkDeviceParamCallback, user);
                    });
}

} // namespace netservice_tarvel
