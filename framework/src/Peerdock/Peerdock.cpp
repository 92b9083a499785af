// The entry points of the P2P plug-in. Each checks its contexts and hands
// the call to the device object in the device context's object slot.
#pragma GCC visibility push(default)
#include <qd/QdAccessPlugin.h>
#pragma GCC visibility pop

#include "P2PImplementNew.h"

#include <qd/QdBase.h>

#include <memory>
#include <stdio.h>
#include <string.h>

using netaccess_p2p::P2PImplementNew;

namespace {

// Compared with the record's deviceType at connect: 101 hands 1 to Connect as its seventh
// argument, another type hands 0.
enum { DEVICE_TYPE_DVR = 101 };

void printEntry(const char* name)
{
    printf("@@@ Plugin Implement %s\n", name);
}

// Null for a null device and for a device that is not connected, which the entries below answer
// with -1. The cast is not checked at run time, so the slot must hold nothing but what
// QdConnectDevice put there.
P2PImplementNew* objectOf(__tagQdDeviceContext* device)
{
    return device != nullptr ? static_cast<P2PImplementNew*>(device->header.object) : nullptr;
}

// The stream and search entries need at least one channel record, so an empty or missing channel
// array is refused here, before the device object sees it.
bool channelUsable(__tagQdChannelContext* channel)
{
    return channel != nullptr && channel->channelCount >= 1 && channel->channels != nullptr;
}

}  // namespace

extern "C" {

int QdNetAccessInitialize(int)
{
    return P2PImplementNew::Init();
}

int QdNetAccessCleanup(int)
{
    P2PImplementNew::Uninit();
    return 0;
}

// Accepted without effect: the values are dropped and the host is told 0.
int QdSetWaitTime(void*, int, int, int)
{
    return 0;
}

// Builds the device object and connects it from the first device record; further records in the
// context are not read. A context that already holds an object gets -1 and keeps its connection,
// so the host must disconnect before it connects again.
int QdConnectDevice(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    if (device == nullptr || device->header.object != nullptr || device->devices == nullptr ||
        device->deviceCount < 1)
        return -1;
    const __tagQdDeviceParam& record = device->devices[0];
    __tagP2PDeviceBasicInfo info;
    qd::zeroFill(info);
    // Held by a unique_ptr until the connection stands, so the early return below destroys the
    // object again.
    auto object = std::make_unique<P2PImplementNew>();
    object->SetDeviceBasicInfo(&info);
    // The record's mac text goes in as the serial number, the last argument of Connect.
    int result = object->Connect(record.valueA, qd::readText(record.address), record.port,
                                 qd::readText(record.userName), qd::readText(record.password),
                                 qd::readText(record.guid), static_cast<int>(record.deviceType) == DEVICE_TYPE_DVR ? 1 : 0,
                                 qd::readText(record.mac));
    // The slot is still null here, so after a failure the other entries answer -1 and the host may
    // call connect again with the same context.
    if (result < 0)
        return result;
    // From here the context's slot owns the object, until QdDisConnectDevice takes it back.
    device->header.object = object.release();
    return result;
}

int QdDisConnectDevice(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    if (object == nullptr)
        return -1;
    // Takes ownership back from the slot, so the object is destroyed on return whatever DisConnect
    // answers. The slot is cleared before that happens, and a second disconnect finds null and
    // gets -1.
    std::unique_ptr<P2PImplementNew> owned(object);
    int result = owned->DisConnect();
    device->header.object = nullptr;
    return result;
}

// The object's Login just returns 0, so this tells a connected device (0) from one without an
// object (-1).
int QdLoginDevice(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->Login() : -1;
}

int QdLogoutDevice(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->Logout() : -1;
}

// The object refuses this too, so the host gets -1 with or without a connection.
int QdSetAutoConnect(__tagQdDeviceContext* device, int on)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->SetAutoConnect(on) : -1;
}

// The object answers -1 and leaves the version record as the host passed it.
int QdGetVersion(__tagQdDeviceContext* device, __tagQdVersionInfo* version)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->GetVersion(version) : -1;
}

