// Every document and parameter decoder over arbitrary text, as a receiving
// end would call them, with every release; and the SearchRecord records
// decoder over the bytes behind the XML.
#include <TarvelProtocol/TarvelProtocol.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace tarvelprotocol;

// The decoders run for their side effects alone. One error variable passes through them all and is
// never reset or read, so a decoder may start with a value left by an earlier one.
void Envelope(TiXmlDocument* document)
{
    int error = 0;
    GetRequestNameDecode(document, &error);
    GetResponseNameDecode(document, &error);
    GetSeqnumberDecode(document, &error);
    GetTokenDecode(document, &error);
    GetLogoutReqTokenDecode(document, &error);
    GetRealPlayStartReqTokenDecode(document, &error);
    GetResponseErrorcodeDecode(document, &error);
    int code = 0;
    int status = 0;
    GetLoginRespTokenDecode(document, &code, &status);
}

// Decoders that take the document run whatever its shape; those that take an element need a
// request element first. Results that own memory go to their matching release function.
void RequestParameters(TiXmlDocument* document)
{
    int error = 0;
    GetRealPlayStartReqChannelGuidDecode(document, &error);
    GetRealPlayStartReqStreamTypeDecode(document, &error);
    GetPlayBackReqPlayGuidDecode(document, &error);
    TiXmlElement* request = GetRequestElement(document);
    if (request != nullptr) {
        // A missing child makes FirstChildElement return null, so this decoder and others like it
        // must also cope with a null element.
        GetPtzReqDecode(request->FirstChildElement("Ptz"), &error);
        GetPlayBackCtrlParamDecode(request, &error);
        GetSearchRecordDecode(request->FirstChildElement("SearchParam"), &error);
        // The result is released whatever the error says, so a decode that broke off half way must
        // still leave something the release can take.
        __tagQdPlayBackParam playback = GetPlayBackParamDecode(request, request->FirstChildElement("PlaybackParam"), &error);
        ReleasePlaybackParam(&playback);
        int count = -1;
        GetIntValueAtt(request, "request", "Counter", &count);
        for (auto* e = request->FirstChildElement("PictureItem"); e != nullptr; e = e->NextSiblingElement("PictureItem"))
            GetPictureParamDecode(e, &error);
        GetInt(request->FirstChildElement("DeviceCounter"), &error);
        // Only the first Device within each Devices element is decoded; the loop moves on by the
        // outer element.
        for (auto* e = request->FirstChildElement("Devices"); e != nullptr; e = e->NextSiblingElement("Devices"))
            GetDeviceParamDecode(e->FirstChildElement("Device"), &error);
        for (auto* e = request->FirstChildElement("Channels"); e != nullptr; e = e->NextSiblingElement("Channels")) {
            auto* video = e->FirstChildElement("Video");
            // A null video cannot be asked for its child, so the null goes straight to the
            // decoder, which thereby also meets the case of no channel.
            GetChannelParamDecode(video == nullptr ? nullptr : video->FirstChildElement("Channel"), &error);
            GetString(e->FirstChildElement("DeviceGuid"));
        }
        // Both decoders run on the channels of both holders, so each also meets elements laid out
        // for the other.
        for (const char* list : {"Storage", "Schedule"}) {
            auto* holder = request->FirstChildElement(list);
            // When the holder is missing the loop starts at null and its body never runs.
            for (auto* e = holder == nullptr ? nullptr : holder->FirstChildElement("Channels"); e != nullptr;
                 e = e->NextSiblingElement("Channels")) {
                GetStorageParamDecode(e, &error);
                GetScheduleParamDecode(e, &error);
            }
        }
        for (auto* e = request->FirstChildElement("Archives"); e != nullptr; e = e->NextSiblingElement("Archives"))
            GetArchiveParamDecode(e->FirstChildElement("Archive"), &error);
        // The true buffer size goes along with each call, so a longer text in the document must be
        // made to fit within 48 bytes.
        char text[48];
        GetStringValue(request, "request", "UserGuid", text, sizeof(text));
        GetStringValue(request, "request", "ViewGroupGuid", text, sizeof(text));
    }
    // From here on the decoders search the document themselves, so they also run when it holds no
    // request element.
    __tagQdViewGroup group = GetSetViewGroupData(document, &error);
    ReleaseSetViewGroupData(&group);
    EMapInfoDecodeRelease(GetSetEMapInfoReqDecode(document, &error));
    ReleaseSearchAlarmParam(GetSearchHistoryAlarmReqDecode(document, &error));
}

