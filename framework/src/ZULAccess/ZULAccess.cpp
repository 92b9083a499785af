// The entry points of the plug-in. Each checks its context and hands the
// call to the per-device object in the device context's object slot.
// These are the only symbols the plug-in exports.
#pragma GCC visibility push(default)
#include <qd/QdAccessPlugin.h>
#pragma GCC visibility pop

#include "ZULImplement.h"

#include <cstdio>
#include <memory>

using netaccess_zul::ZULImplement;

namespace {

// Callers pass __FUNCTION__, so the line printed to standard output carries the exported symbol's
// own name.
void printEntry(const char* name)
{
    std::printf("@@@ Plugin Implement %s\n", name);
}

// Null means the device is not connected, or is disconnected again, and callers answer -1 for it.
// The cast is not checked at run time: the slot must hold nothing but the pointer QdConnectDevice
// put there.
ZULImplement* objectOf(__tagQdDeviceContext* device)
{
    return device != nullptr ? static_cast<ZULImplement*>(device->header.object) : nullptr;
}

// An empty list counts as no channel, so a non-null result stands for a context with at least one
// record.
const __tagQdChannelParam* channelOf(__tagQdChannelContext* channel)
{
    if (channel == nullptr || channel->channelCount < 1)
        return nullptr;
    return channel->channels;
}

// A virtual view of a fisheye device: channel numbers above 0 on type 208.
bool fisheyeView(__tagQdDeviceContext* device, const __tagQdChannelParam& channel)
{
    // On a fisheye device channel 0 is not a view and keeps its own stream type, while channel 1
    // and above are views.
    return device->devices != nullptr && device->devices[0].deviceType == QD_DEVICE_TYPE_FISHEYE &&
           channel.number > 0;
}

}  // namespace

extern "C" {

int QdNetAccessInitialize(int)
{
    return ZULImplement::CnbSdkInit();
}

int QdNetAccessCleanup(int)
{
    return ZULImplement::CnbSdkRelease();
}

// The context is ignored because the values are process-wide: Connect reads the wait afresh for
// whichever device is connected next.
int QdSetWaitTime(void*, int waitSeconds, int tries, int intervalSeconds)
{
    return ZULImplement::SetWaitTime(waitSeconds, tries, intervalSeconds);
}

int QdConnectDevice(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    // A filled slot is refused, since overwriting it would lose the only pointer to the object of
    // the earlier connect.
    if (device == nullptr || device->header.object != nullptr || device->devices == nullptr)
        return -1;
    const __tagQdDeviceParam& record = device->devices[0];
    // Owned locally until the device has answered. After a failed test the object is destroyed on
    // return and the slot stays null, so the host can simply connect again.
    auto object = std::make_unique<ZULImplement>();
    // The last argument is the login flag of the connection record: 1 for a QD_DEVICE_TYPE_DVR
    // device, 0 for other types.
    int result = object->Connect(qd::readText(record.address), record.port, qd::readText(record.userName),
                                 qd::readText(record.password), qd::readText(record.guid),
                                 record.deviceType == QD_DEVICE_TYPE_DVR ? 1 : 0);
    // From here the context owns the object, until QdDisConnectDevice takes it back.
    if (result >= 0)
        device->header.object = object.release();
    return result;
}

int QdDisConnectDevice(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    if (object == nullptr)
        return -1;
    // Takes the object back from the context. It is deleted when this function returns, after the
    // slot has been cleared, and its destructor logs out if the host has not. A second disconnect
    // finds a null slot and gets -1.
    std::unique_ptr<ZULImplement> owned(object);
    owned->DisConnect();
    device->header.object = nullptr;
    return 0;
}

// Gives 0 for a device that is already logged in as well, and -1 when it is not connected or the
// login is refused.
int QdLoginDevice(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->Login() : -1;
}

int QdLogoutDevice(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->Logout() : -1;
}

int QdSetAutoConnect(__tagQdDeviceContext* device, int on)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->SetAutoConnect(on) : -1;
}

// A search belongs to no device object. The owner is tested for null and not passed on.
int QdStartSearchDevice(void* owner, int reserved, QdResultCallback callback, void* user)
{
    printEntry(__FUNCTION__);
    if (owner == nullptr)
        return -1;
    return ZULImplement::StartSearchDevice(reserved, callback, user);
}

// Answers 0 for a null owner too, but then stops nothing.
int QdStopSearchDevice(void* owner)
{
    printEntry(__FUNCTION__);
    if (owner != nullptr)
        ZULImplement::StopSearchDevice();
    return 0;
}

int QdGetVersion(__tagQdDeviceContext* device, __tagQdVersionInfo* version)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->GetVersion(version) : -1;
}

int QdOpenRealplay(__tagQdDeviceContext* device, __tagQdChannelContext* channel, QdDataCallback callback, void* user)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    const __tagQdChannelParam* record = channelOf(channel);
    // Both tests come first because fisheyeView takes a reference to the record and RealPlayStart
    // reads channels[0] without a check of its own.
    if (object == nullptr || record == nullptr)
        return -1;
    // A fisheye device's virtual views all come from its main stream.
    if (fisheyeView(device, *record))
        channel->channels[0].streamType = QD_STREAM_MAIN;
    // The stream type set above is written into the host's own record and stays there after the
    // call. The object keeps the channel pointer for its frames, so the context must live until
    // QdCloseRealplay.
    return object->RealPlayStart(channel, callback, user);
}

