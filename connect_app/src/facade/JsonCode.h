// The JSON texts between the facade and the cloud SDK: the commands the
// tasks send and the pushes the SDK reports, decoded into one record.
#pragma once

#include <nimbrel/P2PRecords.h>

#include <stddef.h>
#include <stdint.h>

namespace netaccess_nimbrelpro {

enum ResponseType {
    RESPONSE_OTHER = 0,
    RESPONSE_LOGIN = 1,
    RESPONSE_SESSION_STATUS = 2,
    RESPONSE_STREAM_INFO = 3,
    RESPONSE_LIVE_PERCENT = 4,
    RESPONSE_RECORD_SEARCH = 5,
    RESPONSE_RECORD_PERCENT = 6,
    RESPONSE_FILE_END = 7,
};

enum { RESPONSE_DEVICE_ID_SIZE = 64 };

struct __tagSeesionStatusParam {
    char deviceId[RESPONSE_DEVICE_ID_SIZE];
    int32_t code;
};

struct __tagStreamParam {
    char deviceId[RESPONSE_DEVICE_ID_SIZE];
    int32_t channel;
    int32_t hd;
    int32_t bd;
    int32_t fluent;
};

struct __tagPlayResponseInfo {
    char deviceId[RESPONSE_DEVICE_ID_SIZE];
    int32_t channel;
    int32_t percent;
    int32_t code;
};

struct __tagRecordResponseInfo {
    char deviceId[RESPONSE_DEVICE_ID_SIZE];
    int32_t channel;
    __tagNewP2pRecordParam records;  // items owned by the decoded push
};

struct __tagFileEndInfo {
    char deviceId[RESPONSE_DEVICE_ID_SIZE];
    int32_t channel;
};

// Every part starts with the device id; in a session push the session code
// stands where the others keep their channel.
struct __tagResponseInfo {
    int32_t type;  // ResponseType
    int32_t code;
    union {
        char deviceId[RESPONSE_DEVICE_ID_SIZE];
        __tagSeesionStatusParam session;
        __tagStreamParam stream;
        __tagPlayResponseInfo play;
        __tagRecordResponseInfo record;
        __tagFileEndInfo fileEnd;
    };
};
static_assert(sizeof(__tagResponseInfo) == 96);
static_assert(offsetof(__tagResponseInfo, session.code) == offsetof(__tagResponseInfo, stream.channel));

// Encoders: the command text into buffer (at most capacity bytes with the
// terminating zero). Result: the text's length, or -1 when a pointer is null
// or the command does not fit (the buffer then holds an empty text).
int P2PPlayLiveVideoEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity);
int P2PStopLiveVideoEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity);
int P2PGetStreamInfoEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity);
int P2PPlayLiveAudioEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity);
int P2PStopLiveAudioEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity);
int P2PStartSearchRecordEncode(const __tagNewP2PPlayParam* param, const __tagNewP2pSearchRecordParam* search,
                               int time_zone, char* buffer, size_t capacity);
int P2PPlayRecordStreamEncode(const __tagNewP2PPlayParam* param, const __tagNewP2pPlayBackParam* playback,
                              int time_zone, int duration, char* buffer, size_t capacity);
int P2PSkipRecordStreamEncode(const __tagNewP2PPlayParam* param, const __tagNewP2pPlayBackParam* playback,
                              int time_zone, int duration, char* buffer, size_t capacity);
int P2PContinueRecordStreamEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity);
int P2PStopRecordStreamEncode(const __tagNewP2PPlayParam* param, char* buffer, size_t capacity);
int P2PCtrlPtzEncode(const __tagNewP2PPlayParam* param, int ptz_cmd, char* buffer, size_t capacity);

// A copy of a command text fit for a log line: the value of "dev_passwd"
// left empty.
void P2PHidePassword(const char* command, char* buffer, size_t capacity);

// Decoders. The record is zero-filled and owned by the caller; release it
// with P2PReleaseResponseInfo. Null (or -1) when the text does not parse.
__tagResponseInfo* P2PResponseInfoDecode(const char* text);
int P2PSessionStatusParamDecode(const char* text, __tagSeesionStatusParam* part);
int P2PStreamInfoDecode(const char* text, __tagStreamParam* part);
int P2PPlayingPercentDecode(const char* text, __tagPlayResponseInfo* part);
int P2PParseRecordResponse(const char* text, __tagRecordResponseInfo* part);
int P2PFileEndInfoDecode(const char* text, __tagFileEndInfo* part);
void P2PReleaseResponseInfo(__tagResponseInfo* info);

}  // namespace netaccess_nimbrelpro
