// The media registrations: live video, PTZ, record search, playback,
// download and record pictures from the cameras, e-map pictures from the
// picture folder.
#include "DeviceRoad.h"
#include "PictureFiles.h"
#include "Registry.h"

#include <qd/QdBase.h>
#include <qd/QdServerSDK.h>

#include <memory>
#include <vector>

using hostkit::DeviceRoad;
using hostkit::Registry;

extern "C" {

// Registering and starting live video are two calls; the id returned here is what the start, PTZ
// and unregister calls below take. Unlike playback and download, this one passes the status and
// message callbacks on.
int QdSvrRegisterRealplay(const char* channelGuid, int streamType, QdSvrFrameCallback frameCallback, void* user,
                          QdSvrConnectionStatusCallback statusCallback, QdSvrMessageCallback messageCallback)
{
    return DeviceRoad::RegisterLive(channelGuid, streamType, frameCallback, user, statusCallback, messageCallback);
}

int QdSvrStartRealplay(int id)
{
    return DeviceRoad::StartLive(id);
}

int QdSvrPtzControl(int id, const __tagQdPtzParam* ptz)
{
    return DeviceRoad::Ptz(id, ptz);
}

int QdSvrUnRegisterRealplay(int id)
{
    return DeviceRoad::UnregisterLive(id);
}

// The connection status and message callbacks are accepted to fit the SDK signature but dropped,
// so a caller hears nothing through them. Playback and download share RegisterRecorded and its
// parameter type; the leading true selects playback, false download.
int QdSvrRegisterPlayback(const char* channelGuid, __tagQdPlayBackParam* playback, QdSvrFrameCallback frameCallback,
                          void* user, QdSvrConnectionStatusCallback, QdSvrMessageCallback)
{
    return DeviceRoad::RegisterRecorded(true, channelGuid, playback, frameCallback, user);
}

int QdSvrSetPlaybackStatusCallback(int id, QdSvrPlaybackStatusCallback callback, void* user)
{
    return DeviceRoad::SetPlaybackStatus(id, callback, user);
}

int QdSvrPlaybackControl(int id, __tagQdPlayBackCtrl* control, QdSvrPlaybackControlCallback callback, void* user)
{
    return DeviceRoad::ControlPlayback(id, control, callback, user);
}

int QdSvrSetPlaybackPositionCallback(int id, QdSvrPositionCallback callback, void* user)
{
    return DeviceRoad::SetPosition(id, true, callback, user);
}

// Takes the same path as QdSvrUnRegisterDownload: the release passes only the id, not which of the
// two kinds it was.
int QdSvrUnRegisterPlayback(int id)
{
    return DeviceRoad::UnregisterRecorded(id);
}

int QdSvrRegisterDownload(const char* channelGuid, __tagQdPlayBackParam* download, QdSvrFrameCallback frameCallback,
                          void* user, QdSvrConnectionStatusCallback, QdSvrMessageCallback)
{
    return DeviceRoad::RegisterRecorded(false, channelGuid, download, frameCallback, user);
}

int QdSvrSetDownloadPositionCallback(int id, QdSvrPositionCallback callback, void* user)
{
    return DeviceRoad::SetPosition(id, false, callback, user);
}

int QdSvrUnRegisterDownload(int id)
{
    return DeviceRoad::UnregisterRecorded(id);
}

int QdSvrRegisterRecordSearch(const char* channelGuid, __tagQdSearchRecordParam* search,
                              QdSvrRecordSearchCallback callback, void* user)
{
    return DeviceRoad::SearchRecord(channelGuid, search, callback, user);
}

int QdSvrUnRegisterRecordSearch(int id)
{
    return DeviceRoad::UnregisterSearch(id);
}

// The message callback is dropped here too. Note the argument order: it stands before user, while
// the playback and download calls take user first.
int QdSvrRegisterPictureDownload(__tagQdRecordElementParam* items, int count, QdSvrPictureDownloadCallback callback,
                                 QdSvrMessageCallback, void* user)
{
    return DeviceRoad::RegisterPictures(items, count, callback, user);
}

// Closes the id directly in the Registry, so it waits for a running callback of that id and gives
// -1 for one that is not open.
int QdSvrUnRegisterPictureDownload(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterEMapPictureDownload(__tagQdEMapInfo* maps, int count, QdSvrEMapPictureDownloadCallback callback,
                                     QdSvrMessageCallback, void* user)
{
    // Refused before an id is opened, so a failed call leaves nothing to unregister.
    if (maps == nullptr || count < 1 || callback == nullptr)
        return -1;
    // The task runs after this call may have returned, so it works on its own copy of the records
    // and the caller's array is left unchanged.
    std::vector<__tagQdEMapInfo> items(maps, maps + count);
    auto registration = Registry::Instance().Open();
    // Always on the reporting thread: the task answers the request first.
    Registry::Instance().Post([registration, items, callback, user]() mutable {
        // Owns the picture bytes that imageData points into. It is sized once, so the pointers
        // stay valid through the callback, but it dies with the task: a callback must copy what it
        // wants to keep.
        std::vector<std::vector<uint8_t>> pictures(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            // Read can return false with bytes already filled in, as for a file over the size
            // limit, so the buffer is emptied. That map is still reported, with a null imageData
            // and size 0, and the callback gets as many items as were asked for.
            if (!hostkit::PictureFiles::Read(qd::readText(items[i].mapGuid), pictures[i]))
                pictures[i].clear();
            items[i].imageData = pictures[i].empty() ? nullptr : pictures[i].data();
            items[i].imageSize = static_cast<int32_t>(pictures[i].size());
        }
        // The files are read before the call lock is taken, so an unregister waits at most for the
        // callback and not for the disk. If the id was closed meanwhile, the pictures are
        // discarded unreported.
        hostkit::CallWhileOpen(registration,
                               [&] { callback(items.data(), static_cast<int>(items.size()), user); });
    });
    return registration->id;
}

int QdSvrUnRegisterEMapPictureDownload(int id)
{
    return Registry::Instance().Close(id);
}

} // extern "C"
