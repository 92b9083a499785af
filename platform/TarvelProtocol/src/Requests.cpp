/*
 * Builds client requests as complete packets in a buffer the caller supplies. A typical encoder
 * checks its input, opens an EnvelopeWriter for the request name and sequence number, adds the
 * token, writes its parameters as XML and lets FinishRequest put the packet into the buffer. The
 * public functions mostly choose names and layout tables for a few shared helpers. Picture upload
 * is the exception and hands a binary body straight to PacketWriter. The buffer is first passed on
 * in that last step, so a refusal before it returns -1 with the buffer untouched.
 */
#include <TarvelProtocol/Requests.h>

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

// A request whose only parameter is its token.
int TokenRequest(const char* name, const std::string& address, const std::string& token, unsigned int seq,
                 char* buffer, int size)
{
    // The null passed to FinishRequest is the credentials slot, which GetLoginReqEncode alone
    // fills; later requests identify themselves by token.
    auto request = EnvelopeWriter::Request(name, seq, size);
    request.Token(token);
    return request.FinishRequest(address, nullptr, buffer, size);
}

// A request with the token and one text parameter.
int TextRequest(const char* name, const std::string& address, const std::string& token, unsigned int seq,
                const char* parameter, const std::string& value, char* buffer, int size)
{
    // The parameter becomes a sibling of the token, directly inside the request, where RequestText
    // looks for such children by name.
    auto request = EnvelopeWriter::Request(name, seq, size);
    request.Token(token);
    request.Xml().Text(parameter, value);
    return request.FinishRequest(address, nullptr, buffer, size);
}

// Devices and channels travel as two separate lists in one request, each with its own count. Add,
// update and delete share this form and differ only in the request name, so a change here alters
// all three.
int DeviceWrite(const char* name, const std::string& address, unsigned int seq, const __tagQdDeviceParam* devices,
                int deviceCount, const __tagQdChannelParam* channels, int channelCount, char* buffer, int size)
{
    auto request = EnvelopeWriter::Request(name, seq, size);
    request.Token(address);
    // The lists are checked while they are being written, so a failure can leave half-built XML in
    // the envelope. Nothing has reached the caller's buffer yet, and the envelope is simply
    // dropped.
    if (!RecordSets::WriteDeviceLists(request.Xml(), devices, deviceCount, channels, channelCount))
        return -1;
    return request.FinishRequest(address, nullptr, buffer, size);
}

// Storage and schedule writes: <list><ChannelCounter/><Channels/>...</list>.
template <typename T>
int ChannelListWrite(const char* name, const char* list, const RecordLayout& layout, const std::string& address,
                     unsigned int seq, const T* records, int count, char* buffer, int size)
{
    // Runs before the envelope exists, so a bad pointer and count pair costs nothing. T comes from
    // the records but the layout is passed separately, so each caller has to pair the two
    // correctly.
    if (!ElementList::Valid(records, count))
        return -1;
    auto request = EnvelopeWriter::Request(name, seq, size);
    request.Token(address);
    request.Xml().Open(list);
    // The counter is written from the same count that drives the list below, which keeps the two
    // in step. With two storage records the Storage element holds a ChannelCounter of 2 followed
    // by two Channels elements.
    request.Xml().Number("ChannelCounter", count);
    // No list name is given because the list element is already open: the counter and the records
    // have to share it, and Close below ends it.
    ElementList::Write(request.Xml(), nullptr, "Channels", layout, records, count);
    request.Xml().Close();
    return request.FinishRequest(address, nullptr, buffer, size);
}

