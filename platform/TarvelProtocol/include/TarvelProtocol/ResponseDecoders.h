// Decoders of answer payloads (client end). Same conventions as the request
// decoders: records by value or allocated with a release call, *error 0 on
// success and -1 otherwise.
#pragma once

#include <qd/QdRecords.h>

#include <tinyxml.h>

namespace tarvelprotocol {

// The result of a StartRealplay, PlaybackRecord or DownloadRecord answer:
// 0 and *result when read, else -1.
int GetRealPlayStartRespDecode(TiXmlDocument* document, int* result, int* error = nullptr);

// A "server" element, the first "User" of the answer, a "Channel" element
// of channel rights, a "ViewGroupInfo" element.
__tagQdServerInfo GetServerParamDecode(const TiXmlElement* element, int* error = nullptr);
__tagQdUserInfo GetUserInfoParamDecode(TiXmlDocument* document, int* error = nullptr);
__tagQdUserChannelRights GetChannelRightsInfoParamDecode(const TiXmlElement* element, int* error = nullptr);
__tagQdViewGroupInfo GetViewGroupInfoParamDecode(const TiXmlElement* element, int* error = nullptr);

// The content of a GetViewGroupData answer (allocated tree; give the holder
// to ReleaseViewGroupDataParam, which frees the tree, not the holder).
__tagQdViewGroupData GetViewGroupDataParamDecode(TiXmlDocument* document, int* error = nullptr);
void ReleaseViewGroupDataParam(__tagQdViewGroupData* data);

// The map set of a GetEMapInfo answer (allocated, null on failure; give it to
// EMapInfoDecodeRelease, declared with the request decoders).
__tagQdUserEMapInfo* GetEMapInfoRespDecode(TiXmlDocument* document, int* error = nullptr);

// The alarms of a SearchHistoryAlarm answer (allocated, null on failure).
__tagQdSearchAlarmResult* GetSearchHistoryAlarmRespDecode(TiXmlDocument* document, int* error = nullptr);
void ReleaseSearchAlarmParam(__tagQdSearchAlarmResult* alarms);

// The records behind a SearchRecord answer's XML: the bytes from the end of
// the XML to the end of the body. Null on failure (too short, a negative
// count, or fewer bytes than the count announces).
__tagQdRecordParam* GetSearchRecordResultDecode(const char* bytes, int length, int* error = nullptr);
void ReleaseRecordParam(__tagQdRecordParam* records);

// NotificationContent payloads: the "AlarmData", "RecordingStatus",
// "OnlineStatus", "ChannelDisabled" and "ChannelDeleted" elements.
__tagQdAlarmData GetAlarmDataDecode(const TiXmlElement* element, int* error = nullptr);
__tagQdRecordingStatus GetRecordStatusDecode(const TiXmlElement* element, int* error = nullptr);
__tagQdOnlineStatus GetMessageParamDecode(const TiXmlElement* element, int* error = nullptr);
__tagQdMessageParam GetMessageParamDecodeChannelDisable(const TiXmlElement* element, int* error = nullptr);
__tagQdMessageParam GetMessageParamDecodeChannelDelete(const TiXmlElement* element, int* error = nullptr);

} // namespace tarvelprotocol