// The channel is ignored: an object holds one live handle, and that stream is the one closed.
int QdCloseRealplay(__tagQdDeviceContext* device, __tagQdChannelContext*)
{
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->RealPlayStop() : -1;
}

int QdPtzControl(__tagQdDeviceContext* device, __tagQdChannelContext*, __tagQdPtzParam* ptz)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    if (object == nullptr || ptz == nullptr)
        return -1;
    return object->CtrlPtz(ptz);
}

int QdSearchRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdSearchRecordParam* search,
                   QdRecordCallback callback, void* user)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    const __tagQdChannelParam* record = channelOf(channel);
    // The record is tested before fisheyeView uses it. Virtual views are turned away: on a fisheye
    // device channel 2 gives -1, while channel 0 is searched.
    if (object == nullptr || record == nullptr || search == nullptr || fisheyeView(device, *record))
        return -1;
    return object->SearchRecord(channel, search->startTime, search->stopTime, search->recordMode, callback, user);
}

int QdPlaybackRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackParam* playback,
                     QdDataCallback callback, void* user)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    const __tagQdChannelParam* record = channelOf(channel);
    // The same rule as for the search, so a view that cannot be searched cannot be played back
    // either.
    if (object == nullptr || record == nullptr || playback == nullptr || fisheyeView(device, *record))
        return -1;
    return object->PlaybackRecord(device, channel, playback, callback, user);
}

int QdPlaybackCtrl(__tagQdDeviceContext* device, __tagQdChannelContext*, __tagQdPlayBackCtrl* control)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    if (object == nullptr || control == nullptr)
        return -1;
    return object->PlaybackCtrl(control);
}

int QdPlaybackStop(__tagQdDeviceContext* device, __tagQdChannelContext*)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->PlaybackStop() : -1;
}

int QdDownloadRecord(__tagQdDeviceContext* device, __tagQdChannelContext* channel, __tagQdPlayBackParam* playback,
                     QdDataCallback callback, void* user)
{
    ZULImplement* object = objectOf(device);
    if (object == nullptr || channelOf(channel) == nullptr || playback == nullptr)
        return -1;
    return object->DownloadRecord(device, channel, playback, callback, user);
}

int QdDownloadStop(__tagQdDeviceContext* device, __tagQdChannelContext*)
{
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->DownloadStop() : -1;
}

// Always refused. The host learns of a finished download through its data callback instead, from a
// record without data that carries the stop time.
int QdSetDownloadPositionCallback(__tagQdDeviceContext*, __tagQdChannelContext*, QdPositionCallback, void*)
{
    return -1;
}

int QdDownloadPosition(__tagQdDeviceContext*, __tagQdChannelContext*)
{
    return -1;
}

// Has to come before QdAddEventParam and QdDelEventParam, which answer -1 while the object holds
// no alarm tracker.
int QdEvent(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->CreateEvent() : -1;
}

int QdCloseEvent(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->CloseEvent() : -1;
}

// Each subscription is entered with the event callback set at that moment, so call
// QdSetEventCallback first.
int QdAddEventParam(__tagQdDeviceContext* device, void*, int, const __tagQdChannelParam* channels, int count)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->AddAlarmParam(channels, count) : -1;
}

int QdDelEventParam(__tagQdDeviceContext* device, void*, int, const __tagQdChannelParam* channels, int count)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->DelAlarmParam(channels, count) : -1;
}

// The callback serves more than alarms: connection, stream and upgrade events go to it too, and
// are dropped while it is null.
int QdSetEventCallback(__tagQdDeviceContext* device, QdEventCallback callback, void* user)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->SetAlarmCallback(callback, user) : -1;
}

// Changes nothing on a connected device and answers 0. Reports are queued from QdEvent on until
// QdCloseEvent.
int QdStartEvent(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->AlarmStart() : -1;
}

int QdStopEvent(__tagQdDeviceContext* device)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    return object != nullptr ? object->AlarmStop() : -1;
}

// The result callback and its user pointer are not used: the outcome is the return value alone.
int QdSetNetParam(__tagQdDeviceContext* device, int, __tagQdDeviceNetParam* net, int count, QdResultCallback,
                  void*)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    if (object == nullptr || net == nullptr)
        return -1;
    return object->SetNetParam(net, count);
}

int QdGetNetParam(__tagQdDeviceContext* device, int, __tagQdDeviceNetParam* net, int count, QdResultCallback,
                  void*)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    if (object == nullptr || net == nullptr)
        return -1;
    return object->GetNetParam(net, count);
}

// The return value tells only how the start of the upload went. Progress and outcome arrive
// through the event callback, so it must be set beforehand.
int QdUpgrade(__tagQdDeviceContext* device, const char* path)
{
    printEntry(__FUNCTION__);
    ZULImplement* object = objectOf(device);
    if (object == nullptr || path == nullptr)
        return -1;
    return object->Upgrade(path);
}

}  // extern "C"