// Writes the counter directly in the request and then one Archives element per record, each
// holding a single Archive. Three archives give an ArchiveCounter of 3 and three Archives
// elements, not one Archives element with three children. ElementList::Write is therefore not used
// here, and the wrapper is opened and closed inside the loop.
int ArchiveWrite(const char* name, const std::string& address, unsigned int seq, const __tagQdArchiveinfo* archives,
                 int count, char* buffer, int size)
{
    if (!ElementList::Valid(archives, count))
        return -1;
    auto request = EnvelopeWriter::Request(name, seq, size);
    request.Token(address);
    request.Xml().Number("ArchiveCounter", count);
    for (int i = 0; i < count; ++i) {
        request.Xml().Open("Archives");
        RecordCodec::Write(request.Xml(), "Archive", RecordTables::ArchiveInfo(), &archives[i]);
        request.Xml().Close();
    }
    return request.FinishRequest(address, nullptr, buffer, size);
}

// Playback and download send the same parameters and differ only in the request name. The channel
// and play guids are placed as plain text children beside the playback data, which lets
// GetPlayBackReqPlayGuidDecode fetch the play guid without decoding the rest.
int PlaybackRequest(const char* name, const std::string& address, const std::string& token, unsigned int seq,
                    const std::string& channelGuid, const __tagQdPlayBackParam* playback, char* buffer, int size)
{
    if (playback == nullptr)
        return -1;
    auto request = EnvelopeWriter::Request(name, seq, size);
    request.Token(token);
    request.Xml().Text("ChannelGuid", channelGuid);
    request.Xml().Text("PlayGuid", qd::readText(playback->playGuid));
    // WritePlayback can refuse the contents of the struct, so a non-null pointer alone does not
    // guarantee a packet.
    if (!RecordSets::WritePlayback(request.Xml(), *playback))
        return -1;
    return request.FinishRequest(address, nullptr, buffer, size);
}

} // namespace

// The one request here that passes credentials to FinishRequest. It carries no token, since the
// token is what the login answer brings back, and it has no XML parameters of its own. Of the
// device record only userName and password are read, so the other fields may be left unset.
int GetLoginReqEncode(const __tagQdDeviceParam* login, const std::string& address, unsigned int seq, char* buffer,
                      int size)
{
    if (login == nullptr)
        return -1;
    // User name and password are joined by a colon: "anna" and "pw1" become "anna:pw1". The string
    // is a local, so it has to outlive the FinishRequest call that takes its address, which it
    // does here.
    std::string credentials = qd::readText(login->userName) + ":" + qd::readText(login->password);
    auto request = EnvelopeWriter::Request("Login", seq, size);
    return request.FinishRequest(address, &credentials, buffer, size);
}

int GetLogoutReqEncode(const std::string& address, const std::string& token, unsigned int seq, char* buffer, int size)
{
    return TokenRequest("Logout", address, token, seq, buffer, size);
}

int GetHeartBeatReqEncode(const std::string& address, const std::string& token, unsigned int seq, char* buffer,
                          int size)
{
    return TokenRequest("Heartbeat", address, token, seq, buffer, size);
}

// The token comes before the address here, the reverse of the other token-only requests. Both are
// strings, so swapped arguments compile without a warning.
int GetNotificationReqEncode(const std::string& token, const std::string& address, unsigned int seq, char* buffer,
                             int size)
{
    return TokenRequest("Notification", address, token, seq, buffer, size);
}

int GetServerInfoReqEncode(const std::string& address, const std::string& token, unsigned int seq, char* buffer,
                           int size)
{
    return TokenRequest("GetServerInfo", address, token, seq, buffer, size);
}

int GetUserInfoReqEncode(const std::string& address, const std::string& token, unsigned int seq, char* buffer,
                         int size)
{
    return TokenRequest("GetUserInfo", address, token, seq, buffer, size);
}

// Only the userGuid of the first record is sent. The count serves just to prove that this record
// exists, so passing five records asks for the same thing as passing one.
int GetChannelRightsInfoReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                                  const __tagQdUserChannelRights* rights, int count, char* buffer, int size)
{
    if (rights == nullptr || count < 1)
        return -1;
    return TextRequest("GetChannelRightsInfo", address, token, seq, "UserGuid", qd::readText(rights->userGuid), buffer,
                       size);
}

