// The push texts the SDK hands to ConnectionHandler::LocalPushMessageOpt.
// Each builder appends one compact JSON object to the string it is given.
#pragma once

#include <string>

class JsonAbout {
public:
    static void JsonPlatformStatus(std::string& out, int code);
    static void JsonSessionStatus(std::string& out, const char* device_id, int code);
    static void JsonStreamInfo(std::string& out, const char* device_id, int channel, int code, bool hd, bool bd,
                               bool fluent);
    static void JsonLivePlayerStatus(std::string& out, const char* device_id, int channel, int code, int percent);
    static void JsonRecordNullArray(std::string& out, const char* device_id, int channel);
    static void JsonRecordPlayerStatus(std::string& out, const char* device_id, int channel, int code, int percent);
    static void JsonRecordSearchFailedStatus(std::string& out, const char* device_id, int channel, int code);
    static void JsonRecordFileEnd(std::string& out, const char* device_id, int channel);
};
