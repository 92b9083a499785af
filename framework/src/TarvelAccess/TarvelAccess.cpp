// The entry points of the plug-in. Each checks its arguments and the request
// type, takes the engine out of the device context's object slot and calls
// one engine operation. These are the only symbols the plug-in exports.
#pragma GCC visibility push(default)
#include <qd/QdAccessPlugin.h>
#pragma GCC visibility pop

#include "TarvelImplment.h"

#include <Logsmith/Logsmith.h>

#include <cstdio>
#include <string>

using netaccess_tarvel::TarvelImplment;

namespace {

// Entries call this before they test their arguments, so a refused call leaves a line too.
void printEntry(const char* name)
{
    std::printf("@@@ Plugin Implement %s\n", name);
}

// Null stands for a missing context as well as for one that holds no engine, so the entries treat
// both as one failure. The cast is unchecked: the slot must hold nothing but the pointer
// QdConnectDevice stored.
TarvelImplment* engineOf(__tagQdDeviceContext* device)
{
    return device != nullptr ? static_cast<TarvelImplment*>(device->header.object) : nullptr;
}

// Must hold before devices[0] is read. A count of 0 is refused even if the array pointer is set.
bool hasRecords(const __tagQdDeviceContext* device)
{
    return device != nullptr && device->deviceCount >= 1 && device->devices != nullptr;
}

// The engine of a context with device records, or null.
TarvelImplment* engineWithRecords(__tagQdDeviceContext* device)
{
    return hasRecords(device) ? engineOf(device) : nullptr;
}

// Reads record 0 without a test of its own, so call it only after engineWithRecords has returned
// an engine.
std::string serverKey(const __tagQdDeviceContext* device)
{
    return qd::readText(device->devices[0].serverKey);
}

// The same rule for channels: an entry that passes on the address of channels[0] has to ask this
// first.
bool hasChannelRecords(const __tagQdChannelContext* channel)
{
    return channel != nullptr && channel->channelCount >= 1 && channel->channels != nullptr;
}

// Both ends belong to the range: with 101 and 103, the types 101, 102 and 103 pass while 100 and
// 104 do not.
bool inRange(int type, int first, int last)
{
    return type >= first && type <= last;
}

} // namespace

extern "C" {

// Has to run before the first QdConnectDevice. The engine's constructor fetches the thread pool,
// the key store and the user list once and keeps those pointers for its whole life.
int QdNetAccessInitialize(int)
{
    return TarvelImplment::TarvelImplmentInit();
}

// Disconnect every context first, because the destructor of an engine still calls the user list
// through the pointer it fetched when it was built.
int QdNetAccessCleanup(int)
{
    return TarvelImplment::TarvelImplmentRelease();
}

// The context owns the engine from a successful connect until QdDisConnectDevice deletes it. An
// occupied slot is refused, since overwriting it would lose the only pointer to the engine already
// there.
int QdConnectDevice(__tagQdDeviceContext* device)
{
    Jw_Write_Log(600, "QdConnectDevice", "TarvelAccess::QdConnectDevice 1111111111111");
    printEntry("QdConnectDevice");
    if (!hasRecords(device) || device->header.object != nullptr)
        return -1;
    auto* engine = new TarvelImplment();
    // Address, port and server key come from the first record but the vendor from the last: with a
    // deviceCount of 3 these are devices[0] and devices[2]. With a single record both references
    // name the same one.
    const __tagQdDeviceParam& first = device->devices[0];
    const __tagQdDeviceParam& last = device->devices[device->deviceCount - 1];
    std::string address = qd::readText(first.address);
    std::printf("iapaccess ip:%s,port:%d\n", address.c_str(), first.port);
    int result = engine->Connect(address, first.port, qd::readText(first.serverKey), last.vendor);
    // The slot has not been touched yet, so after a failure the context is still unconnected and
    // may be tried again.
    if (result < 0) {
        delete engine;
        return result;
    }
    // Filled only now, so that no other entry can pick up an engine that has no connection.
    device->header.object = engine;
    return result;
}

// Needs the slot only, not the device records. The other calls on this context must have returned
// before, because the engine they work on is deleted here.
int QdDisConnectDevice(__tagQdDeviceContext* device)
{
    printEntry("QdDisConnectDevice");
    if (device == nullptr)
        return -1;
    TarvelImplment* engine = engineOf(device);
    // Emptied before the engine goes, so the slot does not keep a pointer to a deleted object. A
    // second call finds null and returns -1.
    device->header.object = nullptr;
    if (engine == nullptr)
        return -1;
    // The destructor disconnects as well, but gives no result. Its second pass finds the loop
    // stopped and the client gone, so it changes nothing.
    int result = engine->DisConnect();
    delete engine;
    return result;
}

// The credentials are read from the first record at this moment, not at connect time, so the
// caller may fill them in between the two calls.
int QdLoginDevice(__tagQdDeviceContext* device)
{
    printEntry("QdLoginDevice");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr)
        return -1;
    return engine->Login(qd::readText(device->devices[0].userName), qd::readText(device->devices[0].password));
}

