// The cameras behind the server, reached through the client SDK layer: one
// device login per configured device and one live stream per channel and
// stream type, shared by every registration that shows it; playbacks,
// downloads and record pictures from the devices' recordings.
#pragma once

#include <qd/QdAccessPlugin.h>
#include <qd/QdRecords.h>

namespace hostkit {

class DeviceRoad {
public:
    static void Initialize();
    // Ends every stream and device login.
    static void Cleanup();

    // An id of 0 or more; -2 for a channel that is not configured or whose
    // device cannot be reached, -1 on bad arguments.
    static int RegisterLive(const char* channelGuid, int streamType, QdSvrFrameCallback frame, void* user,
                            QdSvrConnectionStatusCallback status, QdSvrMessageCallback message);
    // Joins the registration to its channel's stream (started on demand).
    static int StartLive(int id);
    static int Ptz(int id, const __tagQdPtzParam* ptz);
    // Returns once no callback of the id runs; the channel's stream ends
    // with its last registration.
    static int UnregisterLive(int id);

    // A record search on the channel's device; one report through the
    // callback (the records found, or -1 and none).
    static int SearchRecord(const char* channelGuid, const __tagQdSearchRecordParam* search,
                            QdSvrRecordSearchCallback callback, void* user);
    static int UnregisterSearch(int id);

    // A playback (started at once: frames, status events, positions,
    // control) or a download of recorded video; ids as RegisterLive, and -4
    // for a piece request without its piece.
    static int RegisterRecorded(bool playback, const char* channelGuid, const __tagQdPlayBackParam* param,
                                QdSvrFrameCallback frame, void* user);
    static int SetPlaybackStatus(int id, QdSvrPlaybackStatusCallback callback, void* user);
    static int SetPosition(int id, bool playback, QdSvrPositionCallback callback, void* user);
    // The answer follows through the callback.
    static int ControlPlayback(int id, const __tagQdPlayBackCtrl* control, QdSvrPlaybackControlCallback callback,
                               void* user);
    static int UnregisterRecorded(int id);
    // One report with the JPEG of each record's first key frame (size 0:
    // none), fetched by downloads on the reporting thread.
    static int RegisterPictures(const __tagQdRecordElementParam* items, int count,
                                QdSvrPictureDownloadCallback callback, void* user);
};

} // namespace hostkit