// Uses the info record as a carrier for the user guid; its other fields are not sent.
int GetViewGroupsReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                           const __tagQdViewGroupInfo* info, char* buffer, int size)
{
    if (info == nullptr)
        return -1;
    return TextRequest("GetViewGroups", address, token, seq, "UserGuid", qd::readText(info->userGuid), buffer, size);
}

// Here the group's own guid is sent, not the user's, although both encoders take the same record
// type. A caller therefore has to fill guid for this call and userGuid for GetViewGroupsReqEncode.
int GetViewGroupDataReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                              const __tagQdViewGroupInfo* info, char* buffer, int size)
{
    if (info == nullptr)
        return -1;
    return TextRequest("GetViewGroupData", address, token, seq, "ViewGroupGuid", qd::readText(info->guid), buffer,
                       size);
}

// Sends a group's info together with its tree, the form GetSetViewGroupData reads back. The tree
// is checked as a whole before any XML is written, because ViewGroupTree::Write gives no result
// that could be tested afterwards.
int GetSetViewGroupDataReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                                 const __tagQdViewGroup* group, char* buffer, int size)
{
    if (group == nullptr || !ViewGroupTree::Valid(group->data))
        return -1;
    auto request = EnvelopeWriter::Request("SetViewGroupData", seq, size);
    request.Token(token);
    request.Xml().Open("ViewGroup");
    // WriteFields is used instead of Write so that the info fields land in the open ViewGroup
    // element itself. Wrapping them in an element of their own would hide them from the decoder,
    // which reads the info straight from ViewGroup.
    RecordCodec::WriteFields(request.Xml(), RecordTables::ViewGroupInfo(), &group->info);
    ViewGroupTree::Write(request.Xml(), group->data);
    request.Xml().Close();
    return request.FinishRequest(address, nullptr, buffer, size);
}

int GetAllDeviceListReqEncode(const std::string& address, const std::string& token, unsigned int seq, char* buffer,
                              int size)
{
    return TokenRequest("GetAllDeviceList", address, token, seq, buffer, size);
}

int GetUserDeviceListReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                               char* buffer, int size)
{
    return TokenRequest("GetUserDeviceList", address, token, seq, buffer, size);
}

// The three device requests take the same two lists; either list is checked and written by
// DeviceWrite.
int GetAddDeviceReqEncode(const std::string& address, unsigned int seq, const __tagQdDeviceParam* devices,
                          int deviceCount, const __tagQdChannelParam* channels, int channelCount, char* buffer,
                          int size)
{
    return DeviceWrite("AddDevice", address, seq, devices, deviceCount, channels, channelCount, buffer, size);
}

int GetUpdateDeviceReqEncode(const std::string& address, unsigned int seq, const __tagQdDeviceParam* devices,
                             int deviceCount, const __tagQdChannelParam* channels, int channelCount, char* buffer,
                             int size)
{
    return DeviceWrite("UpdateDevice", address, seq, devices, deviceCount, channels, channelCount, buffer, size);
}

int GetDeleteDeviceReqEncode(const std::string& address, unsigned int seq, const __tagQdDeviceParam* devices,
                             int deviceCount, const __tagQdChannelParam* channels, int channelCount, char* buffer,
                             int size)
{
    return DeviceWrite("DeleteDevice", address, seq, devices, deviceCount, channels, channelCount, buffer, size);
}

// For storage the list element is named Storage, yet its entries are still called Channels, as
// ChannelListWrite fixes that name.
int GetAddStorageReqEncode(const std::string& address, unsigned int seq, const __tagQdStorageInfo* storage,
                           int count, char* buffer, int size)
{
    return ChannelListWrite("AddStorage", "Storage", RecordTables::StorageInfo(), address, seq, storage, count, buffer,
                            size);
}

