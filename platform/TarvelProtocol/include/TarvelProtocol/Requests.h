// Request encoders (client end). Each writes one whole packet into buffer
// and returns its length, or -1 when an argument is not valid or the packet
// does not fit in size bytes. address is the server's address as the client
// connected to it; the device, storage, schedule and archive writes carry it
// in the token's place.
#pragma once

#include <qd/QdRecords.h>

#include <string>

namespace tarvelprotocol {

// Session. The user name and password of the record (64-byte fields at 1232
// and 1296) travel in the Authorization header.
int GetLoginReqEncode(const __tagQdDeviceParam* login, const std::string& address, unsigned int seq, char* buffer,
                      int size);
int GetLogoutReqEncode(const std::string& address, const std::string& token, unsigned int seq, char* buffer, int size);
int GetHeartBeatReqEncode(const std::string& address, const std::string& token, unsigned int seq, char* buffer,
                          int size);
int GetNotificationReqEncode(const std::string& token, const std::string& address, unsigned int seq, char* buffer,
                             int size);

// Queries.
int GetServerInfoReqEncode(const std::string& address, const std::string& token, unsigned int seq, char* buffer,
                           int size);
int GetUserInfoReqEncode(const std::string& address, const std::string& token, unsigned int seq, char* buffer,
                         int size);
// The user GUID of the first record is sent.
int GetChannelRightsInfoReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                                  const __tagQdUserChannelRights* rights, int count, char* buffer, int size);
// The user GUID of the record is sent.
int GetViewGroupsReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                           const __tagQdViewGroupInfo* info, char* buffer, int size);
// The view-group GUID of the record is sent.
int GetViewGroupDataReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                              const __tagQdViewGroupInfo* info, char* buffer, int size);
// The view group with its whole tree.
int GetSetViewGroupDataReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                                 const __tagQdViewGroup* group, char* buffer, int size);
int GetAllDeviceListReqEncode(const std::string& address, const std::string& token, unsigned int seq, char* buffer,
                              int size);
int GetUserDeviceListReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                               char* buffer, int size);

// Writes without a token.
int GetAddDeviceReqEncode(const std::string& address, unsigned int seq, const __tagQdDeviceParam* devices,
                          int deviceCount, const __tagQdChannelParam* channels, int channelCount, char* buffer,
                          int size);
int GetUpdateDeviceReqEncode(const std::string& address, unsigned int seq, const __tagQdDeviceParam* devices,
                             int deviceCount, const __tagQdChannelParam* channels, int channelCount, char* buffer,
                             int size);
int GetDeleteDeviceReqEncode(const std::string& address, unsigned int seq, const __tagQdDeviceParam* devices,
                             int deviceCount, const __tagQdChannelParam* channels, int channelCount, char* buffer,
                             int size);
int GetAddStorageReqEncode(const std::string& address, unsigned int seq, const __tagQdStorageInfo* storage,
                           int count, char* buffer, int size);
int GetUpdateStorageReqEncode(const std::string& address, unsigned int seq, const __tagQdStorageInfo* storage,
                              int count, char* buffer, int size);
int GetDeleteStorageReqEncode(const std::string& address, unsigned int seq, const __tagQdStorageInfo* storage,
                              int count, char* buffer, int size);
int GetAddScheduleReqEncode(const std::string& address, unsigned int seq, const __tagQdChannelScheduleInfo* schedules,
                            int count, char* buffer, int size);
int GetUpdateScheduleReqEncode(const std::string& address, unsigned int seq,
                               const __tagQdChannelScheduleInfo* schedules, int count, char* buffer, int size);
int GetDeleteScheduleReqEncode(const std::string& address, unsigned int seq,
                               const __tagQdChannelScheduleInfo* schedules, int count, char* buffer, int size);
int GetAddArchiveReqEncode(const std::string& address, unsigned int seq, const __tagQdArchiveinfo* archives,
                           int count, char* buffer, int size);
int GetUpdateArchiveReqEncode(const std::string& address, unsigned int seq, const __tagQdArchiveinfo* archives,
                              int count, char* buffer, int size);
int GetDeleteArchiveReqEncode(const std::string& address, unsigned int seq, const __tagQdArchiveinfo* archives,
                              int count, char* buffer, int size);

// E-maps and alarms. GetEMapInfo sends the set's user GUID; SetEMapInfo the
// set with its maps (without pictures) and items.
int GetEMapInfoReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                         const __tagQdUserEMapInfo* maps, char* buffer, int size);
int GetSetEMapInfoReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                            const __tagQdUserEMapInfo* maps, char* buffer, int size);
int GetSearchHistoryAlarmReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                                   const __tagQdSearchAlarmParam* search, char* buffer, int size);
// One "image/map; charset=utf-8" upload: count, index, the map's identifier
// (36 bytes) and the picture. contentType "image/map" gets its charset.
int GetUploadPictureDataEncode(const std::string& address, int count, int index, const std::string& mapId,
                               const std::string& contentType, const void* picture, int pictureLength, char* buffer,
                               int size);

// Media.
int GetRealPlayStartReqEncode(const std::string& token, const std::string& channelGuid, int streamType,
                              const std::string& address, unsigned int seq, char* buffer, int size);
int GetPtzReqEncode(const std::string& token, const std::string& channelGuid, const __tagQdPtzParam* ptz,
                    const std::string& address, unsigned int seq, char* buffer, int size);
int GetSearchRecordReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                             const std::string& channelGuid, const __tagQdSearchRecordParam* search, char* buffer,
                             int size);
// The record's play GUID is sent as PlayGuid, its elements with it.
int GetPlaybackRecordReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                               const std::string& channelGuid, const __tagQdPlayBackParam* playback, char* buffer,
                               int size);
int GetDownloadRecordReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                               const std::string& channelGuid, const __tagQdPlayBackParam* download, char* buffer,
                               int size);
int GetPlaybackControlReqEncode(const std::string& token, const std::string& channelGuid,
                                const __tagQdPlayBackCtrl* control, const std::string& address, unsigned int seq,
                                char* buffer, int size);
int GetManualRecordReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                             const std::string& channelGuid, char* buffer, int size);
int GetDownloadPictureReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                                const __tagQdRecordElementParam* items, int count, char* buffer, int size);
// Each map travels as a picture item: its GUID as mapId, its image path as
// picturePath.
int GetDownloadEMapPictureReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                                    const __tagQdEMapInfo* maps, int count, char* buffer, int size);

} // namespace tarvelprotocol
