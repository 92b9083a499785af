/*
 * Builds the JSON push texts by streaming members through a rapidjson writer into a buffer that
 * belongs to the one call. A builder opens its object with begin, which writes the type first,
 * adds its members in the order they are to appear, and ends with finish. Nothing reaches the
 * caller's string before finish, which appends and so keeps what the string already held.
 */
#include "JsonAbout.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void key(JsonWriter& w, const char* name) { w.Key(name); }

void begin(JsonWriter& w, const char* type)
{
    w.StartObject();
    key(w, "type");
    w.String(type);
}

// A null id is written as an empty string, because the writer's String measures the length of its
// argument and cannot be given null.
void deviceAndChannel(JsonWriter& w, const char* device_id, int channel)
{
    key(w, "device_id");
    w.String(device_id != nullptr ? device_id : "");
    key(w, "channel_id");
    w.Int(channel);
}

void number(JsonWriter& w, const char* name, int value)
{
    key(w, name);
    w.Int(value);
}

void finish(JsonWriter& w, rapidjson::StringBuffer& text, std::string& out)
{
    w.EndObject();
    out.append(text.GetString(), text.GetSize());
}

}  // namespace

void JsonAbout::JsonPlatformStatus(std::string& out, int code)
{
    rapidjson::StringBuffer text;
    JsonWriter w(text);
    begin(w, "login");
    number(w, "code", code);
    finish(w, text, out);
}

void JsonAbout::JsonSessionStatus(std::string& out, const char* device_id, int code)
{
    rapidjson::StringBuffer text;
    JsonWriter w(text);
    begin(w, "session_status");
    key(w, "device_id");
    w.String(device_id != nullptr ? device_id : "");
    number(w, "code", code);
    finish(w, text, out);
}

void JsonAbout::JsonStreamInfo(std::string& out, const char* device_id, int channel, int code, bool hd, bool bd,
                               bool fluent)
{
    rapidjson::StringBuffer text;
    JsonWriter w(text);
    begin(w, "stream_info");
    deviceAndChannel(w, device_id, channel);
    number(w, "code", code);
    // The flags go out as the numbers 1 and 0, not as JSON booleans: hd alone gives
    // "HD":1,"BD":0,"fluent":0.
    number(w, "HD", hd ? 1 : 0);
    number(w, "BD", bd ? 1 : 0);
    number(w, "fluent", fluent ? 1 : 0);
    finish(w, text, out);
}

void JsonAbout::JsonLivePlayerStatus(std::string& out, const char* device_id, int channel, int code, int percent)
{
    rapidjson::StringBuffer text;
    JsonWriter w(text);
    begin(w, "live_playing_percent");
    deviceAndChannel(w, device_id, channel);
    number(w, "code", code);
    number(w, "percent", percent);
    finish(w, text, out);
}

void JsonAbout::JsonRecordNullArray(std::string& out, const char* device_id, int channel)
{
    rapidjson::StringBuffer text;
    JsonWriter w(text);
    begin(w, "cmd_start_record_search");
    // A negative channel is reported as 0, so -1 gives "channel_id":0; the other builders pass the
    // channel through unchanged.
    deviceAndChannel(w, device_id, channel < 0 ? 0 : channel);
    number(w, "code", 0);
    key(w, "data");
    w.StartArray();
    w.EndArray();
    finish(w, text, out);
}

void JsonAbout::JsonRecordPlayerStatus(std::string& out, const char* device_id, int channel, int code, int percent)
{
    rapidjson::StringBuffer text;
    JsonWriter w(text);
    begin(w, "record_playing_percent");
    deviceAndChannel(w, device_id, channel);
    number(w, "code", code);
    number(w, "percent", percent);
    finish(w, text, out);
}

// Shares its type with the empty-result text of JsonRecordNullArray; a reader tells them apart by
// the code passed here and by the absence of data.
void JsonAbout::JsonRecordSearchFailedStatus(std::string& out, const char* device_id, int channel, int code)
{
    rapidjson::StringBuffer text;
    JsonWriter w(text);
    begin(w, "cmd_start_record_search");
    deviceAndChannel(w, device_id, channel);
    number(w, "code", code);
    finish(w, text, out);
}

void JsonAbout::JsonRecordFileEnd(std::string& out, const char* device_id, int channel)
{
    rapidjson::StringBuffer text;
    JsonWriter w(text);
    begin(w, "file_end");
    deviceAndChannel(w, device_id, channel);
    finish(w, text, out);
}