int GetUpdateStorageReqEncode(const std::string& address, unsigned int seq, const __tagQdStorageInfo* storage,
                              int count, char* buffer, int size)
{
    return ChannelListWrite("UpdateStorage", "Storage", RecordTables::StorageInfo(), address, seq, storage, count,
                            buffer, size);
}

int GetDeleteStorageReqEncode(const std::string& address, unsigned int seq, const __tagQdStorageInfo* storage,
                              int count, char* buffer, int size)
{
    return ChannelListWrite("DeleteStorage", "Storage", RecordTables::StorageInfo(), address, seq, storage, count,
                            buffer, size);
}

// Schedules go out in the same shape as storage, with Schedule as the list element and the
// schedule layout for the entries.
int GetAddScheduleReqEncode(const std::string& address, unsigned int seq, const __tagQdChannelScheduleInfo* schedules,
                            int count, char* buffer, int size)
{
    return ChannelListWrite("AddSchedule", "Schedule", RecordTables::ChannelScheduleInfo(), address, seq, schedules,
                            count, buffer, size);
}

int GetUpdateScheduleReqEncode(const std::string& address, unsigned int seq,
                               const __tagQdChannelScheduleInfo* schedules, int count, char* buffer, int size)
{
    return ChannelListWrite("UpdateSchedule", "Schedule", RecordTables::ChannelScheduleInfo(), address, seq,
                            schedules, count, buffer, size);
}

int GetDeleteScheduleReqEncode(const std::string& address, unsigned int seq,
                               const __tagQdChannelScheduleInfo* schedules, int count, char* buffer, int size)
{
    return ChannelListWrite("DeleteSchedule", "Schedule", RecordTables::ChannelScheduleInfo(), address, seq,
                            schedules, count, buffer, size);
}

// The name on the wire is AddArchiveInfo, longer than the function name suggests; update and
// delete follow the same pattern. The matching answers use these names as well, so the two sides
// have to change together.
int GetAddArchiveReqEncode(const std::string& address, unsigned int seq, const __tagQdArchiveinfo* archives,
                           int count, char* buffer, int size)
{
    return ArchiveWrite("AddArchiveInfo", address, seq, archives, count, buffer, size);
}

int GetUpdateArchiveReqEncode(const std::string& address, unsigned int seq, const __tagQdArchiveinfo* archives,
                              int count, char* buffer, int size)
{
    return ArchiveWrite("UpdateArchiveInfo", address, seq, archives, count, buffer, size);
}

int GetDeleteArchiveReqEncode(const std::string& address, unsigned int seq, const __tagQdArchiveinfo* archives,
                              int count, char* buffer, int size)
{
    return ArchiveWrite("DeleteArchiveInfo", address, seq, archives, count, buffer, size);
}

// Asks for a user's maps, so just the userGuid is taken from the set; maps already in it are
// neither read nor sent.
int GetEMapInfoReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                         const __tagQdUserEMapInfo* maps, char* buffer, int size)
{
    if (maps == nullptr)
        return -1;
    return TextRequest("GetEMapInfo", address, token, seq, "UserGuid", qd::readText(maps->userGuid), buffer, size);
}

// Sends the whole set, unlike GetEMapInfoReqEncode. GetSetEMapInfoReqDecode is the reader on the
// other side and looks for a UserEMapInfo element.
int GetSetEMapInfoReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                            const __tagQdUserEMapInfo* maps, char* buffer, int size)
{
    if (maps == nullptr)
        return -1;
    auto request = EnvelopeWriter::Request("SetEMapInfo", seq, size);
    request.Token(token);
    // A set that WriteEMapSet refuses ends the request here, before FinishRequest can produce a
    // packet from partial XML.
    if (!RecordSets::WriteEMapSet(request.Xml(), *maps, true))
        return -1;
    return request.FinishRequest(address, nullptr, buffer, size);
}

