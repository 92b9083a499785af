/*
 * Runs a channel's record search and playback as requests to the device, with results pushed to
 * the app as JSON. Search answers arrive one by one in StartRecordSearchRsp, are cut up by
 * ParsePart and gathered per channel in _record_json until the final part closes the text and
 * sends it out. A play stores its range and sends it; its callback then opens the media
 * connection, which skip and continue leave in place and stop deletes. The callbacks get the
 * stream as a raw pointer and do nothing once _working is false.
 */
#include "RecordVideoStream.h"

#include <string.h>

#include "AppDevSubSession.h"
#include "BasicConnection.h"
#include "ByteBuffer.h"
#include "CloudLog.h"
#include "DeviceCommand.h"
#include "GlobalResourceSingleton.h"
#include "JsonAbout.h"
#include "RQ.BaseDefine.pb.h"
#include "StreamMedia.h"

namespace {

// The first four go out as requests; CMD_RECORD_NONE is only compared with the command id of a
// search answer.
enum : uint32_t {
    CMD_RECORD_SEARCH = 0x20000038,
    CMD_RECORD_PLAY = 0x2000003C,
    CMD_RECORD_CONTINUE = 0x2000003E,
    CMD_RECORD_STOP = 0x20000048,
    CMD_RECORD_NONE = 0x20000100,
};

// Microseconds, so 15, 10 and 5 seconds; skip and continue use the search value too.
const unsigned kSearchTimeoutUs = 15000000;
const unsigned kPlayTimeoutUs = 10000000;
const unsigned kStopTimeoutUs = 5000000;

// Copies with memcpy because fields may be unaligned, such as the 32-bit one at offset 2 of the
// search body. T sets how many bytes are written, so callers cast to the wire width, and the body
// must already be long enough.
template <typename T>
void put(std::string& body, size_t at, T value)
{
    memcpy(&body[at], &value, sizeof value);
}

template <typename T>
T get(const unsigned char* at)
{
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

void push(const std::string& json) { GlobalResourceSingleton::GetInstance()->PushMessage(json); }

std::string channelBody(uint32_t channel)
{
    std::string body(4, '\0');
    put(body, 0, channel);
    return body;
}

}  // namespace

RecordVideoStream::RecordVideoStream(AppDevSubSession* subsession, std::string device_id, uint32_t dev_loginid)
    : BasicStream(subsession, std::move(device_id), dev_loginid)
{
}

RecordVideoStream::~RecordVideoStream()
{
    // If the stop request can't be sent, stop_video_stream returns before it frees the connection,
    // and the delete below does it; after a successful stop the pointer is null and that delete
    // does nothing.
    stop_video_stream();
    delete _basicconnect;
    _basicconnect = nullptr;
    _working = false;
    _record_json.clear();
}

// The length check also keeps the subtraction below from wrapping. part.records points into data,
// so the part can be used only while that string lives unchanged.
bool RecordVideoStream::ParsePart(const std::string& data, DevSearchRecordResp& part)
{
    if (data.size() < PART_HEAD_LENGTH)
        return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
    part.channel_no = get<uint32_t>(bytes);
    part.is_final_resp = bytes[4];
    part.total = get<uint32_t>(bytes + 5);
    part.count = get<uint32_t>(bytes + 9);
    // The count comes from the device: never more records than the part holds.
    size_t fit = (data.size() - PART_HEAD_LENGTH) / RECORD_LENGTH;
    // With 130 bytes, (130 - 13) / 53 gives 2, so a claimed count of 5 becomes 2.
    if (part.count > fit)
        part.count = static_cast<uint32_t>(fit);
    part.records = bytes + PART_HEAD_LENGTH;
    return true;
}

int RecordVideoStream::search_record_file(int channel, int, int time_zone, uint64_t start_time, uint64_t end_time)
{
    _channel = static_cast<uint32_t>(channel);
    _time_zone = static_cast<uint32_t>(time_zone);
    _start_time = start_time;
    _end_time = end_time;
    CLOUD_DEBUG("*******************start record search channelid = %d\n", channel);
    // Text left over from an unfinished search would otherwise get the new records appended to it.
    _record_json.erase(static_cast<int>(_channel & 0xFFFF));
    // Packed without gaps: 2 bytes of channel, 4 of time zone, 8 each for start and end, and a
    // closing 4, which makes 26.
    std::string body(26, '\0');
    put(body, 0, static_cast<uint16_t>(_channel & 0xFFFF));
    put(body, 2, _time_zone);
    put(body, 6, _start_time);
    put(body, 14, _end_time);
    put(body, 22, static_cast<uint32_t>(4));
    return DeviceCommand::Send(_dev_loginid, _devid, CMD_RECORD_SEARCH, &body, StartRecordSearchRsp, this,
                               kSearchTimeoutUs, this);
}

void RecordVideoStream::PushFailedSearch()
{
    std::string json;
    JsonAbout::JsonRecordSearchFailedStatus(json, _devid.c_str(), static_cast<int>(_channel), 200);
    push(json);
}

// Returns TRANS_REQ_KEEP while further parts are due or when an answer can't be read, 0 once a
// result or a failure has been pushed, and -1 when the stream no longer works.
int RecordVideoStream::StartRecordSearchRsp(char timed_out, void* answer, unsigned long, void* user)
{
    RecordVideoStream* s = static_cast<RecordVideoStream*>(user);
    if (!s->_working) {
        CLOUD_DEBUG("Request callback failed....\n");
        return -1;
    }
    if (timed_out) {
        // No final part came: the search failed (an empty result would read
        // as "no recordings"). What arrived of it is dropped.
        CLOUD_WARNING("GetDeviceStreamInfoRsp timeout.\n");
        s->_record_json.erase(static_cast<int>(s->_channel & 0xFFFF));
        s->PushFailedSearch();
        return 0;
    }
    const talk_base::ByteBuffer* in = static_cast<const talk_base::ByteBuffer*>(answer);
    RQ::BaseDefine::TransmitMsgHeader envelope;
    if (in == nullptr || !envelope.ParseFromArray(in->Data(), static_cast<int>(in->Length())))
        return TRANS_REQ_KEEP;
    CLOUD_DEBUG("transheader cmdid = %x msgid = %x\n", envelope.cmd_id(), envelope.msg_id());
    std::string json;
    // The command id alone is the result here, so the empty array goes out at once and msg_data is
    // not parsed.
    if (envelope.cmd_id() == CMD_RECORD_NONE) {
        JsonAbout::JsonRecordNullArray(json, s->_devid.c_str(), static_cast<int>(s->_channel));
        push(json);
        return 0;
    }
    DevSearchRecordResp part;
    if (!ParsePart(envelope.msg_data(), part))
        return TRANS_REQ_KEEP;
    CLOUD_DEBUG("record resp channelno = %d final resp = %d total records = %d, currecords = %d\n",
                static_cast<int>(part.channel_no), part.is_final_resp, static_cast<int>(part.total),
                static_cast<int>(part.count));
    s->GenerateRecordJson(&part);
    if (part.is_final_resp == 0)
        return TRANS_REQ_KEEP;
    // GenerateRecordJson has already closed this text; it leaves the map before the push, so
    // nothing of it remains for the next search.
    auto found = s->_record_json.find(static_cast<int>(part.channel_no));
    if (found != s->_record_json.end()) {
        json.swap(found->second);
        s->_record_json.erase(found);
        push(json);
    }
    return 0;
}

// The first part creates the channel's text, later ones append to it, and the final one adds the
// closing. A final part without records and with none before it gives back exactly the empty
// result.
void RecordVideoStream::GenerateRecordJson(const DevSearchRecordResp* part)
{
    int channel = static_cast<int>(part->channel_no);
    auto found = _record_json.find(channel);
    bool first = found == _record_json.end();
    if (first) {
        std::string opening;
        JsonAbout::JsonRecordNullArray(opening, _devid.c_str(), channel);
        // The empty result without its closing "]}": the records go between.
        opening.resize(opening.size() - 2);
        found = _record_json.emplace(channel, std::move(opening)).first;
    }
    std::string& text = found->second;
    // Still true after earlier parts that held no records, so the comma depends on what was
    // written and not on the part's position.
    bool empty = text.back() == '[';
    for (uint32_t i = 0; i < part->count; ++i) {
        // Only bytes 4 to 23 of the 53 are read, and the rest is skipped; the record at i = 2
        // starts at byte 106.
        const unsigned char* record = part->records + static_cast<size_t>(i) * RECORD_LENGTH;
        if (!empty)
            text += ',';
        empty = false;
        text += "{\"ST\":" + std::to_string(get<uint64_t>(record + 4)) +
                ",\"ET\":" + std::to_string(get<uint64_t>(record + 12)) +
                ",\"TT\":" + std::to_string(get<uint32_t>(record + 20)) + "}";
    }
    if (part->is_final_resp != 0)
        text += "]}";
}

// The end time comes last, after duration and connection type, and not next to the start time; the
// six fields fill the 32 bytes exactly.
std::string RecordVideoStream::PlayBody(uint32_t conn_type) const
{
    std::string body(32, '\0');
    put(body, 0, _channel);
    put(body, 4, _time_zone);
    put(body, 8, _start_time);
    put(body, 16, _duration);
    put(body, 20, conn_type);
    put(body, 24, _end_time);
    return body;
}

int RecordVideoStream::play_video_stream(int channel, int time_zone, uint64_t start_time, uint64_t end_time,
                                         int duration)
{
    _channel = static_cast<uint32_t>(channel);
    _time_zone = static_cast<uint32_t>(time_zone);
    _start_time = start_time;
    _end_time = end_time;
    _duration = static_cast<uint32_t>(duration);
    // Must come before PlayBody: the same _conn_type goes into the request and later, in
    // PlayRequestSucCallback, to StreamMedia::Open.
    ChooseConnType();
    std::string body = PlayBody(_conn_type);
    return DeviceCommand::Send(_dev_loginid, _devid, CMD_RECORD_PLAY, &body, PlayRequestSucCallback, this,
                               kPlayTimeoutUs, this, &_play_msgid);
}

int RecordVideoStream::PlayRequestSucCallback(char timed_out, void*, unsigned long, void* user)
{
    RecordVideoStream* s = static_cast<RecordVideoStream*>(user);
    if (!s->_working) {
        CLOUD_DEBUG("Request callback failed....\n");
        return -1;
    }
    std::string json;
    // Without StrictId a timeout is treated like an answer: status 0 is pushed and the connection
    // is opened all the same.
    if (timed_out && s->StrictId()) {
        JsonAbout::JsonRecordPlayerStatus(json, s->_devid.c_str(), static_cast<int>(s->_channel), 200, 0);
        push(json);
        return -1;
    }
    JsonAbout::JsonRecordPlayerStatus(json, s->_devid.c_str(), static_cast<int>(s->_channel), 0, 30);
    push(json);
    AppSubSessionReq request;
    request.app_login_id = GlobalResourceSingleton::GetInstance()->AppLoginId();
    request.stream_id = 0;
    request.channel = s->_channel;
    request.type = 3;
    delete s->_basicconnect;
    // Cleared before Open runs, so the member doesn't point at the deleted connection while the
    // new one is made.
    s->_basicconnect = nullptr;
    s->_basicconnect = StreamMedia::Open(s->_conn_type, s->_devid, s->_dev_loginid, s->_channel, &request,
                                         s->_subsession);
    return 0;
}

int RecordVideoStream::skip_play_video_stream(int time_zone, uint64_t start_time, uint64_t end_time, int duration)
{
    _time_zone = static_cast<uint32_t>(time_zone);
    _start_time = start_time;
    _end_time = end_time;
    _duration = static_cast<uint32_t>(duration);
    // A skip always names the relay kind; the open connection carries on.
    std::string body = PlayBody(6);
    // Passes no callback and no message id slot, so _play_msgid still names the original play, the
    // one stop_video_stream looks up.
    return DeviceCommand::Send(_dev_loginid, _devid, CMD_RECORD_PLAY, &body, nullptr, this, kSearchTimeoutUs,
                               nullptr);
}

int RecordVideoStream::continue_stream()
{
    std::string body = channelBody(_channel);
    return DeviceCommand::Send(_dev_loginid, _devid, CMD_RECORD_CONTINUE, &body, nullptr, this, kSearchTimeoutUs,
                               nullptr);
}

int RecordVideoStream::stop_video_stream()
{
    std::string body = channelBody(_channel);
    if (DeviceCommand::Send(_dev_loginid, _devid, CMD_RECORD_STOP, &body, nullptr, this, kStopTimeoutUs, nullptr) !=
        0)
        return -1;
    // Reached only when the stop request was sent; otherwise play record and connection stay as
    // they are. The play record goes too, because a PlayRequestSucCallback running after the stop
    // would open a new connection.
    DeleteRecord(TransReqKey(_dev_loginid, _play_msgid));
    delete _basicconnect;
    _basicconnect = nullptr;
    return 0;
}
