// Server SDK (Hostkit): the server behind the forwarding service. Plain C
// functions over the shared records. Ids are ints; 0 and above are valid,
// negative means refused. Records handed in stay valid until the matching
// release; data given to a callback is valid only during the call. Every
// callback carries the user value given at registration, unchanged, and may
// come on a server SDK thread or inside the registration call.
#pragma once

#include <qd/QdAccessPlugin.h>
#include <qd/QdBase.h>
#include <qd/QdEnums.h>
#include <qd/QdRecords.h>

extern "C" {

// ---------------------------------------------------------------------------
// Life; results are not looked at.
int QdSvrInitialize();
int QdSvrCleanup();

// ---------------------------------------------------------------------------
// Login. QdRegisterSvrLogin answers at once with a login id: -1 when the
// credentials are refused, QD_SVR_LOGIN_UNVERIFIED when they could not be
// checked (the configuration database is unreachable); user name at 1232 and password at 1296 of
// the record. A session ends with QdSvrLogout then QdSvrUnRegisterLogin; an
// UnRegisterLogin before the logout leaves the login usable, and a second
// one changes nothing.
#define QD_SVR_LOGIN_UNVERIFIED (-2)
int QdRegisterSvrLogin(const __tagQdDeviceParam* credentials, int count);
int QdSvrLogout(int loginId);
int QdSvrUnRegisterLogin(int loginId);
// What the user of a login may do, read from the database at each call so
// that a changed right counts at once. QdSvrLoginUserType: the user's type
// (QdUserType), -1 for an unknown login or when it cannot be read.
// QdSvrLoginChannelRights: the user's rights on the channel: 0 found, -1
// none (the record all zero).
int QdSvrLoginUserType(int loginId);
int QdSvrLoginChannelRights(int loginId, const char* channelGuid, __tagQdUserChannelRights* rights);

// ---------------------------------------------------------------------------
// Server events and broadcast.
int QdSvrRegisterEventCallback(QdSvrEventCallback callback, void* user);
int QdSvrStartEvent(int eventId);
int QdSvrStopEvent(int eventId);
int QdSvrUnRegisterEventCallback(int eventId);
int QdSvrRegisterBroadcast();
int QdSvrUnRegisterBroadcast(int broadcastId);

// ---------------------------------------------------------------------------
// Management registrations: each returns an object id and reports through
// its result callback; the matching release takes the id.
int QdSvrRegisterGetServerParam(__enumQdDeviceReqType type, __tagQdServerInfo* servers, int count,
                                QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterGetServerParam(int id);

int QdSvrRegisterGetUserParam(__enumQdDeviceReqType type, __tagQdUserInfo* users, int count,
                              QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterGetUserParam(int id);

int QdSvrRegisterGetViewGroupInfo(__enumQdDeviceReqType type, __tagQdViewGroupInfo* info,
                                  QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterGetViewGroupInfo(int id);

int QdSvrRegisterGetViewGroupData(__enumQdDeviceReqType type, __tagQdViewGroupInfo* info,
                                  QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterGetViewGroupData(int id);

// The view group with its whole tree.
int QdSvrRegisterSetViewGroupData(__enumQdDeviceReqType type, __tagQdViewGroup* group,
                                  QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterSetViewGroupData(int id);

// Types 1-3 add, update, delete; 6 every device; 5 the session user's devices.
int QdSvrRegisterDeviceParam(__enumQdDeviceReqType type, __tagQdDeviceParam* devices, int deviceCount,
                             __tagQdChannelParam* channels, int channelCount,
                             QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterDeviceParam(int id);

int QdSvrRegisterStorageParam(__enumQdDeviceReqType type, __tagQdStorageInfo* storage, int count,
                              QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterStorageParam(int id);

int QdSvrRegisterChannelScheduleParam(__enumQdDeviceReqType type, __tagQdChannelScheduleInfo* schedules,
                                      int count, QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterChannelScheduleParam(int id);

int QdSvrRegisterRecordSearch(const char* channelGuid, __tagQdSearchRecordParam* search,
                              QdSvrRecordSearchCallback callback, void* user);
int QdSvrUnRegisterRecordSearch(int id);

int QdSvrRegisterArchiveParam(__enumQdDeviceReqType type, __tagQdArchiveinfo* archives, int count,
                              QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterArchiveParam(int id);

int QdSvrRegisterGetChannelRightsInfo(__enumQdDeviceReqType type, __tagQdUserChannelRights* rights, int count,
                                      QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterGetChannelRightsInfo(int id);

// The user's map set, its arrays not given.
int QdSvrRegisterGetEMap(__enumQdDeviceReqType type, __tagQdUserEMapInfo* maps,
                         QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterGetEMap(int id);

// The map set with its map and item arrays.
int QdSvrRegisterSetEMap(__enumQdDeviceReqType type, __tagQdUserEMapInfo* maps,
                         QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterSetEMap(int id);

// One map with its picture bytes; called with count 1 and no callback.
int QdSvrRegisterEMapPictureUpload(__tagQdEMapInfo* map, int count, QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterEMapPictureUpload(int id);

// The search with its channel array.
int QdSvrRegisterSearchHistoryAlarm(__enumQdDeviceReqType type, __tagQdSearchAlarmParam* search,
                                    QdSvrResultCallback callback, void* user);
int QdSvrUnRegisterSearchHistoryAlarm(int id);

// ---------------------------------------------------------------------------
// Media. Registrations return an id; -2 means the channel is disabled, -4
// (playback and download) that there is no record data, other negatives
// failure. The release ends the stream or transfer.
int QdSvrRegisterRealplay(const char* channelGuid, int streamType, QdSvrFrameCallback frameCallback, void* user,
                          QdSvrConnectionStatusCallback statusCallback, QdSvrMessageCallback messageCallback);
int QdSvrStartRealplay(int id);
int QdSvrPtzControl(int id, const __tagQdPtzParam* ptz);
int QdSvrUnRegisterRealplay(int id);

int QdSvrRegisterPlayback(const char* channelGuid, __tagQdPlayBackParam* playback,
                          QdSvrFrameCallback frameCallback, void* user,
                          QdSvrConnectionStatusCallback statusCallback, QdSvrMessageCallback messageCallback);
int QdSvrSetPlaybackStatusCallback(int id, QdSvrPlaybackStatusCallback callback, void* user);
// The answer comes later through the callback.
int QdSvrPlaybackControl(int id, __tagQdPlayBackCtrl* control, QdSvrPlaybackControlCallback callback, void* user);
int QdSvrSetPlaybackPositionCallback(int id, QdSvrPositionCallback callback, void* user);
int QdSvrUnRegisterPlayback(int id);

int QdSvrRegisterDownload(const char* channelGuid, __tagQdPlayBackParam* download,
                          QdSvrFrameCallback frameCallback, void* user,
                          QdSvrConnectionStatusCallback statusCallback, QdSvrMessageCallback messageCallback);
int QdSvrSetDownloadPositionCallback(int id, QdSvrPositionCallback callback, void* user);
int QdSvrUnRegisterDownload(int id);

// Pictures come later through the callback.
int QdSvrRegisterPictureDownload(__tagQdRecordElementParam* items, int count,
                                 QdSvrPictureDownloadCallback callback, QdSvrMessageCallback messageCallback,
                                 void* user);
int QdSvrUnRegisterPictureDownload(int id);

int QdSvrRegisterEMapPictureDownload(__tagQdEMapInfo* maps, int count,
                                     QdSvrEMapPictureDownloadCallback callback, QdSvrMessageCallback messageCallback,
                                     void* user);
int QdSvrUnRegisterEMapPictureDownload(int id);

} // extern "C"