// The search conditions are written by WriteAlarmSearch, which can refuse them;
// GetSearchHistoryAlarmReqDecode reads them back from SearchAlarmParam.
int GetSearchHistoryAlarmReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                                   const __tagQdSearchAlarmParam* search, char* buffer, int size)
{
    if (search == nullptr)
        return -1;
    auto request = EnvelopeWriter::Request("SearchHistoryAlarm", seq, size);
    request.Token(token);
    if (!RecordSets::WriteAlarmSearch(request.Xml(), *search))
        return -1;
    return request.FinishRequest(address, nullptr, buffer, size);
}

// Sends one picture as raw bytes behind a fixed 44-byte head, with no XML envelope and so no
// sequence number or token. The count and index in the head travel with every picture, so the
// receiver can place it without a surrounding document.
int GetUploadPictureDataEncode(const std::string& address, int count, int index, const std::string& mapId,
                               const std::string& contentType, const void* picture, int pictureLength, char* buffer,
                               int size)
{
    // An empty picture is allowed, and its pointer may then be null. The sign check also protects
    // the cast to size_t below, where -1 would turn into a huge length.
    if (pictureLength < 0 || (pictureLength > 0 && picture == nullptr))
        return -1;
    // Layout of the head: count in bytes 0 to 3, index in 4 to 7, map id in 8 to 43, hence 4 + 4 +
    // 36 = 44. The numbers are copied in the machine's own byte order. Zero filling pads a short
    // id: 10 characters occupy bytes 8 to 17 and the rest stay zero. A longer id is cut at 36, and
    // a full one has no terminator.
    char head[44] = {};
    std::memcpy(head, &count, 4);
    std::memcpy(head + 4, &index, 4);
    std::memcpy(head + 8, mapId.data(), mapId.size() < 36 ? mapId.size() : 36);
    // A semicolon is taken as a sign that the type already has parameters, and it is then left
    // alone. So "image/png" becomes "image/png; charset=utf-8", while "image/png; charset=ascii"
    // is kept as it is.
    std::string type = contentType.find(';') == std::string::npos ? contentType + "; charset=utf-8" : contentType;
    return PacketWriter::Request(kUriManage, address, type.c_str(), nullptr, std::string_view(head, sizeof(head)),
                                 std::string_view(static_cast<const char*>(picture), static_cast<size_t>(pictureLength)),
                                 buffer, size);
}

// The stream type is sent as a number beside the channel guid;
// GetRealPlayStartReqChannelGuidDecode and GetRealPlayStartReqStreamTypeDecode each pick out their
// own child. The token leads the parameters here and the address comes after them.
int GetRealPlayStartReqEncode(const std::string& token, const std::string& channelGuid, int streamType,
                              const std::string& address, unsigned int seq, char* buffer, int size)
{
    auto request = EnvelopeWriter::Request("StartRealplay", seq, size);
    request.Token(token);
    request.Xml().Text("ChannelGuid", channelGuid);
    request.Xml().Number("StreamType", streamType);
    return request.FinishRequest(address, nullptr, buffer, size);
}

// The camera is named by the channel guid beside the Ptz element, so the guid has to be passed
// separately from the movement record. The token comes first here as well.
int GetPtzReqEncode(const std::string& token, const std::string& channelGuid, const __tagQdPtzParam* ptz,
                    const std::string& address, unsigned int seq, char* buffer, int size)
{
    if (ptz == nullptr)
        return -1;
    auto request = EnvelopeWriter::Request("PtzControl", seq, size);
    request.Token(token);
    request.Xml().Text("ChannelGuid", channelGuid);
    RecordCodec::Write(request.Xml(), "Ptz", RecordTables::PtzParam(), ptz);
    return request.FinishRequest(address, nullptr, buffer, size);
}