// The object keeps the channel pointer while the stream runs, so the caller must not free the
// channel context before QdCloseRealplay.
int QdOpenRealplay(__tagQdDeviceContext* device, __tagQdChannelContext* channel, QdDataCallback callback, void* user)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    if (object == nullptr || !channelUsable(channel))
        return -1;
    return object->RealPlayStart(channel, callback, user);
}

// The channel argument is not looked at: the object holds one stream channel and stops that
// stream.
int QdCloseRealplay(__tagQdDeviceContext* device, __tagQdChannelContext*)
{
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->RealPlayStop() : -1;
}

int QdPtzControl(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPtzParam* ptz)
{
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->CtrlPtz(channel, ptz) : -1;
}

// Needs the object, so it comes after QdConnectDevice; set it before opening a stream to receive
// that stream's start events.
int QdSetEventCallback(__tagQdDeviceContext* device, QdEventCallback callback, void* user)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->SetAlarmCallback(callback, user) : -1;
}

int QdEvent(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->OpenEvent2() : -1;
}

int QdCloseEvent(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    return objectOf(device) != nullptr ? 0 : -1;
}

// The untyped pointer and the first number are dropped; the object accepts the channels with 0 and
// does nothing with them.
int QdAddEventParam(__tagQdDeviceContext* device, void*, int, const __tagQdChannelParam* channels, int count)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->AddAlarmParam(channels, count) : -1;
}

int QdDelEventParam(__tagQdDeviceContext* device, void*, int, const __tagQdChannelParam* channels, int count)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->DelAlarmParam(channels, count) : -1;
}

int QdStartEvent(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->AlarmStart() : -1;
}

int QdStopEvent(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->AlarmStop() : -1;
}

int QdSearchRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdSearchRecordParam* search,
                   QdRecordCallback callback, void* user)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    // A non-null object also means that device is not null, so its header can be read below.
    if (object == nullptr || !channelUsable(channel) || search == nullptr)
        return -1;
    // The owning device's id rides in the channel context's free bytes 4-7.
    memcpy(channel->header.reserved4, &device->header.id, sizeof(device->header.id));
    // A result of 0 is not the answer to the search: that reaches the callback later, on another
    // thread. The object copies the channel record, so the caller may free its context after this
    // returns.
    return object->SearchRecord(channel, search, callback, user);
}

int QdPlaybackRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackParam* playback,
                     QdDataCallback callback, void* user)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    // The device records are checked here because the first one's address is read below; the
    // download entry passes no address and has no such check.
    if (object == nullptr || !channelUsable(channel) || playback == nullptr || device->devices == nullptr)
        return -1;
    return object->PlaybackRecord(qd::readText(device->devices[0].address), channel, playback, callback, user);
}

// Pause, resume, speed and seek come through this one entry, told apart by the control's code.
int QdPlaybackCtrl(__tagQdDeviceContext* device, __tagQdChannelContext*, __tagQdPlayBackCtrl* control)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->PlaybackCtrl(control) : -1;
}

int QdPlaybackStop(__tagQdDeviceContext* device, __tagQdChannelContext*)
{
    printEntry(__FUNCTION__);
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->PlaybackStop() : -1;
}

int QdDownloadRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackParam* playback,
                     QdDataCallback callback, void* user)
{
    P2PImplementNew* object = objectOf(device);
    if (object == nullptr || !channelUsable(channel) || playback == nullptr)
        return -1;
    return object->DownloadRecord(channel, playback, callback, user);
}

int QdDownloadStop(__tagQdDeviceContext* device, __tagQdChannelContext*)
{
    P2PImplementNew* object = objectOf(device);
    return object != nullptr ? object->DownloadStop() : -1;
}

// Download positions are not offered: the callback is not kept, and the query below answers -1 as
// well.
int QdSetDownloadPositionCallback(__tagQdDeviceContext*, __tagQdChannelContext*, QdPositionCallback, void*)
{
    return -1;
}

int QdDownloadPosition(__tagQdDeviceContext*, __tagQdChannelContext*)
{
    return -1;
}

}  // extern "C"
