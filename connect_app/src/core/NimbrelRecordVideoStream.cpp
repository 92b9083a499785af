/*
 * Searches a device's recordings through its relay, then plays them over the same connection.
 * search_record_file stores the range and asks for the relay address; SearchFileInitCallback opens
 * the relay, OnSnChecked sends the query, and RecordSearchRspCallback pushes the result as JSON.
 * OnSnChecked also sets _relay_started, without which play_video_stream and skip_play_video_stream
 * refuse, so a search has to come first, and again after a stop. The start time and frame count
 * they set are what OnMediaBody stamps frames from.
 */
#include "NimbrelRecordVideoStream.h"

#include <string.h>

#include "CloudLog.h"
#include "GlobalResourceSingleton.h"
#include "JsonAbout.h"

namespace {

const size_t kEntryLength = 64;

void push(const std::string& json) { GlobalResourceSingleton::GetInstance()->PushMessage(json); }

// Copied, as a date may sit at an unaligned address in the body.
NimbrelDate readDate(const unsigned char* at)
{
    NimbrelDate date;
    memcpy(&date, at, sizeof date);
    return date;
}

}  // namespace

NimbrelRecordVideoStream::NimbrelRecordVideoStream(AppDevSubSession* subsession, std::string device_id,
                                                   uint32_t dev_loginid)
    : NimbrelBasicStream(subsession, std::move(device_id), dev_loginid)
{
}

NimbrelRecordVideoStream::~NimbrelRecordVideoStream()
{
    stop_video_stream();
    _working = false;
}

// Builds the range that search and play both send, as calendar fields in _time_zone, so the times
// and the zone must be stored before the call.
_playrecordmsg NimbrelRecordVideoStream::RangeMessage() const
{
    _playrecordmsg msg;
    memset(&msg, 0, sizeof msg);
    msg.channel = static_cast<uint16_t>(_channel);
    msg.start = ToFields(_start_time, _time_zone);
    msg.end = ToFields(_end_time, _time_zone);
    msg.play = 1;
    return msg;
}

void NimbrelRecordVideoStream::PushFailedSearch()
{
    std::string json;
    JsonAbout::JsonRecordSearchFailedStatus(json, _devid.c_str(), static_cast<int>(_channel), 200);
    push(json);
}

int NimbrelRecordVideoStream::search_record_file(int channel, int search_flag, int time_zone, uint64_t start_time,
                                                 uint64_t end_time)
{
    // Kept because the query goes out later, when the relay has passed its sn check.
    _channel = static_cast<uint32_t>(channel);
    _search_flag = static_cast<uint32_t>(search_flag);
    _time_zone = time_zone;
    _start_time = start_time;
    _end_time = end_time;
    CLOUD_DEBUG("111=====> starttime = %llu endtime = %llu\n", static_cast<unsigned long long>(start_time),
                static_cast<unsigned long long>(end_time));
    return AskRelayAddress(SearchFileInitCallback);
}

int NimbrelRecordVideoStream::SearchFileInitCallback(char timed_out, void* answer, unsigned long, void* user)
{
    NimbrelRecordVideoStream* s = static_cast<NimbrelRecordVideoStream*>(user);
    if (!s->_working || !s->StrictId()) {
        CLOUD_DEBUG("Request callback failed....\n");
        return -1;
    }
    if (timed_out) {
        s->PushFailedSearch();
        return -1;
    }
    // A relay that cannot be reached ends the search as failed.
    if (!s->OpenRelay(answer))
        s->PushFailedSearch();
    return 0;
}

void NimbrelRecordVideoStream::OnSnChecked()
{
    CLOUD_DEBUG("sn check success.\n");
    _playrecordmsg msg = RangeMessage();
    struct timeval timeout = {10, 0};
    Nimbrel::NimbrelRelay_GetDeviceRecordInfo(_relay, &msg, RecordSearchRspCallback, this, &timeout);
    _relay_started = true;
}

int NimbrelRecordVideoStream::RecordSearchRspCallback(char timed_out, void* body, unsigned long length, void* user)
{
    NimbrelRecordVideoStream* s = static_cast<NimbrelRecordVideoStream*>(user);
    if (!s->_working || !s->StrictId()) {
        CLOUD_DEBUG("Request callback failed....\n");
        return -1;
    }
    if (timed_out) {
        CLOUD_WARNING("get record search timeout.\n");
        s->PushFailedSearch();
        return -1;
    }
    std::string json;
    // A failed conversion leaves unfinished text in json, so only the failure status is pushed.
    if (s->GenerateRecordJson(json, body, length) != 0) {
        s->PushFailedSearch();
        return -1;
    }
    push(json);
    return 0;
}

