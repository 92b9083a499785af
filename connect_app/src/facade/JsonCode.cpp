/*
 * Turns play, record and PTZ requests into JSON command text, and JSON pushes back into plain
 * structs. An encoder builds its text from a shared head plus its own fields and copies it out
 * only if it fits whole. On the way back, P2PResponseInfoDecode reads the type name from a push
 * and hands the same text to the decoder for that type. The struct it returns is on the C heap and
 * must go to P2PReleaseResponseInfo, which also frees the record list. No state is kept between
 * calls.
 */
#include "JsonCode.h"

#include <qd/QdBase.h>

#include <json/json.h>

#include <limits>
#include <memory>
#include <new>
#include <string>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace netaccess_nimbrelpro {

namespace {

// Credentials and ids are written as JSON strings: a quote or backslash in
// a password must not end the string early or add keys.
std::string Escaped(const char* field, size_t width)
{
    std::string text = qd::readText(field, width);
    std::string out;
    out.reserve(text.size());
    // Unsigned matters here: where char is signed, bytes from 0x80 up would be negative, pass the
    // test for control characters and be escaped. As it is, UTF-8 bytes go through unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char code[8];
            snprintf(code, sizeof(code), "\\u%04x", c);
            out += code;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The common head: device, user, password and command name.
std::string Head(const char* device_id, size_t device_width, const __tagNewP2PPlayParam& param, const char* cmd)
{
    // The object is left open: the caller adds its own fields and the closing brace. cmd is not
    // escaped, so pass only plain literals. P2PHidePassword searches for the dev_passwd key
    // exactly as spelled here, with no space after the colon, so change both together.
    std::string text = "{\"device_id\":\"" + Escaped(device_id, device_width) + "\", \"dev_username\": \"" +
                       Escaped(param.deviceUser, sizeof(param.deviceUser)) + "\",\"dev_passwd\":\"" +
                       Escaped(param.devicePassword, sizeof(param.devicePassword)) + "\",\"cmd\":\"" + cmd + "\"";
    return text;
}

// Takes the device id from param itself; the record search uses the longer overload because its id
// comes from another struct.
std::string Head(const __tagNewP2PPlayParam& param, const char* cmd)
{
    return Head(param.deviceId, sizeof(param.deviceId), param, cmd);
}

// Copies the text whole or not at all, since cut-off JSON would be useless. Returns the length
// without the terminator: ten characters need a capacity of 11 and return 10. The caller must have
// passed Usable first, because the failure path writes buffer[0].
int Emit(const std::string& text, char* buffer, size_t capacity)
{
    if (text.size() + 1 > capacity) {
        buffer[0] = '\0';
        return -1;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

// When this fails the encoders return -1 without touching the buffer, unlike a text that is too
// long, which leaves an empty string.
bool Usable(const void* param, const char* buffer, size_t capacity)
{
    return param != nullptr && buffer != nullptr && capacity > 0;
}

int ChannelCommand(const __tagNewP2PPlayParam* param, const char* cmd, char* buffer, size_t capacity)
{
    if (!Usable(param, buffer, capacity))
        return -1;
    std::string text = Head(*param, cmd) + ", \"channel_id\":" + std::to_string(param->channel) + "}";
    return Emit(text, buffer, capacity);
}

// Shared by play and skip. The channel comes from param and the time range from playback. Times go
// out in milliseconds, and widening to 64 bits before multiplying keeps the product from
// overflowing: 1700000000 becomes 1700000000000.
int RecordStreamCommand(const __tagNewP2PPlayParam* param, const __tagNewP2pPlayBackParam* playback,
                        const char* cmd, int time_zone, int duration, char* buffer, size_t capacity)
{
    if (!Usable(param, buffer, capacity) || playback == nullptr)
        return -1;
    std::string text = Head(*param, cmd) + ", \"channel_id\":" + std::to_string(param->channel) +
                       ", \"time_zone\": " + std::to_string(time_zone) +
                       ", \"start_time\":" + std::to_string(uint64_t(playback->begin) * 1000) +
                       ", \"end_time\":" + std::to_string(uint64_t(playback->end) * 1000) +
                       ", \"duration\":" + std::to_string(duration) + "}";
    return Emit(text, buffer, capacity);
}

// Parses text as the SDK's pushes must be: strict (no comments, nothing
// after the value, an object or array at the root); duplicate keys are
// taken as the plain reader takes them. The reader throws on nesting beyond
// its limit.
bool Parse(const char* text, Json::Value& root)
{
    if (text == nullptr)
        return false;
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Must follow strictMode, which replaces the settings and turns this one on.
    builder.settings_["rejectDupKeys"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text, text + strlen(text), &root, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

// Looks a key up without inserting it, and gives null if it is absent. The object check is needed
// because Parse also accepts an array at the root. The pointer refers into root, so it is valid
// only while root lives unchanged.
const Json::Value* Member(const Json::Value& root, const char* key)
{
    if (!root.isObject())
        return nullptr;
    return root.find(key, key + strlen(key));
}

// Reads a number leniently: a missing key or a value that is not a number, even the string "5",
// gives 0. Unsigned values above the signed range wrap to negative.
int64_t LargestInt(const Json::Value& root, const char* key)
{
    const Json::Value* value = Member(root, key);
    if (value == nullptr)
        return 0;
    if (value->isInt64())
        return value->asInt64();
    if (value->isUInt64())
        return static_cast<int64_t>(value->asUInt64());
    if (value->isDouble()) {
        double d = value->asDouble();
        // Casting a double outside the int64 range is undefined, so the limits sit just inside it.
        // Fractions are cut toward zero: 3.7 gives 3.
        if (d > -9.2e18 && d < 9.2e18)
            return static_cast<int64_t>(d);
    }
    return 0;
}

// Keeps the low 32 bits, so 4294967297 reads as 1.
int32_t Int(const Json::Value& root, const char* key)
{
    return static_cast<int32_t>(LargestInt(root, key));
}

// The unsigned counterpart of LargestInt, used for record times. Negative whole numbers wrap,
// while negative fractions and doubles from 1.8e19 up give 0.
uint64_t Unsigned64(const Json::Value& item, const char* key)
{
    const Json::Value* value = Member(item, key);
    if (value == nullptr)
        return 0;
    if (value->isUInt64())
        return value->asUInt64();
    if (value->isInt64())
        return static_cast<uint64_t>(value->asInt64());
    if (value->isDouble()) {
        double d = value->asDouble();
        if (d >= 0 && d < 1.8e19)
            return static_cast<uint64_t>(d);
    }
    return 0;
}

std::string Text(const Json::Value& root, const char* key)
{
    const Json::Value* value = Member(root, key);
    if (value == nullptr || !value->isString())
        return std::string();
    return value->asString();
}

// Taking the array by reference keeps its size in the type, so only a field of exactly this size
// compiles. A missing id is written as empty text.
void DeviceId(const Json::Value& root, char (&field)[RESPONSE_DEVICE_ID_SIZE])
{
    qd::writeText(field, Text(root, "device_id"));
}

// Milliseconds become whole seconds, the reverse of the encoders: 1700000000999 gives 1700000000.
// An item that is not an object leaves its entry as calloc zeroed it.
void P2PRecordInfoDecode(const Json::Value& item, __tagNewP2pRecordInfo* info)
{
    if (!item.isObject())
        return;
    info->begin = static_cast<uint32_t>(Unsigned64(item, "ST") / 1000);
    info->end = static_cast<uint32_t>(Unsigned64(item, "ET") / 1000);
    info->total = static_cast<uint32_t>(Unsigned64(item, "TT") / 1000);
}

int P2PRecordParamDecode2(const Json::Value& data, __tagNewP2pRecordParam* list)
{
    // Reset first, so that every return, including the failures, leaves a list that can be
    // released. Data that is not an array counts as an empty list, not an error.
    list->count = 0;
    list->items = nullptr;
    if (!data.isArray() || data.size() == 0)
        return 0;
    Json::ArrayIndex count = data.size();
    // Keeps the byte size of the list within int32_t, so the count fits its field too.
    if (count > static_cast<Json::ArrayIndex>(std::numeric_limits<int32_t>::max() / sizeof(__tagNewP2pRecordInfo)))
        return -1;
    // Has to come from the C allocator, because P2PReleaseResponseInfo gives it back with free.
    auto* items = static_cast<__tagNewP2pRecordInfo*>(calloc(count, sizeof(__tagNewP2pRecordInfo)));
    if (items == nullptr)
        return -1;
    for (Json::ArrayIndex i = 0; i < count; ++i)
        P2PRecordInfoDecode(data[i], &items[i]);
    list->items = items;
    list->count = static_cast<int32_t>(count);
    return 0;
}

// The type is the position in the table plus one, so "stream_info" at index 2 gives 3. The order
// must match the RESPONSE_ constants used in P2PResponseInfoDecode, and the loop bound must match
// the table length.
int TypeOf(const std::string& type)
{
    static const char* const names[] = {"login", "session_status", "stream_info", "live_playing_percent",
                                        "cmd_start_record_search", "record_playing_percent", "file_end"};
    for (int i = 0; i < 7; ++i) {
        if (type == names[i])
            return i + 1;
    }
    return RESPONSE_OTHER;
}

}  // namespace

int P2PPlayLiveVideoEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity)
{
    if (!Usable(param, buffer, capacity))
        return -1;
    std::string text = Head(*param, "cmd_play_live_video") + ", \"channel_id\":" + std::to_string(param->channel) +
                       ", \"stream_id\":" + std::to_string(param->stream) + "}";
    return Emit(text, buffer, capacity);
}

int P2PStopLiveVideoEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity)
{
    return ChannelCommand(param, "cmd_stop_live_video", buffer, capacity);
}

int P2PGetStreamInfoEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity)
{
    return ChannelCommand(param, "cmd_get_stream_info", buffer, capacity);
}

int P2PPlayLiveAudioEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity)
{
    return ChannelCommand(param, "cmd_play_live_audio", buffer, capacity);
}

int P2PStopLiveAudioEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity)
{
    return ChannelCommand(param, "cmd_stop_live_audio", buffer, capacity);
}

