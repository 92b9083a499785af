/*
 * Builds the server's side of the exchange: answers to requests, pushed notifications, and packets
 * of video or picture bytes. XML answers start an EnvelopeWriter with the request's name, sequence
 * number and result code, add their records and end with FinishResponse. Binary packets go to
 * PacketWriter with a fixed head followed by the payload. Input that can be checked early is
 * refused with -1, and since the buffer is passed on only in the final call, such a refusal leaves
 * it untouched.
 */
#include <TarvelProtocol/Responses.h>

#include "ElementList.h"
#include "EnvelopeWriter.h"
#include "PacketWriter.h"
#include "RecordCodec.h"
#include "RecordSets.h"
#include "RecordTables.h"
#include "ViewGroupTree.h"

#include <TarvelProtocol/Http.h>

#include <cstring>

namespace tarvelprotocol {

namespace {

// An answer that carries the result code alone.
int ResultOnly(const char* name, int result, unsigned int seq, char* buffer, int size)
{
    // The result is passed by address because the envelope accepts null for an answer without a
    // code, as the heartbeat uses it.
    auto response = EnvelopeWriter::Response(name, seq, size, &result);
    return response.FinishResponse(buffer, size);
}

// With a list name the records are wrapped in that element; with null they stand directly in the
// response. Two servers give one servers element holding two server elements, while two users give
// two User elements side by side. The layout must match T, which the compiler cannot check.
template <typename T>
int ListAnswer(const char* name, const char* list, const char* element, const RecordLayout& layout, int result,
               unsigned int seq, const T* records, int count, char* buffer, int size)
{
    if (!ElementList::Valid(records, count))
        return -1;
    auto response = EnvelopeWriter::Response(name, seq, size, &result);
    ElementList::Write(response.Xml(), list, element, layout, records, count);
    return response.FinishResponse(buffer, size);
}

// Used for both device queries, which differ only in the answer's name. The lists are written by
// the same WriteDeviceLists call as in the device requests, so both directions share one format.
int DeviceListAnswer(const char* name, int result, unsigned int seq, const __tagQdDeviceParam* devices,
                     int deviceCount, const __tagQdChannelParam* channels, int channelCount, char* buffer, int size)
{
    auto response = EnvelopeWriter::Response(name, seq, size, &result);
    if (!RecordSets::WriteDeviceLists(response.Xml(), devices, deviceCount, channels, channelCount))
        return -1;
    return response.FinishResponse(buffer, size);
}

// count, index, the record's first text (36 bytes), then the picture.
int PictureData(const char* contentType, int count, int index, const void* record, const void* picture,
                int pictureSize, char* buffer, int size)
{
    // A zero size permits a null picture; a negative size is stopped here because the cast to
    // size_t would make it enormous. The record is always required, as its text goes into the
    // head.
    if (record == nullptr || pictureSize < 0 || (pictureSize > 0 && picture == nullptr))
        return -1;
    // The same 44 bytes as in GetUploadPictureDataEncode: two 4-byte numbers in machine byte order
    // and 36 bytes of text, zero filled beforehand so that shorter text ends in zeros.
    char head[44] = {};
    std::memcpy(head, &count, 4);
    std::memcpy(head + 4, &index, 4);
    const char* text = static_cast<const char*>(record);
    // The record arrives as an untyped pointer, so its type must begin with the identifying text;
    // a field placed in front of it would be sent instead. strnlen stops at the terminator or
    // after 36 bytes, so text that fills the whole field needs no terminator.
    std::memcpy(head + 8, text, strnlen(text, 36));
    return PacketWriter::Response(contentType, std::string_view(head, sizeof(head)),
                                  std::string_view(static_cast<const char*>(picture), static_cast<size_t>(pictureSize)),
                                  buffer, size);
}

} // namespace

// The token is left out when it is empty, which lets a refused login answer with its result code
// alone. On success this is where the client gets the token that later requests carry.
int GetLoginRespEncode(int result, const std::string& token, unsigned int seq, char* buffer, int size)
{
    auto response = EnvelopeWriter::Response("Login", seq, size, &result);
    if (!token.empty())
        response.Token(token);
    return response.FinishResponse(buffer, size);
}

int GetLogoutRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("Logout", result, seq, buffer, size);
}

// Passes null for the result, so this answer has no result code, unlike the other short answers
// here.
int GetHeartBeatRespEncode(unsigned int seq, char* buffer, int size)
{
    auto response = EnvelopeWriter::Response("Heartbeat", seq, size, nullptr);
    return response.FinishResponse(buffer, size);
}

int GetNotificationRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("Notification", result, seq, buffer, size);
}

// The name on the wire is PtzControl, the one GetPtzReqEncode sends, not the shorter name of the
// function.
int GetPtzRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("PtzControl", result, seq, buffer, size);
}

// Servers are wrapped in a servers element, and GetServerParamDecode later takes one server
// element at a time.
int GetServerInfoRespEncode(int result, unsigned int seq, const __tagQdServerInfo* servers, int count, char* buffer,
                            int size)
{
    return ListAnswer("GetServerInfo", "servers", "server", RecordTables::ServerInfo(), result, seq, servers, count,
                      buffer, size);
}

// No wrapper is used, because GetUserInfoParamDecode looks for User directly under the response.
int GetUserInfoRespEncode(int result, unsigned int seq, const __tagQdUserInfo* users, int count, char* buffer,
                          int size)
{
    return ListAnswer("GetUserInfo", nullptr, "User", RecordTables::UserInfo(), result, seq, users, count, buffer,
                      size);
}

// Written out by hand because ListAnswer has no place for the counter. ChannelRights holds the
// ChannelCounter and, next to it, a Channels element with one Channel per record; two records give
// a counter of 2 and two Channel elements.
int GetChannelRightsInfoRespEncode(int result, unsigned int seq, const __tagQdUserChannelRights* rights, int count,
                                   char* buffer, int size)
{
    if (!ElementList::Valid(rights, count))
        return -1;
    auto response = EnvelopeWriter::Response("GetChannelRightsInfo", seq, size, &result);
    response.Xml().Open("ChannelRights");
    response.Xml().Number("ChannelCounter", count);
    ElementList::Write(response.Xml(), "Channels", "Channel", RecordTables::UserChannelRights(), rights, count);
    response.Xml().Close();
    return response.FinishResponse(buffer, size);
}

// The counter and the groups are siblings directly in the response, so this answer opens no
// element around them.
int GetViewGroupsRespEncode(int result, unsigned int seq, const __tagQdViewGroupInfo* groups, int count,
                            char* buffer, int size)
{
    if (!ElementList::Valid(groups, count))
        return -1;
    auto response = EnvelopeWriter::Response("GetViewGroups", seq, size, &result);
    response.Xml().Number("ViewGroupInfoCounter", count);
    ElementList::Write(response.Xml(), nullptr, "ViewGroupInfo", RecordTables::ViewGroupInfo(), groups, count);
    return response.FinishResponse(buffer, size);
}

// Both parts are optional, so an error answer can pass null for each and send just the result
// code. The two are written side by side, and GetViewGroupDataParamDecode reads the tree only.
int GetViewGroupDataRespEncode(int result, unsigned int seq, const __tagQdViewGroupInfo* info,
                               const __tagQdViewGroupData* data, char* buffer, int size)
{
    // Has to come before writing, since ViewGroupTree::Write returns nothing that would reveal a
    // bad tree.
    if (data != nullptr && !ViewGroupTree::Valid(*data))
        return -1;
    auto response = EnvelopeWriter::Response("GetViewGroupData", seq, size, &result);
    if (info != nullptr)
        RecordCodec::Write(response.Xml(), "ViewGroupInfo", RecordTables::ViewGroupInfo(), info);
    if (data != nullptr)
        ViewGroupTree::Write(response.Xml(), *data);
    return response.FinishResponse(buffer, size);
}

int GetSetViewGroupDataRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("SetViewGroupData", result, seq, buffer, size);
}

// Answers with devices and channels as two lists, each with its own count, in the form the device
// requests use.
int GetAllDeviceListRespEncode(int result, unsigned int seq, const __tagQdDeviceParam* devices, int deviceCount,
                               const __tagQdChannelParam* channels, int channelCount, char* buffer, int size)
{
    return DeviceListAnswer("GetAllDeviceList", result, seq, devices, deviceCount, channels, channelCount, buffer,
                            size);
}

int GetUserDeviceListRespEncode(int result, unsigned int seq, const __tagQdDeviceParam* devices, int deviceCount,
                                const __tagQdChannelParam* channels, int channelCount, char* buffer, int size)
{
    return DeviceListAnswer("GetUserDeviceList", result, seq, devices, deviceCount, channels, channelCount, buffer,
                            size);
}

// The answers to add, update and delete calls return no records, only whether the change was
// accepted, so a client that needs the new state has to query it again.
int GetAddDeviceRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("AddDevice", result, seq, buffer, size);
}

int GetUpdateDeviceRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("UpdateDevice", result, seq, buffer, size);
}

int GetDeleteDeviceRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("DeleteDevice", result, seq, buffer, size);
}

int GetAddStorageRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("AddStorage", result, seq, buffer, size);
}

int GetUpdateStorageRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("UpdateStorage", result, seq, buffer, size);
}

int GetDeleteStorageRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("DeleteStorage", result, seq, buffer, size);
}

int GetAddScheduleRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("AddSchedule", result, seq, buffer, size);
}

int GetUpdateScheduleRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("UpdateSchedule", result, seq, buffer, size);
}

int GetDeleteScheduleRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("DeleteSchedule", result, seq, buffer, size);
}

// Uses the longer AddArchiveInfo name, matching ArchiveWrite's callers on the request side; update
// and delete do likewise.
int GetAddArchiveRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("AddArchiveInfo", result, seq, buffer, size);
}

int GetUpdateArchiveRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("UpdateArchiveInfo", result, seq, buffer, size);
}

int GetDeleteArchiveRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("DeleteArchiveInfo", result, seq, buffer, size);
}

int GetManualRecordRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("ManualRecord", result, seq, buffer, size);
}

int GetSetEMapInfoRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("SetEMapInfo", result, seq, buffer, size);
}

// A null set is valid and gives an answer with the result code only, while a set that WriteEMapSet
// refuses gives no packet at all.
int GetEMapInfoRespEncode(int result, unsigned int seq, const __tagQdUserEMapInfo* maps, char* buffer, int size)
{
    auto response = EnvelopeWriter::Response("GetEMapInfo", seq, size, &result);
    if (maps != nullptr && !RecordSets::WriteEMapSet(response.Xml(), *maps, true))
        return -1;
    return response.FinishResponse(buffer, size);
}

// As with the maps, null alarms mean a bare result and refused alarms mean -1. The client reads
// the set back through GetSearchHistoryAlarmRespDecode.
int GetSearchHistoryAlarmRespEncode(int result, unsigned int seq, const __tagQdSearchAlarmResult* alarms,
                                    char* buffer, int size)
{
    auto response = EnvelopeWriter::Response("SearchHistoryAlarm", seq, size, &result);
    if (alarms != nullptr && !RecordSets::WriteAlarmResult(response.Xml(), *alarms))
        return -1;
    return response.FinishResponse(buffer, size);
}

// Records are sent as raw structs behind the XML instead of inside it: one head, then the elements
// in order. Three records make a tail of one head size plus three element sizes.
// GetSearchRecordResultDecode copies the same layout back, so changing either struct changes the
// wire format.
int GetSearchRecordRespEncode(int result, unsigned int seq, const __tagQdRecordParam* records, char* buffer,
                              int size)
{
    std::string tail;
    if (records != nullptr) {
        // Needed before the loop and before the cast below, which relies on a count that is not
        // negative.
        if (!ElementList::Valid(records->elements, records->count))
            return -1;
        // Too many records can never fit a packet; refuse before copying.
        if (static_cast<size_t>(records->count) > static_cast<size_t>(kMaxPacketLength) / sizeof(__tagQdRecordElementParam))
            return -1;
        // A copy is changed because the caller's list is const and still needs its own pointer.
        // The pointer is cleared since an address from this process has no use to the receiver.
        __tagQdRecordParam head = *records;
        head.elements = nullptr;
        tail.append(reinterpret_cast<const char*>(&head), sizeof(head));
        for (int i = 0; i < records->count; ++i) {
            __tagQdRecordElementParam element = records->elements[i];
            // The picture pointer is cleared in each copied element for the same reason, so the
            // picture bytes themselves are not part of this answer and are sent through
            // GetDownloadPictureDataEncode.
            element.PictureInfo.PictureData = nullptr;
            tail.append(reinterpret_cast<const char*>(&element), sizeof(element));
        }
    }
    auto response = EnvelopeWriter::Response("SearchRecord", seq, size, &result);
    // With null records the tail is empty and the packet consists of the XML answer alone.
    return response.FinishResponse(buffer, size, tail);
}

int GetRealPlayStartRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("StartRealplay", result, seq, buffer, size);
}

int GetPlaybackRecordRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("PlaybackRecord", result, seq, buffer, size);
}

int GetDownloadRecordRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("DownloadRecord", result, seq, buffer, size);
}

