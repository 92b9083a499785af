// The entry points of one loaded access plug-in and of the display bridge,
// looked up once by name; an entry the library does not export stays null.
#pragma once

#include <qd/QdAccessPlugin.h>
#include <qd/QdContext.h>
#include <qd/QdDisplayPlugin.h>

namespace qdsdk {

// The null initialisers matter: a local table would otherwise hold garbage, and tests such as
// EventHandle's for QdStartEvent would pass on it. Calling a null entry is undefined behaviour, so
// test an entry before its first use and decide there what its absence means. The pointers are
// bare addresses that don't keep the library loaded; neither the table nor a copy of it may be
// called through after the library is unloaded.
struct AccessEntries {
    PFN_QdNetAccessInitialize QdNetAccessInitialize = nullptr;
    PFN_QdNetAccessCleanup QdNetAccessCleanup = nullptr;
    PFN_QdConnectDevice QdConnectDevice = nullptr;
    PFN_QdDisConnectDevice QdDisConnectDevice = nullptr;
    PFN_QdLoginDevice QdLoginDevice = nullptr;
    PFN_QdLogoutDevice QdLogoutDevice = nullptr;
    PFN_QdSetAutoConnect QdSetAutoConnect = nullptr;
    PFN_QdStartSearchDevice QdStartSearchDevice = nullptr;
    PFN_QdStopSearchDevice QdStopSearchDevice = nullptr;
    PFN_QdOpenRealplay QdOpenRealplay = nullptr;
    PFN_QdCloseRealplay QdCloseRealplay = nullptr;
    PFN_QdPtzControl QdPtzControl = nullptr;
    PFN_QdSearchRecord QdSearchRecord = nullptr;
    PFN_QdPlaybackRecord QdPlaybackRecord = nullptr;
    PFN_QdPlaybackCtrl QdPlaybackCtrl = nullptr;
    PFN_QdPlaybackStop QdPlaybackStop = nullptr;
    PFN_QdDownloadRecord QdDownloadRecord = nullptr;
    PFN_QdDownloadStop QdDownloadStop = nullptr;
    // Null doesn't rule out events: EventHandle::open() then accepts a server whose QdStartEvent
    // is present.
    PFN_QdEvent QdEvent = nullptr;
    // Optional for EventHandle::close(), which simply skips it when null, whereas a missing start,
    // stop, add or delete entry gives -1.
    PFN_QdCloseEvent QdCloseEvent = nullptr;
    // EventHandle passes null and 0 ahead of the channel array and its count, here and for
    // QdDelEventParam.
    PFN_QdAddEventParam QdAddEventParam = nullptr;
    PFN_QdDelEventParam QdDelEventParam = nullptr;
    PFN_QdSetEventCallback QdSetEventCallback = nullptr;
    PFN_QdStartEvent QdStartEvent = nullptr;
    PFN_QdStopEvent QdStopEvent = nullptr;
    PFN_QdGetNetParam QdGetNetParam = nullptr;
    PFN_QdGetServerParam QdGetServerParam = nullptr;
    PFN_QdSetStorageParam QdSetStorageParam = nullptr;
    PFN_QdGetDeviceParam QdGetDeviceParam = nullptr;
    PFN_QdGetUserParam QdGetUserParam = nullptr;
    PFN_QdGetChannelRightsParam QdGetChannelRightsParam = nullptr;
    PFN_QdGetViewGroupInfo QdGetViewGroupInfo = nullptr;
    PFN_QdGetViewGroupData QdGetViewGroupData = nullptr;
    PFN_QdGetEMap QdGetEMap = nullptr;
    PFN_QdDownloadPicture2 QdDownloadPicture2 = nullptr;
    PFN_QdDownloadEMapPicture QdDownloadEMapPicture = nullptr;
    PFN_QdSendHeartbeat QdSendHeartbeat = nullptr;
};

// Kept apart from AccessEntries because the two are filled from different libraries. The same
// rules hold: a new entry needs its null initialiser, and its PFN type must match the exported
// function exactly, since a pointer looked up by name is cast without any check of its signature.
struct DisplayEntries {
    PFN_QdCodecOutputInitialize QdCodecOutputInitialize = nullptr;
    PFN_QdCodecOutputCleanup QdCodecOutputCleanup = nullptr;
    PFN_QdOpenCodecObject QdOpenCodecObject = nullptr;
    PFN_QdCreatePlayWindow QdCreatePlayWindow = nullptr;
    PFN_QdStartPlay QdStartPlay = nullptr;
    PFN_QdSetVideoDrawCallback QdSetVideoDrawCallback = nullptr;
    PFN_QdSetPlayerPositionCallback QdSetPlayerPositionCallback = nullptr;
    PFN_QdSetPlayerMessageCallback QdSetPlayerMessageCallback = nullptr;
    PFN_QdInputData QdInputData = nullptr;
    PFN_QdGetVideoSize QdGetVideoSize = nullptr;
    PFN_QdStopPlay QdStopPlay = nullptr;
    PFN_QdCloseCodecObject QdCloseCodecObject = nullptr;
    PFN_QdPaintShape QdPaintShape = nullptr;
    PFN_QdPaintClean QdPaintClean = nullptr;
    PFN_QdShowRect QdShowRect = nullptr;
    PFN_QdOpenSound QdOpenSound = nullptr;
    PFN_QdCloseSound QdCloseSound = nullptr;
    PFN_QdStartRecord QdStartRecord = nullptr;
    PFN_QdStopRecord QdStopRecord = nullptr;
    PFN_QdSnapshot QdSnapshot = nullptr;
    PFN_QdRefreshWindow QdRefreshWindow = nullptr;
    PFN_QdCreateRecordObject QdCreateRecordObject = nullptr;
    PFN_QdInputRecordData QdInputRecordData = nullptr;
    PFN_QdCloseRecordObject QdCloseRecordObject = nullptr;
    PFN_QdSetDisplayMode QdSetDisplayMode = nullptr;
    PFN_QdSetFishEyeMode QdSetFishEyeMode = nullptr;
    PFN_QdSetFisheyeLookAt QdSetFisheyeLookAt = nullptr;
    // Optional: a bridge without it keeps what it holds across a seek.
    PFN_QdPlayerCtrl QdPlayerCtrl = nullptr;
};

} // namespace qdsdk
