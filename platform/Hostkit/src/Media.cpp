// The media registrations: live video, PTZ and record search from the
// cameras, e-map pictures from the picture folder. Recorded video
// (playback, download, record pictures) has no source here: those
// registrations answer "no record data".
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

int QdSvrRegisterPlayback(const char*, __tagQdPlayBackParam*, QdSvrFrameCallback, void*,
                          QdSvrConnectionStatusCallback, QdSvrMessageCallback)
{
    return -4;
}

int QdSvrSetPlaybackStatusCallback(int id, QdSvrPlaybackStatusCallback, void*)
{
    return Registry::Instance().Find(id) ? 0 : -1;
}

int QdSvrPlaybackControl(int id, __tagQdPlayBackCtrl*, QdSvrPlaybackControlCallback, void*)
{
    return Registry::Instance().Find(id) ? 0 : -1;
}

int QdSvrSetPlaybackPositionCallback(int id, QdSvrPositionCallback, void*)
{
    return Registry::Instance().Find(id) ? 0 : -1;
}

int QdSvrUnRegisterPlayback(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterDownload(const char*, __tagQdPlayBackParam*, QdSvrFrameCallback, void*,
                          QdSvrConnectionStatusCallback, QdSvrMessageCallback)
{
    return -4;
}

int QdSvrSetDownloadPositionCallback(int id, QdSvrPositionCallback, void*)
{
    return Registry::Instance().Find(id) ? 0 : -1;
}

int QdSvrUnRegisterDownload(int id)
{
    return Registry::Instance().Close(id);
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

int QdSvrRegisterPictureDownload(__tagQdRecordElementParam*, int, QdSvrPictureDownloadCallback,
                                 QdSvrMessageCallback, void*)
{
    return -1;
}

int QdSvrUnRegisterPictureDownload(int id)
{
    return Registry::Instance().Close(id);
}

int QdSvrRegisterEMapPictureDownload(__tagQdEMapInfo* maps, int count, QdSvrEMapPictureDownloadCallback callback,
                                     QdSvrMessageCallback, void* user)
{
    if (maps == nullptr || count < 1 || callback == nullptr)
        return -1;
    std::vector<__tagQdEMapInfo> items(maps, maps + count);
    auto registration = Registry::Instance().Open();
    // Always on the reporting thread: the task answers the request first.
    Registry::Instance().Post([registration, items, callback, user]() mutable {
        std::vector<std::vector<uint8_t>> pictures(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            if (!hostkit::PictureFiles::Read(qd::readText(items[i].mapGuid), pictures[i]))
                pictures[i].clear();
            items[i].imageData = pictures[i].empty() ? nullptr : pictures[i].data();
            items[i].imageSize = static_cast<int32_t>(pictures[i].size());
        }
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