// The guid stands outside SearchParam, so one search record can be reused for several channels by
// changing only the channelGuid argument.
int GetSearchRecordReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                             const std::string& channelGuid, const __tagQdSearchRecordParam* search, char* buffer,
                             int size)
{
    if (search == nullptr)
        return -1;
    auto request = EnvelopeWriter::Request("SearchRecord", seq, size);
    request.Token(token);
    request.Xml().Text("ChannelGuid", channelGuid);
    RecordCodec::Write(request.Xml(), "SearchParam", RecordTables::SearchRecordParam(), search);
    return request.FinishRequest(address, nullptr, buffer, size);
}

// The play guid is taken from the playback struct, not from an argument, so it must be set there
// before the call.
int GetPlaybackRecordReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                               const std::string& channelGuid, const __tagQdPlayBackParam* playback, char* buffer,
                               int size)
{
    return PlaybackRequest("PlaybackRecord", address, token, seq, channelGuid, playback, buffer, size);
}

int GetDownloadRecordReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                               const std::string& channelGuid, const __tagQdPlayBackParam* download, char* buffer,
                               int size)
{
    return PlaybackRequest("DownloadRecord", address, token, seq, channelGuid, download, buffer, size);
}

// Uses the PlaybackCtrl layout that the server may also echo in GetPlaybackControlRespEncode. The
// order of arguments is token first, address later, unlike the playback request that starts the
// session.
int GetPlaybackControlReqEncode(const std::string& token, const std::string& channelGuid,
                                const __tagQdPlayBackCtrl* control, const std::string& address, unsigned int seq,
                                char* buffer, int size)
{
    if (control == nullptr)
        return -1;
    auto request = EnvelopeWriter::Request("PlaybackControl", seq, size);
    request.Token(token);
    request.Xml().Text("ChannelGuid", channelGuid);
    RecordCodec::Write(request.Xml(), "PlaybackCtrl", RecordTables::PlayBackCtrl(), control);
    return request.FinishRequest(address, nullptr, buffer, size);
}

int GetManualRecordReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                             const std::string& channelGuid, char* buffer, int size)
{
    return TextRequest("ManualRecord", address, token, seq, "ChannelGuid", channelGuid, buffer, size);
}

int GetDownloadPictureReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                                const __tagQdRecordElementParam* items, int count, char* buffer, int size)
{
    if (!ElementList::Valid(items, count))
        return -1;
    // The count goes to the envelope under the name Counter instead of being written as a child
    // element, so it is fixed before the first item is written.
    auto request = EnvelopeWriter::Request("DownloadPicture", seq, size, "Counter", count);
    request.Token(token);
    ElementList::Write(request.Xml(), nullptr, "PictureItem", RecordTables::RecordElementParam(), items, count);
    return request.FinishRequest(address, nullptr, buffer, size);
}

// Requests map pictures in the same PictureItem form as GetDownloadPictureReqEncode, although the
// caller holds map records. Each map is therefore translated into a temporary record element that
// carries only the map guid and the image path.
int GetDownloadEMapPictureReqEncode(const std::string& address, const std::string& token, unsigned int seq,
                                    const __tagQdEMapInfo* maps, int count, char* buffer, int size)
{
    if (!ElementList::Valid(maps, count))
        return -1;
    auto request = EnvelopeWriter::Request("DownloadEMapPicture", seq, size, "Counter", count);
    request.Token(token);
    for (int i = 0; i < count; ++i) {
        __tagQdRecordElementParam item;
        // Write goes through the full record layout, not just the two fields set below, so the
        // remaining fields have to hold defined zeros and not leftovers from the stack or the
        // previous map.
        qd::zeroFill(item);
        qd::writeText(item.mapId, qd::readText(maps[i].mapGuid));
        qd::writeText(item.picturePath, qd::readText(maps[i].imagePath));
        RecordCodec::Write(request.Xml(), "PictureItem", RecordTables::RecordElementParam(), &item);
    }
    return request.FinishRequest(address, nullptr, buffer, size);
}

} // namespace tarvelprotocol