// Device id and channel come from search; only the user and password come from param.
int P2PStartSearchRecordEncode(const __tagNewP2PPlayParam* param, const __tagNewP2pSearchRecordParam* search,
                               int time_zone, char* buffer, size_t capacity)
{
    if (!Usable(param, buffer, capacity) || search == nullptr)
        return -1;
    std::string text = Head(search->deviceId, sizeof(search->deviceId), *param, "cmd_start_record_search") +
                       ", \"channel_id\":" + std::to_string(search->channel) +
                       ", \"file_type\":" + std::to_string(search->fileType) +
                       ", \"time_zone\": " + std::to_string(time_zone) +
                       ", \"start_time\":" + std::to_string(uint64_t(search->begin) * 1000) +
                       ", \"end_time\":" + std::to_string(uint64_t(search->end) * 1000) + "}";
    return Emit(text, buffer, capacity);
}

int P2PPlayRecordStreamEncode(const __tagNewP2PPlayParam* param, const __tagNewP2pPlayBackParam* playback,
                              int time_zone, int duration, char* buffer, size_t capacity)
{
    return RecordStreamCommand(param, playback, "cmd_play_record_stream", time_zone, duration, buffer, capacity);
}

int P2PSkipRecordStreamEncode(const __tagNewP2PPlayParam* param, const __tagNewP2pPlayBackParam* playback,
                              int time_zone, int duration, char* buffer, size_t capacity)
{
    return RecordStreamCommand(param, playback, "cmd_skip_record_stream", time_zone, duration, buffer, capacity);
}

