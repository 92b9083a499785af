// Decoders of request parameters (service end). Element decoders take the
// record's element and return the record by value, all zero where a field
// is missing; *error is 0 on success and -1 when the element is missing or
// a field is not valid (the error argument may be null). Decoders that
// allocate hand the memory to their release call.
#pragma once

#include <qd/QdRecords.h>

#include <tinyxml.h>

#include <string>

namespace tarvelprotocol {

std::string GetRealPlayStartReqChannelGuidDecode(TiXmlDocument* document, int* error = nullptr);
int GetRealPlayStartReqStreamTypeDecode(TiXmlDocument* document, int* error = nullptr);
std::string GetPlayBackReqPlayGuidDecode(TiXmlDocument* document, int* error = nullptr);

// The "Ptz" element.
__tagQdPtzParam GetPtzReqDecode(const TiXmlElement* element, int* error = nullptr);
// A "PictureItem" element.
__tagQdRecordElementParam GetPictureParamDecode(const TiXmlElement* element, int* error = nullptr);
// The "PlaybackCtrl" child of a request or response element.
__tagQdPlayBackCtrl GetPlayBackCtrlParamDecode(const TiXmlElement* envelope, int* error = nullptr);
// The "PlaybackParam" element with its record elements (allocated; give the
// record to ReleasePlaybackParam).
__tagQdPlayBackParam GetPlayBackParamDecode(const TiXmlElement* request, const TiXmlElement* playbackParam,
                                           int* error = nullptr);
void ReleasePlaybackParam(__tagQdPlayBackParam* playback);

// A "Device" element, a "Channel" element, a "Channels" element of a
// storage or schedule write, an "Archive" element, the "SearchParam" element.
__tagQdDeviceParam GetDeviceParamDecode(const TiXmlElement* element, int* error = nullptr);
__tagQdChannelParam GetChannelParamDecode(const TiXmlElement* element, int* error = nullptr);
__tagQdStorageInfo GetStorageParamDecode(const TiXmlElement* element, int* error = nullptr);
__tagQdChannelScheduleInfo GetScheduleParamDecode(const TiXmlElement* element, int* error = nullptr);
__tagQdArchiveinfo GetArchiveParamDecode(const TiXmlElement* element, int* error = nullptr);
__tagQdSearchRecordParam GetSearchRecordDecode(const TiXmlElement* element, int* error = nullptr);

// The view group of a SetViewGroupData request with its whole tree
// (allocated; give the record to ReleaseSetViewGroupData, which frees the
// tree, not the record).
__tagQdViewGroup GetSetViewGroupData(TiXmlDocument* document, int* error = nullptr);
void ReleaseSetViewGroupData(__tagQdViewGroup* group);

// The map set of a SetEMapInfo request with its maps and items (allocated,
// null on failure; give it to EMapInfoDecodeRelease).
__tagQdUserEMapInfo* GetSetEMapInfoReqDecode(TiXmlDocument* document, int* error = nullptr);
void EMapInfoDecodeRelease(__tagQdUserEMapInfo* maps);

// The alarm search with its channels (allocated, null on failure; give it
// to ReleaseSearchAlarmParam).
__tagQdSearchAlarmParam* GetSearchHistoryAlarmReqDecode(TiXmlDocument* document, int* error = nullptr);
void ReleaseSearchAlarmParam(__tagQdSearchAlarmParam* search);

// The most a decoded tree or list may take in memory; larger ones fail.
constexpr size_t kMaxDecodedBytes = 64u * 1024 * 1024;

} // namespace tarvelprotocol
