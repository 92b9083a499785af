// Configuration requests: queries and stores that carry the session token,
// and the writes that the service admits by the connection's session.
#include "TarvelImplment.h"

#include "KeyManage.h"

#include <TarvelProtocol/TarvelProtocol.h>

#include <Logsmith/Logsmith.h>

namespace netaccess_tarvel {

namespace {

// Request buffers of a fixed size serve the requests whose length is not derived from a caller's
// record count; those that carry counted arrays are sized by the helpers of this file instead.
constexpr size_t kSmallQueryBuffer = 8192;
constexpr size_t kViewGroupQueryBuffer = 1500;
// This is 512 KiB, while the query size below is 512000 bytes, 12288 less; the two are separate
// limits and not one value written twice.
constexpr size_t kLargeStoreBuffer = 524288;
constexpr size_t kLargeQueryBuffer = 512000;
// The only request type for which GetEMapInfo holds its caller back until the wait ends; with
// other types it returns once the request is sent.
constexpr int kEMapWaitCode = 1203;

// Sizes a request by its records plus a margin of five, which leaves room for the text around
// them: count 3 gives 8 records. A zero or negative count still gives 5, so the buffer is never
// empty, and the test before the cast keeps a negative count from turning into a huge size_t.
size_t RecordsBuffer(int count, size_t recordSize)
{
    return (static_cast<size_t>(count > 0 ? count : 0) + 5) * recordSize;
}

} // namespace

// Common path of the requests that carry a token: look up the token, register the pending record,
// encode, send, and wait only if waitMs is above 0. The encode function runs exactly once and
// before the return, so the pointers its lambda captures need to live no longer than the call. The
// callback and user go into the pending record, so they must stay valid until the answer or the
// expiry.
int TarvelImplment::SendTokenQuery(int kind, int type, const std::string& serverKey, const char* operation,
                                   QdResultCallback callback, void* user, size_t bufferSize, int waitMs,
                                   const std::function<int(const std::string&, unsigned int, char*, int)>& encode)
{
    // The token comes first because a failure here can return at once: nothing is registered or
    // armed yet, so there is nothing to undo.
    std::string token;
    if (!TokenFor(serverKey, &token))
        return -1;
    std::vector<char> buffer(bufferSize, 0);
    // The record exists before the packet leaves, so an answer handled on the receive thread finds
    // its sequence number even if it arrives before the send returns. The cast lets one table hold
    // callbacks of different signatures; the record's kind tells which type to cast back to.
    unsigned int seq = RegisterPending(kind, type, reinterpret_cast<void*>(callback), user);
    // Arming before the send keeps a fast answer from being missed: it finds the slot tagged with
    // this kind and sequence number and can release it.
    if (waitMs > 0)
        ArmWait(kind, seq);
    int length = encode(token, seq, buffer.data(), static_cast<int>(bufferSize));
    // The encoder's length goes on unchecked, so a failed encoding and a failed send both have to
    // come back from SendRequest as a negative value.
    if (SendRequest(seq, buffer, length, operation) < 0) {
        // Nobody will wait now, so the slot is given back; otherwise it would stay tagged with a
        // request that has failed.
        if (waitMs > 0)
            DisarmWait();
        return -1;
    }
    // The wait's result is dropped. The 0 below therefore means that the request was sent, not
    // that it was answered in time or accepted; the outcome reaches the host through the callback.
    if (waitMs > 0)
        WaitResult(waitMs);
    return 0;
}

// Common path of the writes, which carry no token and always block the caller. Unlike
// SendTokenQuery it returns the result of the wait, so the return value tells how the write ended,
// while -1 from the send branch means that no answer was awaited. The order is the same: register,
// arm, encode, send, wait.
int TarvelImplment::SendWrite(int kind, int type, int waitMs, const char* operation, QdResultCallback callback,
                              void* user, size_t bufferSize,
                              const std::function<int(unsigned int, char*, int)>& encode)
{
    Jw_Write_Log(600, operation, "TarvelImplment::%s", operation);
    std::vector<char> buffer(bufferSize, 0);
    unsigned int seq = RegisterPending(kind, type, reinterpret_cast<void*>(callback), user);
    // Must come before the send, since the receive thread may handle the answer before WaitResult
    // is reached.
    ArmWait(kind, seq);
    int length = encode(seq, buffer.data(), static_cast<int>(bufferSize));
    if (SendRequest(seq, buffer, length, operation) < 0) {
        // Frees the slot for the next operation, as no answer to this one will be waited for.
        DisarmWait();
        return -1;
    }
    // Blocks until the matching answer or another release of this slot ends the wait, or until
    // waitMs has passed.
    int result = WaitResult(waitMs);
    Jw_Write_Log(600, operation, "TarvelImplment::%s Syn", operation);
    return result;
}

// Only the count matters here, to size the buffer; the array itself is not read. A count of 2
// gives room for 7 records.
int TarvelImplment::GetServerParam(int type, const std::string& serverKey, __tagQdServerInfo*, int count,
                                   QdResultCallback callback, void* user)
{
    return SendTokenQuery(OPERATOR_GETSERVERINFO, type, serverKey, "GetServerInfoReqEncode", callback, user,
                          RecordsBuffer(count, sizeof(__tagQdServerInfo)), 0,
                          [this](const std::string& token, unsigned int seq, char* buffer, int size) {
                              return tarvelprotocol::GetServerInfoReqEncode(m_ip, token, seq, buffer, size);
                          });
}

int TarvelImplment::GetUserParam(int type, const std::string& serverKey, QdResultCallback callback, void* user)
{
    return SendTokenQuery(OPERATOR_GETUSERINFO, type, serverKey, "GetUserInfoReqEncode", callback, user,
                          kSmallQueryBuffer, 0,
                          [this](const std::string& token, unsigned int seq, char* buffer, int size) {
                              return tarvelprotocol::GetUserInfoReqEncode(m_ip, token, seq, buffer, size);
                          });
}

// The rights array is input to the encoder and is read before the return. The null test stands
// before the token lookup, so a bad call leaves no pending record behind.
int TarvelImplment::GetChannelRightsParam(int type, const std::string& serverKey, __tagQdUserChannelRights* rights,
                                          int count, QdResultCallback callback, void* user)
{
    if (rights == nullptr)
        return -1;
    return SendTokenQuery(OPERATOR_GETCHANNELRIGHTS, type, serverKey, "GetChannelRightsInfoReqEncode", callback,
                          user, RecordsBuffer(count, sizeof(__tagQdUserChannelRights)), 0,
                          [this, rights, count](const std::string& token, unsigned int seq, char* buffer, int size) {
                              return tarvelprotocol::GetChannelRightsInfoReqEncode(m_ip, token, seq, rights, count,
                                                                                   buffer, size);
                          });
}

// A single info record describes the request, so a small fixed buffer is used and no count is
// taken.
int TarvelImplment::GetViewGroupParam(int type, __tagQdViewGroupInfo* info, const std::string& serverKey,
                                      QdResultCallback callback, void* user)
{
    if (info == nullptr)
        return -1;
    return SendTokenQuery(OPERATOR_GETVIEWGROUPS, type, serverKey, "GetViewGroupsReqEncode", callback, user,
                          kViewGroupQueryBuffer, 0,
                          [this, info](const std::string& token, unsigned int seq, char* buffer, int size) {
                              return tarvelprotocol::GetViewGroupsReqEncode(m_ip, token, seq, info, buffer, size);
                          });
}

int TarvelImplment::GetViewGroupData(int type, const std::string& serverKey, __tagQdViewGroupInfo* info,
                                     QdResultCallback callback, void* user)
{
    if (info == nullptr)
        return -1;
    return SendTokenQuery(OPERATOR_GETVIEWGROUPDATA, type, serverKey, "GetViewGroupDataReqEncode", callback, user,
                          kViewGroupQueryBuffer, 0,
                          [this, info](const std::string& token, unsigned int seq, char* buffer, int size) {
                              return tarvelprotocol::GetViewGroupDataReqEncode(m_ip, token, seq, info, buffer, size);
                          });
}

// A store, but sent on the token path with a wait of 0: it returns as soon as the request is out,
// and a refusal by the service shows only in the callback, not in the return value.
int TarvelImplment::SetViewGroupData(int type, const std::string& serverKey, __tagQdViewGroup* group,
                                     QdResultCallback callback, void* user)
{
    if (group == nullptr)
        return -1;
    return SendTokenQuery(OPERATOR_SETVIEWGROUPDATA, type, serverKey, "GetSetViewGroupDataReqEncode", callback,
                          user, kLargeStoreBuffer, 0,
                          [this, group](const std::string& token, unsigned int seq, char* buffer, int size) {
                              return tarvelprotocol::GetSetViewGroupDataReqEncode(m_ip, token, seq, group, buffer,
                                                                                  size);
                          });
}

int TarvelImplment::GetDevice(int type, const std::string& serverKey, QdResultCallback callback, void* user)
{
    // Only 5 (the user's list) and 6 (the list of all devices) lead to a request. Other types end
    // in -1 whether or not a token is found; the token only decides whether the log line is
    // written.
    if (type != 5 && type != 6) {
        std::string token;
        if (!TokenFor(serverKey, &token))
            return -1;
        Jw_Write_Log(600, "GetDevice", "GetAllDeviceListReqEncode or GetUserDeviceListReqEncode errno:%d", 0);
        return -1;
    }
    // One flag picks the pending kind, the logged name and the encoder, and the three must agree:
    // the answer is matched by the kind under which the request was registered.
    bool all = type == 6;
    return SendTokenQuery(all ? OPERATOR_GETALLDEVICELIST : OPERATOR_GETUSERDEVICELIST, type, serverKey,
                          all ? "GetAllDeviceListReqEncode" : "GetUserDeviceListReqEncode", callback, user,
                          kSmallQueryBuffer, 0,
                          [this, all](const std::string& token, unsigned int seq, char* buffer, int size) {
                              return all ? tarvelprotocol::GetAllDeviceListReqEncode(m_ip, token, seq, buffer, size)
                                         : tarvelprotocol::GetUserDeviceListReqEncode(m_ip, token, seq, buffer, size);
                          });
}

// Returns the result of the write after up to 10 seconds. The count is not checked here: with 0
// records a request is still encoded, in a buffer of five records.
int TarvelImplment::AddStorage(int type, __tagQdStorageInfo* records, int count, QdResultCallback callback, void* user)
{
    if (records == nullptr)
        return -1;
    return SendWrite(OPERATOR_ADDSTORAGE, type, kWriteWaitMs, "AddStorage", callback, user, RecordsBuffer(count, sizeof(__tagQdStorageInfo)),
                     [this, records, count](unsigned int seq, char* buffer, int size) {
                         return tarvelprotocol::GetAddStorageReqEncode(m_ip, seq, records, count, buffer, size);
                     });
}

// Differs from AddStorage in the kind and the encoder only; the kind must be its own, because it
// tags both the pending record and the wait slot.
int TarvelImplment::UpdateStorage(int type, __tagQdStorageInfo* records, int count, QdResultCallback callback, void* user)
{
    if (records == nullptr)
        return -1;
    return SendWrite(OPERATOR_UPDATESTORAGE, type, kWriteWaitMs, "UpdateStorage", callback, user, RecordsBuffer(count, sizeof(__tagQdStorageInfo)),
                     [this, records, count](unsigned int seq, char* buffer, int size) {
                         return tarvelprotocol::GetUpdateStorageReqEncode(m_ip, seq, records, count, buffer, size);
                     });
}

// Takes whole storage records, as adding does, and so needs a buffer of the same size.
int TarvelImplment::DelStorage(int type, __tagQdStorageInfo* records, int count, QdResultCallback callback, void* user)
{
    if (records == nullptr)
        return -1;
    return SendWrite(OPERATOR_DELETESTORAGE, type, kWriteWaitMs, "DelStorage", callback, user, RecordsBuffer(count, sizeof(__tagQdStorageInfo)),
                     [this, records, count](unsigned int seq, char* buffer, int size) {
                         return tarvelprotocol::GetDeleteStorageReqEncode(m_ip, seq, records, count, buffer, size);
                     });
}

// Schedules follow the same blocking path as storages, with the buffer measured in schedule
// records: 10 of them give room for 15.
int TarvelImplment::AddChannelSchedule(int type, __tagQdChannelScheduleInfo* records, int count, QdResultCallback callback, void* user)
{
    if (records == nullptr)
        return -1;
    return SendWrite(OPERATOR_ADDSCHEDULE, type, kWriteWaitMs, "AddChannelSchedule", callback, user, RecordsBuffer(count, sizeof(__tagQdChannelScheduleInfo)),
                     [this, records, count](unsigned int seq, char* buffer, int size) {
                         return tarvelprotocol::GetAddScheduleReqEncode(m_ip, seq, records, count, buffer, size);
                     });
}

// The records are read only while the packet is encoded, so the caller may release them once this
// returns, even after a time-out.
int TarvelImplment::UpdateChannelSchedule(int type, __tagQdChannelScheduleInfo* records, int count, QdResultCallback callback, void* user)
{
    if (records == nullptr)
        return -1;
    return SendWrite(OPERATOR_UPDATESCHEDULE, type, kWriteWaitMs, "UpdateChannelSchedule", callback, user, RecordsBuffer(count, sizeof(__tagQdChannelScheduleInfo)),
                     [this, records, count](unsigned int seq, char* buffer, int size) {
                         return tarvelprotocol::GetUpdateScheduleReqEncode(m_ip, seq, records, count, buffer, size);
                     });
}

// A null array gives -1 before a sequence number is used up, so that -1 leaves no trace in the
// pending table.
int TarvelImplment::DelChannelSchedule(int type, __tagQdChannelScheduleInfo* records, int count, QdResultCallback callback, void* user)
{
    if (records == nullptr)
        return -1;
    return SendWrite(OPERATOR_DELETESCHEDULE, type, kWriteWaitMs, "DelChannelSchedule", callback, user, RecordsBuffer(count, sizeof(__tagQdChannelScheduleInfo)),
                     [this, records, count](unsigned int seq, char* buffer, int size) {
                         return tarvelprotocol::GetDeleteScheduleReqEncode(m_ip, seq, records, count, buffer, size);
                     });
}


namespace {

// Archive packets are sized at ten times the record, without the margin.
size_t ArchiveBuffer(int count)
{
    // Three archives give room for thirty records. The clamp comes before the multiplication, as a
    // negative count cast to size_t would ask for an enormous buffer.
    return static_cast<size_t>(count > 0 ? count : 0) * sizeof(__tagQdArchiveinfo) * 10;
}

} // namespace

// Uses ArchiveBuffer in place of RecordsBuffer, so the space grows tenfold with each record; the
// wait is the 10 seconds of the other record writes.
int TarvelImplment::AddArchive(int type, __tagQdArchiveinfo* records, int count, QdResultCallback callback,
                               void* user)
{
    if (records == nullptr)
        return -1;
    return SendWrite(OPERATOR_ADDARCHIVE, type, kWriteWaitMs, "AddArchive", callback, user, ArchiveBuffer(count),
                     [this, records, count](unsigned int seq, char* buffer, int size) {
                         return tarvelprotocol::GetAddArchiveReqEncode(m_ip, seq, records, count, buffer, size);
                     });
}

int TarvelImplment::UpdateArchive(int type, __tagQdArchiveinfo* records, int count, QdResultCallback callback,
                                  void* user)
{
    if (records == nullptr)
        return -1;
    return SendWrite(OPERATOR_UPDATEARCHIVE, type, kWriteWaitMs, "UpdateArchive", callback, user,
                     ArchiveBuffer(count), [this, records, count](unsigned int seq, char* buffer, int size) {
                         return tarvelprotocol::GetUpdateArchiveReqEncode(m_ip, seq, records, count, buffer, size);
                     });
}

// Deletion sends the same full records as adding and updating, hence the same sizing.
int TarvelImplment::DeleteArchive(int type, __tagQdArchiveinfo* records, int count, QdResultCallback callback,
                                  void* user)
{
    if (records == nullptr)
        return -1;
    return SendWrite(OPERATOR_DELETEARCHIVE, type, kWriteWaitMs, "DeleteArchive", callback, user,
                     ArchiveBuffer(count), [this, records, count](unsigned int seq, char* buffer, int size) {
                         return tarvelprotocol::GetDeleteArchiveReqEncode(m_ip, seq, records, count, buffer, size);
                     });
}

namespace {

// Devices and channels travel in one packet, so both shares are added, each with its own margin: 2
// devices and 16 channels give 7 device records plus 21 channel records.
size_t DeviceBuffer(int deviceCount, int channelCount)
{
    return RecordsBuffer(deviceCount, sizeof(__tagQdDeviceParam)) + RecordsBuffer(channelCount, sizeof(__tagQdChannelParam));
}

} // namespace

// Both arrays must be non-null even when one count is 0, so a caller without channels still has to
// pass a pointer. Device writes may wait 30 seconds, three times as long as the other writes.
int TarvelImplment::AddDevice(int type, __tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                              int channelCount, QdResultCallback callback, void* user)
{
    if (devices == nullptr || channels == nullptr)
        return -1;
    return SendWrite(OPERATOR_ADDDEVICE, type, kDeviceWriteWaitMs, "AddDevice", callback, user, DeviceBuffer(deviceCount, channelCount),
                     [&](unsigned int seq, char* buffer, int size) {
                         return tarvelprotocol::GetAddDeviceReqEncode(m_ip, seq, devices, deviceCount, channels, channelCount,
                                                              buffer, size);
                     });
}

// Carries devices and channels together like AddDevice, and reports the awaited result in the same
// way.
int TarvelImplment::UpdateDevice(int type, __tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                              int channelCount, QdResultCallback callback, void* user)
{
    if (devices == nullptr || channels == nullptr)
        return -1;
    return SendWrite(OPERATOR_UPDATEDEVICE, type, kDeviceWriteWaitMs, "UpdateDevice", callback, user, DeviceBuffer(deviceCount, channelCount),
                     [&](unsigned int seq, char* buffer, int size) {
                         return tarvelprotocol::GetUpdateDeviceReqEncode(m_ip, seq, devices, deviceCount, channels, channelCount,
                                                              buffer, size);
                     });
}

// The channel array is required for a deletion too; null for either array gives -1 without a
// request.
int TarvelImplment::DelDevice(int type, __tagQdDeviceParam* devices, int deviceCount, __tagQdChannelParam* channels,
                              int channelCount, QdResultCallback callback, void* user)
{
    if (devices == nullptr || channels == nullptr)
        return -1;
    return SendWrite(OPERATOR_DELETEDEVICE, type, kDeviceWriteWaitMs, "DelDevice", callback, user, DeviceBuffer(deviceCount, channelCount),
                     [&](unsigned int seq, char* buffer, int size) {
                         return tarvelprotocol::GetDeleteDeviceReqEncode(m_ip, seq, devices, deviceCount, channels, channelCount,
                                                              buffer, size);
                     });
}


int TarvelImplment::GetEMapInfo(int type, const std::string& serverKey, __tagQdUserEMapInfo* maps,
                                QdResultCallback callback, void* user)
{
    if (maps == nullptr)
        return -1;
    // The type chooses between two behaviours: 1203 waits up to 10 seconds before returning, other
    // types pass 0, which skips arming and waiting. In both cases a sent request returns 0.
    return SendTokenQuery(OPERATOR_GETEMAPINFO, type, serverKey, "GetEMapInfoReqEncode", callback, user,
                          kLargeQueryBuffer, type == kEMapWaitCode ? kWriteWaitMs : 0,
                          [this, maps](const std::string& token, unsigned int seq, char* buffer, int size) {
                              return tarvelprotocol::GetEMapInfoReqEncode(m_ip, token, seq, maps, buffer, size);
                          });
}

int TarvelImplment::SetEMapInfo(int type, const std::string& serverKey, __tagQdUserEMapInfo* maps,
                                QdResultCallback callback, void* user)
{
    if (maps == nullptr)
        return -1;
    // The upload sits inside the encode function on purpose: by then the token has been found, so
    // without a token no picture is sent, and the store request itself is sent only after the
    // lambda returns. Pictures already sent are not taken back if encoding or sending the request
    // then fails.
    return SendTokenQuery(OPERATOR_SETEMAPINFO, type, serverKey, "GetSetEMapInfoReqEncode", callback, user,
                          kLargeStoreBuffer, 0,
                          [this, maps](const std::string& token, unsigned int seq, char* buffer, int size) {
                              // The pictures go first, on the same connection.
                              UploadEMapPicture(maps->maps, maps->mapCount);
                              return tarvelprotocol::GetSetEMapInfoReqEncode(m_ip, token, seq, maps, buffer, size);
                          });
}

int TarvelImplment::SearchHistoryAlarm(int type, const std::string& serverKey, __tagQdSearchAlarmParam* search,
                                       QdResultCallback callback, void* user)
{
    if (search == nullptr)
        return -1;
    // Always waits, up to 10 seconds, yet returns 0 after a time-out as well; a caller must take
    // the alarms and the error code from the callback.
    return SendTokenQuery(OPERATOR_SEARCHHISTORYALARM, type, serverKey, "GetSearchHistoryAlarmReqEncode", callback,
                          user, kLargeQueryBuffer, kWriteWaitMs,
                          [this, search](const std::string& token, unsigned int seq, char* buffer, int size) {
                              return tarvelprotocol::GetSearchHistoryAlarmReqEncode(m_ip, token, seq, search, buffer,
                                                                                    size);
                          });
}

// Sends each picture as a packet of its own, without a pending record or a wait, so nothing here
// tells whether the service took it. An empty or null list counts as done and gives 0.
int TarvelImplment::UploadEMapPicture(__tagQdEMapInfo* maps, int count)
{
    if (maps == nullptr || count < 1)
        return 0;
    for (int i = 0; i < count; ++i) {
        const __tagQdEMapInfo& map = maps[i];
        // Skips maps with edit state 2 and those without image bytes. Testing for a positive size
        // also keeps the cast below from turning a negative size into a huge one.
        if (map.editState == 2 || map.imageData == nullptr || map.imageSize <= 0)
            continue;
        // The extra 1000 bytes hold what the encoder puts around the image: a picture of 20000
        // bytes gets a buffer of 21000.
        std::vector<char> buffer(static_cast<size_t>(map.imageSize) + 1000, 0);
        int length = tarvelprotocol::GetUploadPictureDataEncode(
            m_ip, 1, 0, qd::readText(map.mapGuid), tarvelprotocol::kContentTypeMapPicture, map.imageData,
            map.imageSize, buffer.data(), static_cast<int>(buffer.size()));
        // A picture that could not be encoded is passed over and the loop goes on; the result of
        // the send is not looked at either, so one failure does not hold back the remaining maps.
        if (length > 0)
            SendData(buffer.data(), length);
    }
    return 0;
}

} // namespace netaccess_tarvel