int P2PContinueRecordStreamEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity)
{
    return ChannelCommand(param, "cmd_continue_record_stream", buffer, capacity);
}

int P2PStopRecordStreamEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity)
{
    return ChannelCommand(param, "cmd_stop_record_stream", buffer, capacity);
}

// ptz_cmd is written as given, with no range check.
int P2PCtrlPtzEncode(const __tagNewP2PPlayParam* param, int ptz_cmd, char* buffer, size_t capacity)
{
    if (!Usable(param, buffer, capacity))
        return -1;
    std::string text = Head(*param, "cmd_ptz_control") + ", \"channel_id\":" + std::to_string(param->channel) +
                       ", \"ptz_cmd\":" + std::to_string(ptz_cmd) + "}";
    return Emit(text, buffer, capacity);
}

// Empties the password value but keeps the key and its quotes, so the command stays readable. A
// null command gives empty text. An earlier field cannot match the key, since Escaped puts a
// backslash before its quotes.
void P2PHidePassword(const char* command, char* buffer, size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return;
    std::string text = command != nullptr ? command : "";
    static const char key[] = "\"dev_passwd\":\"";
    size_t start = text.find(key);
    if (start != std::string::npos) {
        start += sizeof(key) - 1;
        size_t end = start;
        // A backslash is skipped together with the character after it, so an escaped quote does
        // not end the value: the password a"b, written a\"b, is removed whole.
        while (end < text.size() && text[end] != '"')
            end += text[end] == '\\' ? 2 : 1;
        // If the text ends in a backslash, the step of two moves end one past the size, hence the
        // limit.
        text.erase(start, std::min(end, text.size()) - start);
    }
    qd::writeText(buffer, capacity, text);
}