int NimbrelRecordVideoStream::GenerateRecordJson(std::string& text, const void* body, unsigned long length) const
{
    const unsigned char* bytes = static_cast<const unsigned char*>(body);
    uint32_t count = 0;
    if (bytes != nullptr && length >= 4)
        memcpy(&count, bytes, sizeof count);
    // The count comes from the relay: never more entries than the body holds.
    unsigned long fit = length >= 4 ? (length - 4) / kEntryLength : 0;
    // A body of 132 bytes has room for (132 - 4) / 64 = 2 entries, so a count of 5 becomes 2. A
    // null body or one under 4 bytes keeps the count at 0 and gives an empty list.
    if (count > fit)
        count = static_cast<uint32_t>(fit);
    JsonAbout::JsonRecordNullArray(text, _devid.c_str(), static_cast<int>(_channel));
    // Cuts the closing "]}" of the empty list so that entries can be added inside it; the same two
    // characters are put back after the loop. The text must therefore end in exactly those.
    text.resize(text.size() - 2);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* entry = bytes + 4 + static_cast<size_t>(i) * kEntryLength;
        // An entry holds its start date at byte 4 and its end date at byte 28.
        NimbrelDate start = readDate(entry + 4);
        NimbrelDate end = readDate(entry + 28);
        if (start.year > end.year)
            return -1;
        int64_t start_s = FromFields(start);
        int64_t end_s = FromFields(end);
        if (i > 0)
            text += ',';
        // "TT" in milliseconds like "ST" and "ET": the reader divides all
        // three by 1000.
        uint64_t total_ms = static_cast<uint64_t>(static_cast<uint32_t>(end_s - start_s)) * 1000;
        // Seconds become milliseconds: an entry of 90 seconds gets a "TT" of 90000.
        text += "{\"ST\":" + std::to_string(static_cast<uint64_t>(start_s) * 1000) +
                ",\"ET\":" + std::to_string(static_cast<uint64_t>(end_s) * 1000) +
                ",\"TT\":" + std::to_string(total_ms) + "}";
    }
    text += "]}";
    return 0;
}

int NimbrelRecordVideoStream::play_video_stream(int channel, int time_zone, uint64_t start_time, uint64_t end_time,
                                                int duration)
{
    // Set when the sn check of a search has passed; before that no relay is ready for the request.
    if (!_relay_started) {
        CLOUD_ERROR("nimbrel sn check failed.\n");
        return -1;
    }
    _channel = static_cast<uint32_t>(channel);
    _time_zone = time_zone;
    _start_time = start_time;
    _end_time = end_time;
    _duration = static_cast<uint32_t>(duration);
    // Restarted together with _start_time, because frame times are the start plus the frames
    // counted since.
    _frame_count = 0;
    _playrecordmsg msg = RangeMessage();
    struct timeval timeout = {10, 0};
    Nimbrel::NimbrelRelay_StartRecordStream(_relay, &msg, nullptr, this, &timeout);
    std::string json;
    JsonAbout::JsonRecordPlayerStatus(json, _devid.c_str(), static_cast<int>(_channel), 0, 30);
    push(json);
    return 0;
}

int NimbrelRecordVideoStream::skip_play_video_stream(int time_zone, uint64_t start_time, uint64_t end_time,
                                                     int duration)
{
    if (!_relay_started) {
        CLOUD_ERROR("nimbrel sn check failed.\n");
        return -1;
    }
    _time_zone = time_zone;
    _start_time = start_time;
    _end_time = end_time;
    _duration = static_cast<uint32_t>(duration);
    _frame_count = 0;
    RecordDragMsg msg;
    memset(&msg, 0, sizeof msg);
    // The channel stays that of the last search or play, as a skip names none.
    msg.channel = static_cast<uint16_t>(_channel);
    msg.start = ToFields(_start_time, _time_zone);
    msg.end = ToFields(_end_time, _time_zone);
    struct timeval timeout = {10, 0};
    Nimbrel::NimbrelRelay_RecordDrag(_relay, &msg, nullptr, this, &timeout);
    return 0;
}

int NimbrelRecordVideoStream::stop_video_stream()
{
    CLOUD_DEBUG("Stop_video_stream...\n");
    if (_relay_started && _relay != nullptr) {
        _playrecordmsg msg;
        memset(&msg, 0, sizeof msg);
        msg.channel = static_cast<uint16_t>(_channel);
        struct timeval timeout = {10, 0};
        Nimbrel::NimbrelRelay_StopRecordStream(_relay, &msg, nullptr, this, &timeout);
    }
    // Play and skip refuse from here on until a new search sets it again; a second stop sends no
    // message.
    _relay_started = false;
    CLOUD_DEBUG("Destroy..\n");
    DestroyRelay();
    return 0;
}

void NimbrelRecordVideoStream::OnDisconnect()
{
    stop_video_stream();
    std::string json;
    JsonAbout::JsonRecordPlayerStatus(json, _devid.c_str(), static_cast<int>(_channel), 200, 0);
    push(json);
}

// The relay stays open, so another play or a skip can follow without a new search.
void NimbrelRecordVideoStream::OnRecordEnd()
{
    std::string json;
    JsonAbout::JsonRecordFileEnd(json, _devid.c_str(), static_cast<int>(_channel));
    push(json);
}

void NimbrelRecordVideoStream::OnMediaBody(const void* body, unsigned long length)
{
    // The clock is rebuilt for each body but points at the member, so the count carries on from
    // body to body.
    NimbrelUnits::Clock clock = {_start_time, &_frame_count};
    OnMedia(body, length, &clock);
}