// Works without device records, since nothing but the slot is read.
int QdLogoutDevice(__tagQdDeviceContext* device)
{
    printEntry("QdLogoutDevice");
    TarvelImplment* engine = engineOf(device);
    return engine == nullptr ? -1 : engine->Logout();
}

// The channel is tested for null only; its count and records are not looked at here, and neither
// is the callback.
int QdOpenRealplay(__tagQdDeviceContext* device, __tagQdChannelContext* channel, QdDataCallback callback, void* user)
{
    printEntry("QdOpenRealplay");
    TarvelImplment* engine = engineOf(device);
    if (engine == nullptr || channel == nullptr)
        return -1;
    return engine->RealPlayStart(channel, callback, user);
}

// A channel is required but not passed on: RealPlayStop takes no argument, so which channel the
// caller names makes no difference to the engine.
int QdCloseRealplay(__tagQdDeviceContext* device, __tagQdChannelContext* channel)
{
    printEntry("QdCloseRealplay");
    TarvelImplment* engine = engineOf(device);
    if (engine == nullptr || channel == nullptr)
        return -1;
    return engine->RealPlayStop();
}

// The device records are needed because the server key is read from the first of them.
int QdPtzControl(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPtzParam* ptz)
{
    printEntry("QdPtzControl");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || channel == nullptr || ptz == nullptr)
        return -1;
    return engine->PtzControl(serverKey(device), channel, ptz);
}

// The caller's info array and count are ignored and the engine gets null and 0 in their place, so
// nothing is written to that array. The request type is handed on as it came.
int QdGetServerParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdServerInfo*, int,
                     QdResultCallback callback, void* user)
{
    printEntry("QdGetServerParam");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr)
        return -1;
    return engine->GetServerParam(type, serverKey(device), nullptr, 0, callback, user);
}

// The types are 101 for add, 102 for update and 103 for delete. The range test lets the last
// return do without a test of its own: 103 falls through both ifs to DelStorage, while 104 has
// already been turned away.
int QdSetStorageParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdStorageInfo* storages,
                      int count, QdResultCallback callback, void* user)
{
    printEntry("QdSetStorageParam");
    TarvelImplment* engine = engineOf(device);
    if (engine == nullptr || storages == nullptr || !inRange(type, 101, 103))
        return -1;
    if (type == 101)
        return engine->AddStorage(type, storages, count, callback, user);
    if (type == 102)
        return engine->UpdateStorage(type, storages, count, callback, user);
    return engine->DelStorage(type, storages, count, callback, user);
}

// Chooses like QdSetStorageParam, with 201, 202 and 203 for add, update and delete. A new type
// would need both a wider range and a branch before the final return, or it would be taken for a
// delete.
int QdSetChannelScheduleParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type,
                              __tagQdChannelScheduleInfo* schedules, int count, QdResultCallback callback, void* user)
{
    printEntry("QdSetChannelScheduleParam");
    TarvelImplment* engine = engineOf(device);
    if (engine == nullptr || schedules == nullptr || !inRange(type, 201, 203))
        return -1;
    if (type == 201)
        return engine->AddChannelSchedule(type, schedules, count, callback, user);
    if (type == 202)
        return engine->UpdateChannelSchedule(type, schedules, count, callback, user);
    return engine->DelChannelSchedule(type, schedules, count, callback, user);
}

// Types 1, 2 and 3 add, update and delete. Both arrays must be given whatever the type, so a
// delete with null channels returns -1. The two counts are passed on untested.
int QdSetDeviceParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdDeviceParam* devices,
                     int deviceCount, __tagQdChannelParam* channels, int channelCount, QdResultCallback callback,
                     void* user)
{
    printEntry("QdSetDeviceParam");
    TarvelImplment* engine = engineOf(device);
    if (engine == nullptr || devices == nullptr || channels == nullptr || !inRange(type, 1, 3))
        return -1;
    if (type == 1)
        return engine->AddDevice(type, devices, deviceCount, channels, channelCount, callback, user);
    if (type == 2)
        return engine->UpdateDevice(type, devices, deviceCount, channels, channelCount, callback, user);
    return engine->DelDevice(type, devices, deviceCount, channels, channelCount, callback, user);
}

// Types 5 and 6 share one engine call, which receives the type to tell them apart. The two untyped
// buffers and their counts are ignored.
int QdGetDeviceParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, void*, int, void*, int,
                     QdResultCallback callback, void* user)
{
    printEntry("QdGetDeviceParam");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || (type != 5 && type != 6))
        return -1;
    return engine->GetDevice(type, serverKey(device), callback, user);
}