// Like the other part decoders, this parses the text itself and can be called alone. It returns -1
// and leaves part untouched if part is null or the text does not parse; missing keys read as 0 or
// empty.
int P2PSessionStatusParamDecode(const char* text, __tagSeesionStatusParam* part)
{
    Json::Value root;
    if (part == nullptr || !Parse(text, root))
        return -1;
    DeviceId(root, part->deviceId);
    part->code = Int(root, "code");
    return 0;
}

int P2PStreamInfoDecode(const char* text, __tagStreamParam* part)
{
    Json::Value root;
    if (part == nullptr || !Parse(text, root))
        return -1;
    DeviceId(root, part->deviceId);
    part->channel = Int(root, "channel_id");
    part->hd = Int(root, "HD");
    part->bd = Int(root, "BD");
    part->fluent = Int(root, "fluent");
    return 0;
}

int P2PPlayingPercentDecode(const char* text, __tagPlayResponseInfo* part)
{
    Json::Value root;
    if (part == nullptr || !Parse(text, root))
        return -1;
    DeviceId(root, part->deviceId);
    part->channel = Int(root, "channel_id");
    part->percent = Int(root, "percent");
    part->code = Int(root, "code");
    return 0;
}

int P2PParseRecordResponse(const char* text, __tagRecordResponseInfo* part)
{
    Json::Value root;
    if (part == nullptr || !Parse(text, root))
        return -1;
    DeviceId(root, part->deviceId);
    part->channel = Int(root, "channel_id");
    const Json::Value* data = Member(root, "data");
    // Without "data" the records are left as the caller had them, so start from a zeroed struct,
    // as P2PResponseInfoDecode does.
    if (data != nullptr)
        return P2PRecordParamDecode2(*data, &part->records);
    return 0;
}

int P2PFileEndInfoDecode(const char* text, __tagFileEndInfo* part)
{
    Json::Value root;
    if (part == nullptr || !Parse(text, root))
        return -1;
    DeviceId(root, part->deviceId);
    part->channel = Int(root, "channel_id");
    return 0;
}

// Returns null if the text does not parse or memory runs out. The text is parsed here for code and
// type, then again by the part decoder. An array at the root still yields a struct, with code 0
// and type RESPONSE_OTHER.
__tagResponseInfo* P2PResponseInfoDecode(const char* text)
{
    Json::Value root;
    if (!Parse(text, root))
        return nullptr;
    // Zeroing gives fields that no decoder fills a defined value, and makes the record list
    // pointer null until it is built.
    auto* info = static_cast<__tagResponseInfo*>(calloc(1, sizeof(__tagResponseInfo)));
    if (info == nullptr)
        return nullptr;
    info->code = Int(root, "code");
    info->type = TypeOf(Text(root, "type"));
    switch (info->type) {
    case RESPONSE_SESSION_STATUS:
        P2PSessionStatusParamDecode(text, &info->session);
        break;
    case RESPONSE_STREAM_INFO:
        P2PStreamInfoDecode(text, &info->stream);
        break;
    case RESPONSE_LIVE_PERCENT:
    case RESPONSE_RECORD_PERCENT:
        P2PPlayingPercentDecode(text, &info->play);
        break;
    case RESPONSE_RECORD_SEARCH:
        P2PParseRecordResponse(text, &info->record);
        break;
    case RESPONSE_FILE_END:
        P2PFileEndInfoDecode(text, &info->fileEnd);
        break;
    // Login and unknown types carry only code and type.
    default:
        break;
    }
    return info;
}

void P2PReleaseResponseInfo(__tagResponseInfo* info)
{
    if (info == nullptr)
        return;
    // Only a record search owns a second block, so the type must not be changed before release.
    // The list goes first because its pointer is read from info; a null list is fine for free.
    if (info->type == RESPONSE_RECORD_SEARCH)
        free(info->record.records.items);
    free(info);
}

}  // namespace netaccess_nimbrelpro
