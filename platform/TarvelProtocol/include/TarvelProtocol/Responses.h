// Response encoders (service end). Each takes the result code and the
// request's sequence number first, writes one whole packet into buffer and
// returns its length, or -1 when an argument is not valid or the packet does
// not fit in size bytes. Records may be null with a count of 0.
#pragma once

#include <qd/QdRecords.h>

#include <string>

namespace tarvelprotocol {

// The Login answer's result when the server could not verify the
// credentials, told apart from a refusal (1).
constexpr int kLoginServerFailure = 10;
int GetLoginRespEncode(int result, const std::string& token, unsigned int seq, char* buffer, int size);
int GetLogoutRespEncode(int result, unsigned int seq, char* buffer, int size);
// Carries no result code.
int GetHeartBeatRespEncode(unsigned int seq, char* buffer, int size);
int GetNotificationRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetPtzRespEncode(int result, unsigned int seq, char* buffer, int size);

int GetServerInfoRespEncode(int result, unsigned int seq, const __tagQdServerInfo* servers, int count, char* buffer,
                            int size);
// The user records go without their passwords.
int GetUserInfoRespEncode(int result, unsigned int seq, const __tagQdUserInfo* users, int count, char* buffer,
                          int size);
int GetChannelRightsInfoRespEncode(int result, unsigned int seq, const __tagQdUserChannelRights* rights, int count,
                                   char* buffer, int size);
int GetViewGroupsRespEncode(int result, unsigned int seq, const __tagQdViewGroupInfo* groups, int count,
                            char* buffer, int size);
// The view group's header and its content (either may be null).
int GetViewGroupDataRespEncode(int result, unsigned int seq, const __tagQdViewGroupInfo* info,
                               const __tagQdViewGroupData* data, char* buffer, int size);
int GetSetViewGroupDataRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetAllDeviceListRespEncode(int result, unsigned int seq, const __tagQdDeviceParam* devices, int deviceCount,
                               const __tagQdChannelParam* channels, int channelCount, char* buffer, int size);
int GetUserDeviceListRespEncode(int result, unsigned int seq, const __tagQdDeviceParam* devices, int deviceCount,
                                const __tagQdChannelParam* channels, int channelCount, char* buffer, int size);

int GetAddDeviceRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetUpdateDeviceRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetDeleteDeviceRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetAddStorageRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetUpdateStorageRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetDeleteStorageRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetAddScheduleRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetUpdateScheduleRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetDeleteScheduleRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetAddArchiveRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetUpdateArchiveRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetDeleteArchiveRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetManualRecordRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetSetEMapInfoRespEncode(int result, unsigned int seq, char* buffer, int size);

int GetEMapInfoRespEncode(int result, unsigned int seq, const __tagQdUserEMapInfo* maps, char* buffer, int size);
int GetSearchHistoryAlarmRespEncode(int result, unsigned int seq, const __tagQdSearchAlarmResult* alarms,
                                    char* buffer, int size);
// The XML answer followed by the found records in binary (PROTOCOL.md,
// "SearchRecord answer"); no records when the list is null.
int GetSearchRecordRespEncode(int result, unsigned int seq, const __tagQdRecordParam* records, char* buffer,
                              int size);

// Media answers; StartRealplay and PlaybackRecord answers also carry stream
// messages and playback states with sequence number 1.
int GetRealPlayStartRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetPlaybackRecordRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetDownloadRecordRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetPlaybackControlRespEncode(int result, unsigned int seq, const __tagQdPlayBackCtrl* control, char* buffer,
                                 int size);
int GetDownloadPictureRespEncode(int result, unsigned int seq, char* buffer, int size);
int GetDownloadEMapPictureRespEncode(int result, unsigned int seq, char* buffer, int size);

// Data and push packets.
int GetVideoDataEncode(const __tagQdStreamHeader& header, const void* frame, int frameLength, char* buffer,
                       int size);
// The bytes of that packet before its frame: the frame's frameLength bytes
// follow them. For a sender that appends the frame itself.
int GetVideoDataHeadEncode(const __tagQdStreamHeader& header, int frameLength, char* buffer, int size);
// "image/jpg" and "image/map" pictures: count, index, the first 36 bytes of
// the record's first text field, the picture.
int GetDownloadPictureDataEncode(int count, int index, const void* record, const void* picture, int pictureSize,
                                 char* buffer, int size);
int GetDownloadEMapPictureDataEncode(int count, int index, const void* record, const void* picture,
                                     int pictureSize, char* buffer, int size);
// A NotificationContent push; eventData is the event's record: 300
// __tagQdAlarmData, 301 __tagQdRecordingStatus, 302 __tagQdOnlineStatus,
// 23 and 24 __tagQdMessageParam; other types carry none.
int GetNotificationContentReqEncode(int result, unsigned int seq, int eventType, const void* eventData,
                                    char* buffer, int size);

} // namespace tarvelprotocol