// Only type 404 is accepted, and the untyped buffer with its count is ignored.
int QdGetUserParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, void*, int, QdResultCallback callback,
                   void* user)
{
    printEntry("QdGetUserParam");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || type != 404)
        return -1;
    return engine->GetUserParam(type, serverKey(device), callback, user);
}

// The rights array must be given, while its count goes to the engine untested. Type 504 is the
// only one accepted.
int QdGetChannelRightsParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdUserChannelRights* rights,
                            int count, QdResultCallback callback, void* user)
{
    printEntry("QdGetChannelRightsParam");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || rights == nullptr || type != 504)
        return -1;
    return engine->GetChannelRightsParam(type, serverKey(device), rights, count, callback, user);
}

// Accepts type 602 only and insists on an info record.
int QdGetViewGroupInfo(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdViewGroupInfo* info,
                       QdResultCallback callback, void* user)
{
    printEntry("QdGetViewGroupInfo");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || info == nullptr || type != 602)
        return -1;
    return engine->GetViewGroupParam(type, info, serverKey(device), callback, user);
}

// Type 604 belongs to the group's data, as against 602 for the info. A null info is not refused
// here but handed on.
int QdGetViewGroupData(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdViewGroupInfo* info,
                       QdResultCallback callback, void* user)
{
    printEntry("QdGetViewGroupData");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || type != 604)
        return -1;
    return engine->GetViewGroupData(type, serverKey(device), info, callback, user);
}

// The write uses 603, one below the 604 that reads the same data, so the two are easily swapped.
int QdSetViewGroupData(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdViewGroup* group,
                       QdResultCallback callback, void* user)
{
    printEntry("QdSetViewGroupData");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || group == nullptr || type != 603)
        return -1;
    return engine->SetViewGroupData(type, serverKey(device), group, callback, user);
}

// Only the first channel of the context is searched; further records are ignored. The callback
// must accept a null record, because DelayCallBack passes one when a search expires.
int QdSearchRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdSearchRecordParam* search,
                   QdRecordCallback callback, void* user)
{
    printEntry("QdSearchRecord");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || !hasChannelRecords(channel) || search == nullptr)
        return -1;
    return engine->SearchRecord(&channel->channels[0], serverKey(device), search, callback, user);
}

// A context without device records is refused although no key is read here. The channel is passed
// on even when it is null.
int QdPlaybackRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackParam* playback,
                     QdDataCallback callback, void* user)
{
    printEntry("QdPlaybackRecord");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || playback == nullptr)
        return -1;
    return engine->PlaybackRecord(channel, playback, callback, user);
}

// Gives the engine a callback rather than returning a position; the return value is just the
// engine's status.
int QdPlaybackPosition(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackCtrl* control,
                       QdPositionCallback callback, void* user)
{
    printEntry("QdPlaybackPosition");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || control == nullptr)
        return -1;
    return engine->SetPlaybackPositionCallback(channel, control, callback, user);
}

// Unlike QdPlaybackRecord, this passes the server key as well, so the engine can look up the token
// of that session.
int QdPlaybackCtrl(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackCtrl* control)
{
    printEntry("QdPlaybackCtrl");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || control == nullptr)
        return -1;
    return engine->PlaybackCtrl(serverKey(device), channel, control);
}

// Takes no control record: the server key and the channel are all the engine gets to find the
// playback.
int QdPlaybackStop(__tagQdDeviceContext* device, __tagQdChannelContext* channel)
{
    printEntry("QdPlaybackStop");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr)
        return -1;
    return engine->PlaybackStop(serverKey(device), channel);
}

// Takes the same arguments as QdPlaybackRecord and makes the same checks; the engine operation is
// the only difference.
int QdDownloadRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackParam* playback,
                     QdDataCallback callback, void* user)
{
    printEntry("QdDownloadRecord");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || playback == nullptr)
        return -1;
    return engine->DownloadRecord(channel, playback, callback, user);
}

// Pairs with QdDownloadRecord as QdPlaybackStop does with QdPlaybackRecord.
int QdDownloadStop(__tagQdDeviceContext* device, __tagQdChannelContext* channel)
{
    printEntry("QdDownloadStop");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr)
        return -1;
    return engine->DownloadStop(serverKey(device), channel);
}

// Refuses every call, whatever the arguments. QdDownloadPicture2 is the entry that reaches the
// engine.
int QdDownloadPicture(__tagQdDeviceContext*, __tagQdRecordElementParam*, int)
{
    printEntry("QdDownloadPicture");
    return -1;
}