// The order matters: decoders that take the whole document come before the early return, so they
// also run on documents without a response element.
void AnswerPayloads(TiXmlDocument* document)
{
    int error = 0;
    int result = 0;
    GetRealPlayStartRespDecode(document, &result, &error);
    GetUserInfoParamDecode(document, &error);
    __tagQdViewGroupData data = GetViewGroupDataParamDecode(document, &error);
    ReleaseViewGroupDataParam(&data);
    EMapInfoDecodeRelease(GetEMapInfoRespDecode(document, &error));
    ReleaseSearchAlarmParam(GetSearchHistoryAlarmRespDecode(document, &error));
    TiXmlElement* response = GetResponseElement(document);
    if (response == nullptr)
        return;
    // The same control decoder has already been run on the request element; here it gets a
    // response.
    GetPlayBackCtrlParamDecode(response, &error);
    auto* servers = response->FirstChildElement("servers");
    for (auto* e = servers == nullptr ? nullptr : servers->FirstChildElement("server"); e != nullptr;
         e = e->NextSiblingElement("server"))
        GetServerParamDecode(e, &error);
    for (auto* e = response->FirstChildElement("ViewGroupInfo"); e != nullptr; e = e->NextSiblingElement("ViewGroupInfo"))
        GetViewGroupInfoParamDecode(e, &error);
    auto* rights = response->FirstChildElement("ChannelRights");
    int count = 0;
    // This call comes before the null test on rights, so the helper is also tried with a missing
    // element.
    GetIntValue(rights, "ChannelRights", "ChannelCounter", &count);
    auto* channels = rights == nullptr ? nullptr : rights->FirstChildElement("Channels");
    for (auto* e = channels == nullptr ? nullptr : channels->FirstChildElement("Channel"); e != nullptr;
         e = e->NextSiblingElement("Channel"))
        GetChannelRightsInfoParamDecode(e, &error);
    auto* notifications = response->FirstChildElement("Notifications");
    // Only the first MessageNotification is looked at.
    auto* notification = notifications == nullptr ? nullptr : notifications->FirstChildElement("MessageNotification");
    if (notification != nullptr) {
        // The type is read but does not choose a decoder: all five below run, and those whose
        // element is absent get null.
        int type = 0;
        GetIntValueAtt(notification, "MessageNotification", "MessageType", &type);
        GetAlarmDataDecode(notification->FirstChildElement("AlarmData"), &error);
        GetRecordStatusDecode(notification->FirstChildElement("RecordingStatus"), &error);
        GetMessageParamDecode(notification->FirstChildElement("OnlineStatus"), &error);
        GetMessageParamDecodeChannelDisable(notification->FirstChildElement("ChannelDisabled"), &error);
        GetMessageParamDecodeChannelDelete(notification->FirstChildElement("ChannelDeleted"), &error);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As both ends do: the body copied with a terminating NUL.
    std::string body(reinterpret_cast<const char*>(data), size);
    // The C string ends at the first zero byte, so of ten bytes with a zero at index 3 the parser
    // sees only three.
    TiXmlDocument* document = Decode(body.c_str());
    if (document == nullptr)
        return 0;
    // The XML length must stay within the input. The substr call below depends on it too, as it
    // throws when the start lies past the end of the string.
    int xmlLength = GetXmlLength(document);
    if (xmlLength < 0 || static_cast<size_t>(xmlLength) > size)
        std::abort();
    // All three groups run on the same document, so requests also reach the answer decoders and
    // answers the request decoders.
    Envelope(document);
    RequestParameters(document);
    AnswerPayloads(document);
    int error = 0;
    // The tail keeps zero bytes that the parser stopped at: 120 bytes with an XML length of 100
    // leave 20. If the XML fills the whole body, the decoder gets a length of 0.
    std::string tail = body.substr(static_cast<size_t>(xmlLength));
    ReleaseRecordParam(GetSearchRecordResultDecode(tail.data(), static_cast<int>(tail.size()), &error));
    // The document goes last, after every decoder that was handed it or one of its elements.
    ReleaseTiXmlDocument(document);
    return 0;
}
