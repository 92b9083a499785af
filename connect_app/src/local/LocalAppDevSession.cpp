/*
 * Holds the session with one device on the local network, turning JSON commands into binary
 * requests and the device's answers into JSON pushes. The constructor connects, DeviceConnected
 * logs in, and an answer of code 0 makes the session ready, which SendAsyncRequest requires before
 * it picks a handler by command name. Answers reach static callbacks that get the session as self.
 * _request_channels remembers by request number which channel was asked for, and _subsessions
 * holds one running stream per channel. The code takes no lock of its own.
 */
#include "LocalAppDevSession.h"

#include <string.h>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "CloudLog.h"
#include "JsonAbout.h"
#include "LocalAppDevSubSession.h"
#include "LocalBasicStream.h"
#include "LocalGlobalResourceSingleton.h"

namespace {

// Codes of the messages exchanged with the device. CMD_FILE_END is not requested: it is registered
// in CreateSession and comes from the device. CMD_RECORD_PLAY serves both playing and skipping.
enum : uint32_t {
    CMD_CREATE_SESSION = 0x20000010,
    CMD_STREAM_INFO = 0x2000001E,
    CMD_LIVE_PLAY = 0x20000020,
    CMD_AUDIO_PLAY = 0x20000024,
    CMD_LIVE_STOP = 0x20000028,
    CMD_AUDIO_STOP = 0x2000002C,
    CMD_RECORD_SEARCH = 0x20000038,
    CMD_RECORD_PLAY = 0x2000003C,
    CMD_RECORD_CONTINUE = 0x2000003E,
    CMD_FILE_END = 0x20000046,
    CMD_RECORD_STOP = 0x20000048,
    CMD_SET_PARAM = 0x2000004C,
    CMD_GET_PARAM = 0x20000050,
};

const size_t kRecordLength = 53;
// Channel (4 bytes), final flag (1), total count (4) and count in this part (4) make 13. The
// records follow directly.
const size_t kPartHead = 13;

// Copies bytes because offsets such as 2 and 6 in the search body are not aligned for their types.
// The body must already reach to at + sizeof value, and the number goes out in the host's byte
// order.
template <typename T>
void put(std::string& body, size_t at, T value)
{
    memcpy(&body[at], &value, sizeof value);
}

// The counterpart of put, with no length check: each caller first makes sure that the bytes are
// there.
template <typename T>
T get(const char* at)
{
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

// Lays the values one after another, 4 bytes each, so u32s({1, stream, channel}) gives 12 bytes
// with the channel at offset 8.
std::string u32s(std::initializer_list<uint32_t> values)
{
    std::string body;
    for (uint32_t v : values)
        body.append(reinterpret_cast<const char*>(&v), 4);
    return body;
}

// A text in a fixed field: NUL-padded, no terminator when it fills it, cut
// before a UTF-8 character that does not fit whole.
void copyField(std::string& body, size_t at, size_t width, const std::string& text)
{
    // Padding is not written here, so the body has to be created full of NULs, as DeviceConnected
    // does.
    size_t length = text.size() < width ? text.size() : width;
    if (length < text.size()) {
        // Steps back while the first byte left out is a continuation byte. With a width of 32 and
        // a two-byte character at 31 and 32, length goes from 32 to 31 and the whole character is
        // dropped.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    memcpy(&body[at], text.data(), length);
}

bool readU32(const rapidjson::Document& doc, const char* name, uint32_t& out)
{
    auto member = doc.FindMember(name);
    // A negative number, a fraction, a value above 32 bits or a number in quotes counts as absent,
    // and out keeps its old value.
    if (member == doc.MemberEnd() || !member->value.IsUint())
        return false;
    out = member->value.GetUint();
    return true;
}

// Same rules as readU32, for start and end times: a value such as 1765000000000 does not fit 32
// bits.
bool readU64(const rapidjson::Document& doc, const char* name, uint64_t& out)
{
    auto member = doc.FindMember(name);
    if (member == doc.MemberEnd() || !member->value.IsUint64())
        return false;
    out = member->value.GetUint64();
    return true;
}

// Logs and gives the -1 of a handler that lacks a field, so that each handler can leave with one
// statement.
int missing()
{
    CLOUD_ERROR("no required param.\n");
    return -1;
}

struct Range {
    uint32_t channel = 0, time_zone = 0, duration = 0;
    uint64_t start = 0, end = 0;
};

// Stops at the first field that fails, so after false r may be partly filled and must not be used.
bool readRange(const rapidjson::Document& doc, Range& r)
{
    return readU32(doc, "channel_id", r.channel) && readU32(doc, "time_zone", r.time_zone) &&
           readU64(doc, "start_time", r.start) && readU64(doc, "end_time", r.end) &&
           readU32(doc, "duration", r.duration);
}

std::string rangeBody(const Range& r)
{
    // Channel at 0, time zone at 4, start at 8, duration at 16, end at 24. Bytes 20 to 23 stay
    // zero and bring the 64-bit end to a multiple of 8.
    std::string body(32, '\0');
    put(body, 0, r.channel);
    put(body, 4, r.time_zone);
    put(body, 8, r.start);
    put(body, 16, r.duration);
    put(body, 24, r.end);
    return body;
}

LocalGlobalResourceSingleton* resources() { return LocalGlobalResourceSingleton::GetInstance(); }

}  // namespace

LocalAppDevSession::LocalAppDevSession(std::string device_id, std::string lan_ip, int port, std::string user,
                                       std::string passwd)
    : _devid(std::move(device_id)), _lan_ip(std::move(lan_ip)), _port(port), _user(std::move(user)),
      _passwd(std::move(passwd))
{
    // Hands this to callbacks, so it comes after the initialisers have set the address and the
    // credentials that those callbacks use.
    CreateSession();
}

LocalAppDevSession::~LocalAppDevSession()
{
    CLOUD_DEBUG("app dev session relealse :%s\n", _devid.c_str());
    // The link goes before the sub-sessions, because answers arriving on it look sub-sessions up
    // and create new ones.
    CloseSession();
    std::map<int, LocalAppDevSubSession*> subs;
    // Emptied before the deletes, so whatever looks into _subsessions meanwhile finds no pointer
    // to a deleted object.
    subs.swap(_subsessions);
    for (auto& entry : subs)
        delete entry.second;
}

int LocalAppDevSession::CreateSession()
{
    // Makes the method repeatable: an earlier link is closed before _link is overwritten.
    CloseSession();
    _link = ToDeviceCreate(resources()->Ground());
    if (_link == nullptr) {
        // The method returns 0 in failure too; a failed start shows in _status alone.
        _status = STATUS_DEAD;
        return 0;
    }
    // Registered before connecting, so that a file-end message cannot arrive without its handler.
    ToDeviceAddProtocol(_link, CMD_FILE_END, ProcFileEndMsg, this);
    // A connection that cannot even start leaves nothing to wait for.
    if (ConnectToDevice(_link, _lan_ip.c_str(), static_cast<uint16_t>(_port), DeviceConnected, DeviceDisConnect,
                        this) != 0)
        _status = STATUS_DEAD;
    return 0;
}

int LocalAppDevSession::CloseSession()
{
    RqToDevice* link = _link;
    // Cleared before the link is destroyed, so code that runs during the destruction does not find
    // the old pointer in _link.
    _link = nullptr;
    ToDeviceDestroy(link);
    return 0;
}

void LocalAppDevSession::Push(const std::string& json) { resources()->PushMessage(json); }

// Returns the request number that the answer carries again, which is what ties an answer to its
// channel. Callers take 0 as no request to remember. once is 1 for a single answer and 0 for a
// search, whose answer comes in parts.
uint64_t LocalAppDevSession::Request(uint32_t cmd, const std::string& body, uint8_t once, ToDeviceAnswerCb callback,
                                     unsigned timeout_s)
{
    struct timeval timeout = {static_cast<time_t>(timeout_s), 0};
    return RequestToDevice(_link, cmd, body.data(), body.size(), once, callback, &timeout, this);
}

// For commands whose outcome is not reported to the app: there is no callback, no number and no
// time-out.
void LocalAppDevSession::Send(uint32_t cmd, const std::string& body) { SendToDevice(_link, cmd, body.data(), body.size()); }

void LocalAppDevSession::DeviceConnected(RqToDevice*, uint32_t login_id, void* self)
{
    LocalAppDevSession* s = static_cast<LocalAppDevSession*>(self);
    CLOUD_DEBUG("request to create session start req...\n");
    s->_login_id = login_id;
    // Login body: client name at 0, login id at 32, user at 40 and password at 72, each text 32
    // bytes wide. 72 + 32 gives the 104, and bytes 36 to 39 stay zero.
    std::string body(104, '\0');
    copyField(body, 0, 32, "app_local");
    put(body, 32, login_id);
    copyField(body, 40, 32, s->_user);
    copyField(body, 72, 32, s->_passwd);
    s->Request(CMD_CREATE_SESSION, body, 1, CreateSessionResp, 10);
    resources()->SetAppLoginId(login_id);
}

void LocalAppDevSession::DeviceDisConnect(RqToDevice*, DownToDevFlags, void* self)
{
    LocalAppDevSession* s = static_cast<LocalAppDevSession*>(self);
    // Only the status changes, which makes SendAsyncRequest refuse from now on. No push goes out
    // from here and the sub-sessions stay in the map.
    s->_status = STATUS_DEAD;
    CLOUD_DEBUG("device %s disconnect!\n", s->_devid.c_str());
}

void LocalAppDevSession::CreateSessionResp(RqToDevice*, char timed_out, void* data, size_t length, int, uint64_t,
                                           void* self)
{
    LocalAppDevSession* s = static_cast<LocalAppDevSession*>(self);
    std::string json;
    // The code sits in bytes 8 to 11, so a shorter answer cannot be read and is treated like a
    // time-out: the session is dead and the app gets 200.
    if (timed_out || length < 12) {
        s->_status = STATUS_DEAD;
        JsonAbout::JsonSessionStatus(json, s->_devid.c_str(), 200);
        s->Push(json);
        return;
    }
    uint32_t code = get<uint32_t>(static_cast<const char*>(data) + 8);
    JsonAbout::JsonSessionStatus(json, s->_devid.c_str(), static_cast<int>(code));
    // Set before the push, so that an app answering the push with a command at once already finds
    // the session ready.
    s->_status = code == 0 ? STATUS_READY : STATUS_DEAD;
    s->Push(json);
}

int LocalAppDevSession::SendAsyncRequest(const std::string& json)
{
    if (_status != STATUS_READY) {
        CLOUD_ERROR("session not ready status = %d.\n", _status);
        // The caller gets the status itself here, while a bad text or an unknown command gives -1.
        return _status;
    }
    rapidjson::Document doc;
    // FindMember may only be used on an object, so arrays and plain values are turned away as
    // well.
    if (doc.Parse(json.c_str(), json.size()).HasParseError() || !doc.IsObject()) {
        CLOUD_ERROR("parse json error!\n");
        return -1;
    }
    auto cmd = doc.FindMember("cmd");
    if (cmd == doc.MemberEnd() || !cmd->value.IsString())
        return -1;
    // Built with the length, so a name with an embedded NUL is not cut short to one that matches
    // the table.
    std::string name(cmd->value.GetString(), cmd->value.GetStringLength());
    CLOUD_DEBUG("cmd: %s\n", name.c_str());
    using Handler = int (LocalAppDevSession::*)(const rapidjson::Document&);
    // A new command needs a row here and a handler. The document passed to a handler ends with
    // this call, so a handler must copy what it needs later.
    static const struct {
        const char* name;
        Handler handler;
    } table[] = {
        {"cmd_get_stream_info", &LocalAppDevSession::GetDeviceStreamInfo},
        {"cmd_play_live_video", &LocalAppDevSession::PlayLiveVideoStream},
        {"cmd_stop_live_video", &LocalAppDevSession::StopLiveVideoStream},
        {"cmd_play_live_audio", &LocalAppDevSession::PlayLiveAudioStream},
        {"cmd_stop_live_audio", &LocalAppDevSession::StopLiveAudioStream},
        {"cmd_start_record_search", &LocalAppDevSession::StartRecordSearch},
        {"cmd_play_record_stream", &LocalAppDevSession::PlayRecordStream},
        {"cmd_skip_record_stream", &LocalAppDevSession::SkipRecordStream},
        {"cmd_continue_record_stream", &LocalAppDevSession::ContinueRecordStream},
        {"cmd_stop_record_stream", &LocalAppDevSession::StopRecordStream},
        {"cmd_ptz_control", &LocalAppDevSession::PTZControl},
        {"get_param", &LocalAppDevSession::GetDeviceParam},
        {"set_param", &LocalAppDevSession::SetDeviceParam},
    };
    for (const auto& entry : table) {
        if (name == entry.name) {
            (this->*entry.handler)(doc);
            // The handler's own result is not passed on: 0 means that the command was recognised,
            // and a missing field is only logged.
            return 0;
        }
    }
    CLOUD_ERROR("error cmd id.\n");
    return -1;
}

void LocalAppDevSession::DeleteSubSession(int channel)
{
    auto found = _subsessions.find(channel);
    if (found == _subsessions.end())
        return;
    LocalAppDevSubSession* sub = found->second;
    // Taken out of the map before the delete, so the map does not hold a dangling pointer while
    // the destructor runs.
    _subsessions.erase(found);
    delete sub;
}

int LocalAppDevSession::GetDeviceStreamInfo(const rapidjson::Document&)
{
    // Asks with a single zero and not with a channel; the answer is likewise pushed for channel 0.
    Request(CMD_STREAM_INFO, u32s({0}), 1, GetDeviceStreamInfoRsp, 10);
    return 0;
}

void LocalAppDevSession::GetDeviceStreamInfoRsp(RqToDevice*, char timed_out, void* data, size_t length, int,
                                                uint64_t, void* self)
{
    LocalAppDevSession* s = static_cast<LocalAppDevSession*>(self);
    std::string json;
    // The flags are in bytes 4 to 7, hence the minimum of 8.
    if (timed_out || length < 8) {
        JsonAbout::JsonStreamInfo(json, s->_devid.c_str(), 0, 200, false, false, false);
        s->Push(json);
        return;
    }
    uint32_t bits = get<uint32_t>(static_cast<const char*>(data) + 4);
    CLOUD_DEBUG("HD:%d BD:%d fluent:%d\n", bits & 1, (bits >> 1) & 1, (bits >> 2) & 1);
    // Bit 0 is HD, bit 1 BD and bit 2 fluent: a value of 5 reports HD and fluent without BD.
    JsonAbout::JsonStreamInfo(json, s->_devid.c_str(), 0, 0, bits & 1, (bits & 2) != 0, (bits & 4) != 0);
    s->Push(json);
}

int LocalAppDevSession::PlayLiveVideoStream(const rapidjson::Document& doc)
{
    uint32_t channel = 0, stream = 0;
    if (!readU32(doc, "channel_id", channel) || !readU32(doc, "stream_id", stream))
        return missing();
    // No stream is opened yet. PlayLiveVideoStreamResp creates the sub-session when the device has
    // answered.
    uint64_t number = Request(CMD_LIVE_PLAY, u32s({1, stream, channel}), 1, PlayLiveVideoStreamResp, 10);
    // Kept for the time-out, which has to name a channel. The callback erases the entry again.
    if (number != 0)
        _request_channels[number] = static_cast<int>(channel);
    return 0;
}

void LocalAppDevSession::PlayLiveVideoStreamResp(RqToDevice*, char timed_out, void* data, size_t length, int,
                                                 uint64_t number, void* self)
{
    LocalAppDevSession* s = static_cast<LocalAppDevSession*>(self);
    // Looks with count first, because operator[] alone would insert an entry for an unknown
    // number. Such a number falls back to channel 0.
    int asked = s->_request_channels.count(number) != 0 ? s->_request_channels[number] : 0;
    s->_request_channels.erase(number);
    std::string json;
    // A time-out carries no body: the play failed for the channel asked.
    if (timed_out || length < 8) {
        JsonAbout::JsonLivePlayerStatus(json, s->_devid.c_str(), asked, 200, 0);
        s->Push(json);
        return;
    }
    const char* bytes = static_cast<const char*>(data);
    int stream = static_cast<int>(get<uint32_t>(bytes));
    // From here the channel named by the device is used and not the one asked for.
    int channel = static_cast<int>(get<uint32_t>(bytes + 4));
    // A channel has at most one sub-session, so playing again ends the old stream before the new
    // one is created.
    s->DeleteSubSession(channel);
    LocalAppDevSubSession* sub = new LocalAppDevSubSession(s, LOCAL_MISSION_LIVE, s->_devid);
    s->_subsessions[channel] = sub;
    sub->Stream()->play_video_stream(channel, stream);
    JsonAbout::JsonLivePlayerStatus(json, s->_devid.c_str(), channel, 0, 10);
    s->Push(json);
}

int LocalAppDevSession::StopLiveVideoStream(const rapidjson::Document& doc)
{
    uint32_t channel = 0, stream = 0;
    if (!readU32(doc, "channel_id", channel) || !readU32(doc, "stream_id", stream))
        return missing();
    // The device is told first, then the local stream ends without waiting for an answer.
    Send(CMD_LIVE_STOP, u32s({stream, channel}));
    DeleteSubSession(static_cast<int>(channel));
    return 0;
}

int LocalAppDevSession::PlayLiveAudioStream(const rapidjson::Document& doc)
{
    uint32_t channel = 0;
    if (!readU32(doc, "channel_id", channel))
        return missing();
    // Audio needs no entry in either map: no answer is awaited and no sub-session is made.
    Send(CMD_AUDIO_PLAY, u32s({0, channel}));
    return 0;
}

int LocalAppDevSession::StopLiveAudioStream(const rapidjson::Document& doc)
{
    uint32_t channel = 0;
    if (!readU32(doc, "channel_id", channel))
        return missing();
    Send(CMD_AUDIO_STOP, u32s({channel}));
    return 0;
}

int LocalAppDevSession::StartRecordSearch(const rapidjson::Document& doc)
{
    uint32_t channel = 0, file_type = 0, time_zone = 0;
    uint64_t start = 0, end = 0;
    if (!readU32(doc, "channel_id", channel) || !readU32(doc, "file_type", file_type) ||
        !readU32(doc, "time_zone", time_zone) || !readU64(doc, "start_time", start) || !readU64(doc, "end_time", end))
        return missing();
    // Packed without gaps: channel in 2 bytes at 0, time zone at 2, start at 6, end at 14, file
    // type at 22, together 26 bytes.
    std::string body(26, '\0');
    put(body, 0, static_cast<uint16_t>(channel));
    put(body, 2, time_zone);
    put(body, 6, start);
    put(body, 14, end);
    put(body, 22, file_type);
    // Parts left from an unfinished search would otherwise end up in front of the new records. The
    // key is cut to 16 bits like the channel sent: 65538 becomes 2.
    _search_texts.erase(static_cast<int>(channel & 0xFFFF));
    // once is 0 because the records can come in several answers. The request therefore stays open
    // until its time-out, which StartRecordSearchRsp uses to clean up.
    uint64_t number = Request(CMD_RECORD_SEARCH, body, 0, StartRecordSearchRsp, 10);
    if (number != 0) {
        _request_channels[number] = static_cast<int>(channel & 0xFFFF);
        // Tells the time-out whether a result has already gone to the app.
        _search_done[number] = false;
    }
    return 0;
}

// Adds one part of a search to the text collected for its channel and returns true when the text
// is complete. The caller must have checked that length is at least kPartHead, or the subtraction
// below would wrap.
bool LocalAppDevSession::GenerateRecordJson(const char* answer, size_t length, int& channel)
{
    channel = static_cast<int>(get<uint32_t>(answer));
    uint8_t final = static_cast<uint8_t>(answer[4]);
    uint32_t count = get<uint32_t>(answer + 9);
    // Never more records than the answer holds.
    size_t fit = (length - kPartHead) / kRecordLength;
    // An answer of 119 bytes has room for (119 - 13) / 53 = 2 records, so a stated count of 5 is
    // lowered to 2.
    if (count > fit)
        count = static_cast<uint32_t>(fit);
    auto found = _search_texts.find(channel);
    if (found == _search_texts.end()) {
        std::string opening;
        JsonAbout::JsonRecordNullArray(opening, _devid.c_str(), channel);
        // Cuts the closing ]} off the empty result, so the text ends in [ and records can be
        // appended. This relies on JsonRecordNullArray ending in exactly these two characters.
        opening.resize(opening.size() - 2);
        found = _search_texts.emplace(channel, std::move(opening)).first;
    }
    std::string& text = found->second;
    for (uint32_t i = 0; i < count; ++i) {
        // Of the 53 bytes, 4 to 23 are read: start at 4, end at 12 and duration at 20.
        const char* record = answer + kPartHead + static_cast<size_t>(i) * kRecordLength;
        // Only the very first record follows the bracket. The first record of a later part follows
        // a } and so gets its comma.
        if (text.back() != '[')
            text += ',';
        text += "{\"ST\":" + std::to_string(get<uint64_t>(record + 4)) +
                ",\"ET\":" + std::to_string(get<uint64_t>(record + 12)) +
                ",\"TT\":" + std::to_string(get<uint32_t>(record + 20)) + "}";
    }
    // More parts are to come; the open text waits in _search_texts for the next call.
    if (final == 0)
        return false;
    // Puts back the two characters cut from the opening.
    text += "]}";
    return true;
}

void LocalAppDevSession::StartRecordSearchRsp(RqToDevice*, char timed_out, void* data, size_t length, int,
                                              uint64_t number, void* self)
{
    LocalAppDevSession* s = static_cast<LocalAppDevSession*>(self);
    std::string json;
    if (timed_out) {
        // Every search ends here; one that got no final answer failed.
        int channel = s->_request_channels.count(number) != 0 ? s->_request_channels[number] : 0;
        // An unknown number gives false here and is then handled as a failed search.
        bool done = s->_search_done[number];
        s->_request_channels.erase(number);
        s->_search_done.erase(number);
        // The result was pushed earlier, so only the bookkeeping had to go. Pushing now would
        // report a failure after a success.
        if (done)
            return;
        CLOUD_WARNING("record search of channel %d got no final answer.\n", channel);
        s->_search_texts.erase(channel);
        JsonAbout::JsonRecordSearchFailedStatus(json, s->_devid.c_str(), channel, 200);
        s->Push(json);
        return;
    }
    // Too short for the head and therefore ignored. The search stays open, and its time-out
    // reports the failure if no usable answer follows.
    if (length < kPartHead)
        return;
    const char* bytes = static_cast<const char*>(data);
    // Read as signed, so that a negative total also counts as no records.
    int32_t total = static_cast<int32_t>(get<uint32_t>(bytes + 5));
    CLOUD_DEBUG("record resp channelno = %d final resp = %d total records = %d, currecords = %d\n",
                static_cast<int>(get<uint32_t>(bytes)), bytes[4], total, static_cast<int>(get<uint32_t>(bytes + 9)));
    int channel = 0;
    if (total <= 0) {
        channel = static_cast<int>(get<uint32_t>(bytes));
        // An answer without records ends the search: parts collected so far are dropped and an
        // empty list is pushed.
        s->_search_texts.erase(channel);
        JsonAbout::JsonRecordNullArray(json, s->_devid.c_str(), channel);
        s->_search_done[number] = true;
        s->Push(json);
        return;
    }
    if (!s->GenerateRecordJson(bytes, length, channel))
        return;
    // Needs no check for end(), because GenerateRecordJson has just put the channel's text there.
    auto found = s->_search_texts.find(channel);
    json.swap(found->second);
    // The next search of this channel has to begin with a fresh opening.
    s->_search_texts.erase(found);
    s->_search_done[number] = true;
    s->Push(json);
}

int LocalAppDevSession::PlayRecordStream(const rapidjson::Document& doc)
{
    Range r;
    if (!readRange(doc, r))
        return missing();
    // Waits 5 seconds, half as long as the other requests.
    uint64_t number = Request(CMD_RECORD_PLAY, rangeBody(r), 1, PlayRecordVideoStreamResp, 5);
    if (number != 0)
        _request_channels[number] = static_cast<int>(r.channel);
    int channel = static_cast<int>(r.channel);
    DeleteSubSession(channel);
    // Unlike live play, the sub-session is made before the device answers. The range is known only
    // here, since the answer brings just the channel; PlayRecordVideoStreamResp then starts the
    // stream.
    LocalAppDevSubSession* sub = new LocalAppDevSubSession(this, LOCAL_MISSION_RECORD, _devid);
    sub->Stream()->play_video_stream(channel, static_cast<int>(r.time_zone), r.start, r.end,
                                     static_cast<int>(r.duration));
    _subsessions[channel] = sub;
    return 0;
}

void LocalAppDevSession::PlayRecordVideoStreamResp(RqToDevice*, char timed_out, void* data, size_t length, int,
                                                   uint64_t number, void* self)
{
    LocalAppDevSession* s = static_cast<LocalAppDevSession*>(self);
    int asked = s->_request_channels.count(number) != 0 ? s->_request_channels[number] : 0;
    s->_request_channels.erase(number);
    std::string json;
    // The channel fills the first 4 bytes; without them the failure is reported for the channel
    // asked.
    if (timed_out || length < 4) {
        JsonAbout::JsonRecordPlayerStatus(json, s->_devid.c_str(), asked, 200, 0);
        s->Push(json);
        return;
    }
    int channel = static_cast<int>(get<uint32_t>(static_cast<const char*>(data)));
    auto found = s->_subsessions.find(channel);
    // The stream may have been stopped while the answer was on its way. Then nothing is started
    // and nothing pushed.
    if (found == s->_subsessions.end() || found->second->Stream() == nullptr)
        return;
    found->second->Stream()->start_record_stream();
    JsonAbout::JsonRecordPlayerStatus(json, s->_devid.c_str(), channel, 0, 10);
    s->Push(json);
}

int LocalAppDevSession::SkipRecordStream(const rapidjson::Document& doc)
{
    Range r;
    if (!readRange(doc, r)) {
        CLOUD_ERROR("no required param. please check you json.\n");
        return -1;
    }
    // The same message as for playing, with the new range. The sub-session is kept and no answer
    // is awaited.
    Send(CMD_RECORD_PLAY, rangeBody(r));
    return 0;
}

int LocalAppDevSession::ContinueRecordStream(const rapidjson::Document& doc)
{
    uint32_t channel = 0;
    if (!readU32(doc, "channel_id", channel))
        return missing();
    Send(CMD_RECORD_CONTINUE, u32s({channel}));
    return 0;
}

int LocalAppDevSession::StopRecordStream(const rapidjson::Document& doc)
{
    uint32_t channel = 0;
    if (!readU32(doc, "channel_id", channel))
        return missing();
    // Same order as for live video: the device is told, then the local stream is deleted.
    Send(CMD_RECORD_STOP, u32s({channel}));
    DeleteSubSession(static_cast<int>(channel));
    return 0;
}

int LocalAppDevSession::PTZControl(const rapidjson::Document&) { return 0; }

int LocalAppDevSession::GetDeviceParam(const rapidjson::Document& doc)
{
    uint32_t channel = 0;
    if (!readU32(doc, "channel_id", channel))
        return missing();
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartObject();
    writer.Key("channel");
    writer.Int(static_cast<int>(channel));
    writer.EndObject();
    // The body is JSON text and not packed numbers: channel_id 2 goes out as {"channel":2},
    // without a terminating NUL.
    Request(CMD_GET_PARAM, std::string(text.GetString(), text.GetSize()), 1, GetDeviceParamRsp, 10);
    return 0;
}

int LocalAppDevSession::SetDeviceParam(const rapidjson::Document& doc)
{
    rapidjson::StringBuffer text;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
    writer.SetIndent(' ', 4);
    // The whole command goes to the device, the cmd member included. No field is checked here.
    doc.Accept(writer);
    CLOUD_DEBUG("set param request of %d bytes\n", static_cast<int>(text.GetSize()));
    Request(CMD_SET_PARAM, std::string(text.GetString(), text.GetSize()), 1, SetDeviceParamRsp, 10);
    return 0;
}

// Shared end of reading and setting parameters; kind becomes the type of the push and tells the
// app which of the two was answered.
void LocalAppDevSession::ParamAnswer(const char* kind, char timed_out, void* data, size_t length)
{
    if (timed_out) {
        Push(std::string("{\"type\":\"") + kind + "\",\"device\": \"" + _devid + "\",\"code\": 200}");
        return;
    }
    const char* bytes = static_cast<const char*>(data);
    size_t n = 0;
    // The answer may or may not end with a NUL, so the search for one stops at length.
    while (n < length && bytes[n] != '\0')
        ++n;
    std::string text(bytes, n);
    CLOUD_DEBUG("joson = %s\n", text.c_str());
    rapidjson::Document doc;
    if (doc.Parse(text.c_str(), text.size()).HasParseError() || !doc.IsObject()) {
        CLOUD_ERROR("parse json error!\n");
        // An answer that cannot be parsed is only logged, and the app gets no push for it.
        return;
    }
    rapidjson::Document::AllocatorType& a = doc.GetAllocator();
    // The device's own members stay and type is added to them. The name is copied into the
    // document's allocator, so it does not depend on the caller's pointer.
    doc.AddMember("type", rapidjson::Value(kind, a), a);
    // 0 marks an answer that arrived, against the 200 pushed on a time-out.
    doc.AddMember("code", 0, a);
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
    writer.SetIndent(' ', 4);
    doc.Accept(writer);
    Push(std::string(out.GetString(), out.GetSize()));
}

void LocalAppDevSession::GetDeviceParamRsp(RqToDevice*, char timed_out, void* data, size_t length, int, uint64_t,
                                           void* self)
{
    static_cast<LocalAppDevSession*>(self)->ParamAnswer("get_param", timed_out, data, length);
}

void LocalAppDevSession::SetDeviceParamRsp(RqToDevice*, char timed_out, void* data, size_t length, int, uint64_t,
                                           void* self)
{
    static_cast<LocalAppDevSession*>(self)->ParamAnswer("set_param", timed_out, data, length);
}

int LocalAppDevSession::ProcFileEndMsg(void* payload, size_t length, void* self, RqToDevice*)
{
    LocalAppDevSession* s = static_cast<LocalAppDevSession*>(self);
    // The channel takes 4 bytes; a shorter message names none and is ignored.
    if (length < 4)
        return 0;
    std::string json;
    // Only tells the app. The channel's sub-session stays until it is stopped, replaced or the
    // session ends.
    JsonAbout::JsonRecordFileEnd(json, s->_devid.c_str(), static_cast<int>(get<uint32_t>(static_cast<const char*>(payload))));
    s->Push(json);
    return 0;
}