int QdStopDownloadPicture(__tagQdDeviceContext* device)
{
    printEntry("QdStopDownloadPicture");
    TarvelImplment* engine = engineOf(device);
    return engine == nullptr ? -1 : engine->StopDownloadPicture();
}

// The element array is required, but the count is passed on untested, so a count of 0 or less
// reaches the engine.
int QdDownloadPicture2(__tagQdDeviceContext* device, __tagQdRecordElementParam* elements, int count)
{
    printEntry("QdDownloadPicture2");
    TarvelImplment* engine = engineOf(device);
    if (engine == nullptr || elements == nullptr)
        return -1;
    return engine->DownloadPicture2(elements, count);
}

// May be called with a null callback, which turns delivery off, as RaiseEvent tests the pointer
// before each call.
int QdSetEventCallback(__tagQdDeviceContext* device, QdEventCallback callback, void* user)
{
    printEntry("QdSetEventCallback");
    TarvelImplment* engine = engineOf(device);
    return engine == nullptr ? -1 : engine->SetEventCallback(callback, user);
}

// Sets the engine's notify flag and nothing else; the callback has to be given through
// QdSetEventCallback.
int QdStartEvent(__tagQdDeviceContext* device)
{
    printEntry("QdStartEvent");
    TarvelImplment* engine = engineOf(device);
    return engine == nullptr ? -1 : engine->StartEvent();
}

// Also forgets the callback. To receive events again the caller must repeat QdSetEventCallback, as
// QdStartEvent alone does not bring it back.
int QdStopEvent(__tagQdDeviceContext* device)
{
    printEntry("QdStopEvent");
    TarvelImplment* engine = engineOf(device);
    return engine == nullptr ? -1 : engine->StopEvent();
}

int QdSendHeartbeat(__tagQdDeviceContext* device)
{
    printEntry("QdSendHeartbeat");
    TarvelImplment* engine = engineOf(device);
    return engine == nullptr ? -1 : engine->SendHeartBeat();
}

// Uses the first channel record only, and ignores the third argument.
int QdManualRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, void*)
{
    printEntry("QdManualRecord");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || !hasChannelRecords(channel))
        return -1;
    return engine->ManualRecord(&channel->channels[0], serverKey(device));
}

// Types 1001, 1002 and 1003 add, update and delete. The engine is tested before the type, so the
// error line is printed only for a connected context. The archive array is not tested here.
int QdSetArchiveParam(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdArchiveinfo* archives,
                      int count, QdResultCallback callback, void* user)
{
    printEntry("QdSetArchiveParam");
    TarvelImplment* engine = engineOf(device);
    if (engine == nullptr)
        return -1;
    if (!inRange(type, 1001, 1003)) {
        std::printf("Error QD_DEVICE_REQ_TYPE In Function:%s\n", "QdSetArchiveParam");
        return -1;
    }
    if (type == 1001)
        return engine->AddArchive(type, archives, count, callback, user);
    if (type == 1002)
        return engine->UpdateArchive(type, archives, count, callback, user);
    return engine->DeleteArchive(type, archives, count, callback, user);
}

// Type 1201 writes, so the map information must be present.
int QdSetEMap(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdUserEMapInfo* maps,
              QdResultCallback callback, void* user)
{
    printEntry("QdSetEMap");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || maps == nullptr || type != 1201)
        return -1;
    return engine->SetEMapInfo(type, serverKey(device), maps, callback, user);
}

// Both read types, 1202 and 1203, end in one engine call that is given the type. The maps pointer
// may be null as far as this entry is concerned.
int QdGetEMap(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdUserEMapInfo* maps,
              QdResultCallback callback, void* user)
{
    printEntry("QdGetEMap");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr || (type != 1202 && type != 1203))
        return -1;
    return engine->GetEMapInfo(type, serverKey(device), maps, callback, user);
}

// Has no request type or callback among its arguments; the map records and their count are all
// that is handed over.
int QdDownloadEMapPicture(__tagQdDeviceContext* device, __tagQdEMapInfo* maps, int count)
{
    printEntry("QdDownloadEMapPicture");
    TarvelImplment* engine = engineOf(device);
    if (engine == nullptr || maps == nullptr)
        return -1;
    return engine->DownloadEMapPicture(maps, count);
}

// The type and the search record are passed on as they came. A request still pending under
// OPERATOR_SEARCHHISTORYALARM when it expires is answered with result -1.
int QdSearchHistoryAlarm(__tagQdDeviceContext* device, __enumQdDeviceReqType type, __tagQdSearchAlarmParam* search,
                         QdResultCallback callback, void* user)
{
    printEntry("QdSearchHistoryAlarm");
    TarvelImplment* engine = engineWithRecords(device);
    if (engine == nullptr)
        return -1;
    return engine->SearchHistoryAlarm(type, serverKey(device), search, callback, user);
}

} // extern "C"