// The control record is echoed back when one is given; null leaves a plain result answer.
int GetPlaybackControlRespEncode(int result, unsigned int seq, const __tagQdPlayBackCtrl* control, char* buffer,
                                 int size)
{
    auto response = EnvelopeWriter::Response("PlaybackControl", seq, size, &result);
    if (control != nullptr)
        RecordCodec::Write(response.Xml(), "PlaybackCtrl", RecordTables::PlayBackCtrl(), control);
    return response.FinishResponse(buffer, size);
}

int GetDownloadPictureRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("DownloadPicture", result, seq, buffer, size);
}

int GetDownloadEMapPictureRespEncode(int result, unsigned int seq, char* buffer, int size)
{
    return ResultOnly("DownloadEMapPicture", result, seq, buffer, size);
}

// The stream header is sent as its raw bytes ahead of the frame, so its in-memory layout is the
// wire format. An empty frame may have a null pointer.
int GetVideoDataEncode(const __tagQdStreamHeader& header, const void* frame, int frameLength, char* buffer, int size)
{
    if (frameLength < 0 || (frameLength > 0 && frame == nullptr))
        return -1;
    return PacketWriter::Response(kContentTypeVideo, std::string_view(reinterpret_cast<const char*>(&header), sizeof(header)),
                                  std::string_view(static_cast<const char*>(frame), static_cast<size_t>(frameLength)),
                                  buffer, size);
}

// Prepares only what stands before a frame: the packet header and the stream header. The frame's
// length is passed but its bytes are not, which spares a copy of large frames; the caller sends
// them separately, and their number has to equal frameLength.
int GetVideoDataHeadEncode(const __tagQdStreamHeader& header, int frameLength, char* buffer, int size)
{
    if (frameLength < 0)
        return -1;
    return PacketWriter::ResponseHead(kContentTypeVideo,
                                      std::string_view(reinterpret_cast<const char*>(&header), sizeof(header)),
                                      static_cast<size_t>(frameLength), buffer, size);
}

// Sends one picture per packet; count and index let the client match it to the list it asked for.
// The record's leading text identifies the picture, as PictureData describes.
int GetDownloadPictureDataEncode(int count, int index, const void* record, const void* picture, int pictureSize,
                                 char* buffer, int size)
{
    return PictureData(kContentTypePicture, count, index, record, picture, pictureSize, buffer, size);
}

// Differs from the ordinary picture packet in its content type alone, so that type is what tells a
// receiver which kind it has.
int GetDownloadEMapPictureDataEncode(int count, int index, const void* record, const void* picture,
                                     int pictureSize, char* buffer, int size)
{
    return PictureData(kContentTypeMapPicture, count, index, record, picture, pictureSize, buffer, size);
}

// Pushes one event to a client, in the form of a response. The event type decides how the untyped
// eventData is read, so the two have to agree: type 300 with a pointer to an online status would
// be read through the alarm layout.
int GetNotificationContentReqEncode(int result, unsigned int seq, int eventType, const void* eventData,
                                    char* buffer, int size)
{
    auto response = EnvelopeWriter::Response("NotificationContent", seq, size, &result);
    XmlWriter& xml = response.Xml();
    xml.Open("Notifications");
    // The type is also written as an attribute, so the receiver learns it even when no event
    // element follows.
    xml.OpenWithAttribute("MessageNotification", "MessageType", eventType);
    if (eventData != nullptr) {
        switch (eventType) {
        case 300:
            RecordCodec::Write(xml, "AlarmData", RecordTables::AlarmData(), eventData);
            break;
        case 301:
            RecordCodec::Write(xml, "RecordingStatus", RecordTables::RecordingStatus(), eventData);
            break;
        case 302:
            RecordCodec::Write(xml, "OnlineStatus", RecordTables::OnlineStatus(), eventData);
            break;
        // Types 23 and 24 share the message layout, and only the element name separates a disabled
        // channel from a deleted one. GetMessageParamDecodeChannelDisable and
        // GetMessageParamDecodeChannelDelete read them.
        case 23:
            RecordCodec::Write(xml, "ChannelDisabled", RecordTables::MessageParam(), eventData);
            break;
        case 24:
            RecordCodec::Write(xml, "ChannelDeleted", RecordTables::MessageParam(), eventData);
            break;
        // An unknown type is not an error: the notification goes out with its type and result but
        // an empty body, just as it does for null data.
        default:
            break;
        }
    }
    // Two elements are open at this point, so the first Close ends MessageNotification and the
    // second ends Notifications.
    xml.Close();
    xml.Close();
    return response.FinishResponse(buffer, size);
}

} // namespace tarvelprotocol
