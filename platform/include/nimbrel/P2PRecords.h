// Records between the P2P access plug-in and the cloud access facade, and
// the facade's callback types. Declared outside any namespace. Passed by
// pointer; the side that allocates a record frees it. Writers zero-fill a
// record before setting fields; texts are zero-terminated, zero-padded and
// cut to the field width minus one (qd::writeText).
#pragma once

#include <qd/QdBase.h>

struct __tagNewP2PDataParam;
struct __tagNewP2PMessageParam;
struct __tagNewP2pRecordParam;

// Every media frame of a request; the frame is valid only during the call.
typedef int (*NewP2PFrameCallback)(__tagNewP2PDataParam* frame, void* user);
// Messages of a request (qd/QdEvents.h p2p_message).
typedef int (*NewP2PMessageCallback)(__tagNewP2PMessageParam* message, void* user);
// A record search result; the list belongs to the facade.
typedef int (*NewP2PSearchCallback)(__tagNewP2pRecordParam* records, void* user);

// One request for one channel of one cloud device. The facade keeps copies
// and matches tasks against them byte for byte, so every byte counts:
// callbacks and user pointer included.
struct __tagNewP2PPlayParam {
    char deviceId[32];            // cloud serial, at most 31 characters
    int32_t channel;              // 200: session status query
    int32_t stream;
    char deviceUser[128];
    char devicePassword[128];
    NewP2PFrameCallback frameCallback;
    NewP2PMessageCallback messageCallback;
    void* user;                   // handed back to both callbacks
};
static_assert(sizeof(__tagNewP2PPlayParam) == 320);
static_assert(offsetof(__tagNewP2PPlayParam, deviceId) == 0);
static_assert(offsetof(__tagNewP2PPlayParam, channel) == 32);
static_assert(offsetof(__tagNewP2PPlayParam, stream) == 36);
static_assert(offsetof(__tagNewP2PPlayParam, deviceUser) == 40);
static_assert(offsetof(__tagNewP2PPlayParam, devicePassword) == 168);
static_assert(offsetof(__tagNewP2PPlayParam, frameCallback) == 296);
static_assert(offsetof(__tagNewP2PPlayParam, messageCallback) == 304);
static_assert(offsetof(__tagNewP2PPlayParam, user) == 312);
static_assert(std::is_standard_layout_v<__tagNewP2PPlayParam> && std::is_trivially_copyable_v<__tagNewP2PPlayParam>);

// A playback or download request.
struct __tagNewP2pPlayBackParam {
    uint8_t reserved0[12];
    uint32_t begin;               // seconds since 1970
    uint32_t end;
    uint8_t reserved20[256];
};
static_assert(sizeof(__tagNewP2pPlayBackParam) == 276);
static_assert(offsetof(__tagNewP2pPlayBackParam, reserved0) == 0);
static_assert(offsetof(__tagNewP2pPlayBackParam, begin) == 12);
static_assert(offsetof(__tagNewP2pPlayBackParam, end) == 16);
static_assert(offsetof(__tagNewP2pPlayBackParam, reserved20) == 20);
static_assert(std::is_standard_layout_v<__tagNewP2pPlayBackParam> && std::is_trivially_copyable_v<__tagNewP2pPlayBackParam>);

struct __tagNewP2pSearchRecordParam {
    char deviceId[64];
    int32_t channel;
    uint32_t begin;               // seconds
    uint32_t end;
    int32_t fileType;             // the P2P plug-in sends 4
    uint8_t reserved80[32];
};
static_assert(sizeof(__tagNewP2pSearchRecordParam) == 112);
static_assert(offsetof(__tagNewP2pSearchRecordParam, deviceId) == 0);
static_assert(offsetof(__tagNewP2pSearchRecordParam, channel) == 64);
static_assert(offsetof(__tagNewP2pSearchRecordParam, begin) == 68);
static_assert(offsetof(__tagNewP2pSearchRecordParam, end) == 72);
static_assert(offsetof(__tagNewP2pSearchRecordParam, fileType) == 76);
static_assert(offsetof(__tagNewP2pSearchRecordParam, reserved80) == 80);
static_assert(std::is_standard_layout_v<__tagNewP2pSearchRecordParam> && std::is_trivially_copyable_v<__tagNewP2pSearchRecordParam>);

// One recorded file found by a search (the push's milliseconds / 1000).
struct __tagNewP2pRecordInfo {
    uint8_t reserved0[52];
    uint32_t begin;
    uint32_t end;
    uint32_t total;
    uint8_t reserved64[256];
};
static_assert(sizeof(__tagNewP2pRecordInfo) == 320);
static_assert(offsetof(__tagNewP2pRecordInfo, reserved0) == 0);
static_assert(offsetof(__tagNewP2pRecordInfo, begin) == 52);
static_assert(offsetof(__tagNewP2pRecordInfo, end) == 56);
static_assert(offsetof(__tagNewP2pRecordInfo, total) == 60);
static_assert(offsetof(__tagNewP2pRecordInfo, reserved64) == 64);
static_assert(std::is_standard_layout_v<__tagNewP2pRecordInfo> && std::is_trivially_copyable_v<__tagNewP2pRecordInfo>);

// A search result; owned by the facade, valid during the callback.
struct __tagNewP2pRecordParam {
    int32_t count;
    uint8_t reserved4[4];
    __tagNewP2pRecordInfo* items; // null when count is 0
};
static_assert(sizeof(__tagNewP2pRecordParam) == 16);
static_assert(offsetof(__tagNewP2pRecordParam, count) == 0);
static_assert(offsetof(__tagNewP2pRecordParam, reserved4) == 4);
static_assert(offsetof(__tagNewP2pRecordParam, items) == 8);
static_assert(std::is_standard_layout_v<__tagNewP2pRecordParam> && std::is_trivially_copyable_v<__tagNewP2pRecordParam>);

// Kind and command as in __tagQdPtzParam.
struct __tagNewP2pPtzParam {
    int32_t kind;                 // 1 or 2
    int32_t command;
    int32_t value;
};
static_assert(sizeof(__tagNewP2pPtzParam) == 12);
static_assert(offsetof(__tagNewP2pPtzParam, kind) == 0);
static_assert(offsetof(__tagNewP2pPtzParam, command) == 4);
static_assert(offsetof(__tagNewP2pPtzParam, value) == 8);
static_assert(std::is_standard_layout_v<__tagNewP2pPtzParam> && std::is_trivially_copyable_v<__tagNewP2pPtzParam>);

// One media frame. The first 32 bytes are laid out like the shared stream
// header and data/length sit where the shared data record has them, but the
// plug-in converts field by field. End of a download: length 0, no data,
// kind 0, codecs 96 and 2, timeSeconds = the request's end.
struct __tagNewP2PDataParam {
    uint32_t reserved0;
    uint32_t flags;               // bits 0-1 media kind (0 video, 1 audio), bits 2-6 frame type (1, 2, 4)
    uint8_t channel;              // low byte
    uint8_t videoCodec;           // 96 H.264, 150 H.265
    uint8_t audioCodec;           // 2
    uint8_t reserved11;
    uint32_t reserved12;
    uint32_t timeSeconds;
    uint16_t reserved20[2];
    uint16_t frameRate;
    uint8_t reserved26[6];
    uint64_t timeMs;              // milliseconds since 1970
    uint8_t reserved40[32];
    uint8_t* data;
    uint8_t reserved80[24];
    int32_t length;
    uint8_t reserved108[12];
};
static_assert(sizeof(__tagNewP2PDataParam) == 120);
static_assert(offsetof(__tagNewP2PDataParam, reserved0) == 0);
static_assert(offsetof(__tagNewP2PDataParam, flags) == 4);
static_assert(offsetof(__tagNewP2PDataParam, channel) == 8);
static_assert(offsetof(__tagNewP2PDataParam, videoCodec) == 9);
static_assert(offsetof(__tagNewP2PDataParam, audioCodec) == 10);
static_assert(offsetof(__tagNewP2PDataParam, reserved11) == 11);
static_assert(offsetof(__tagNewP2PDataParam, reserved12) == 12);
static_assert(offsetof(__tagNewP2PDataParam, timeSeconds) == 16);
static_assert(offsetof(__tagNewP2PDataParam, reserved20) == 20);
static_assert(offsetof(__tagNewP2PDataParam, frameRate) == 24);
static_assert(offsetof(__tagNewP2PDataParam, reserved26) == 26);
static_assert(offsetof(__tagNewP2PDataParam, timeMs) == 32);
static_assert(offsetof(__tagNewP2PDataParam, reserved40) == 40);
static_assert(offsetof(__tagNewP2PDataParam, data) == 72);
static_assert(offsetof(__tagNewP2PDataParam, reserved80) == 80);
static_assert(offsetof(__tagNewP2PDataParam, length) == 104);
static_assert(offsetof(__tagNewP2PDataParam, reserved108) == 108);
static_assert(std::is_standard_layout_v<__tagNewP2PDataParam> && std::is_trivially_copyable_v<__tagNewP2PDataParam>);

// A message of a request. Only the code is set; the record is 16 bytes so
// that both sides agree on a size to zero-fill and copy.
struct __tagNewP2PMessageParam {
    int32_t code;                 // 1, 9, 10, 19
    uint8_t reserved4[12];
};
static_assert(sizeof(__tagNewP2PMessageParam) == 16);
static_assert(offsetof(__tagNewP2PMessageParam, code) == 0);
static_assert(offsetof(__tagNewP2PMessageParam, reserved4) == 4);
static_assert(std::is_standard_layout_v<__tagNewP2PMessageParam> && std::is_trivially_copyable_v<__tagNewP2PMessageParam>);

// Basic information on a cloud device. The P2P plug-in fills only the
// device id, user and password; the facade reads none of it.
struct __tagP2PDeviceBasicInfo {
    int32_t code;                 // 1: a device of the P2P kind
    char deviceId[32];
    int32_t bound;                // 1 when bound to a user
    char serverAddress[64];
    int32_t serverPort;
    int32_t model;
    char firmwareVersion[64];
    char sdkVersion[32];
    int32_t status;
    char cookie[64];
    char webAddress[64];
    char userId[64];
    char userName[128];           // platform user
    char deviceUser[128];
    char devicePassword[128];
};
static_assert(sizeof(__tagP2PDeviceBasicInfo) == 788);
static_assert(offsetof(__tagP2PDeviceBasicInfo, code) == 0);
static_assert(offsetof(__tagP2PDeviceBasicInfo, deviceId) == 4);
static_assert(offsetof(__tagP2PDeviceBasicInfo, bound) == 36);
static_assert(offsetof(__tagP2PDeviceBasicInfo, serverAddress) == 40);
static_assert(offsetof(__tagP2PDeviceBasicInfo, serverPort) == 104);
static_assert(offsetof(__tagP2PDeviceBasicInfo, model) == 108);
static_assert(offsetof(__tagP2PDeviceBasicInfo, firmwareVersion) == 112);
static_assert(offsetof(__tagP2PDeviceBasicInfo, sdkVersion) == 176);
static_assert(offsetof(__tagP2PDeviceBasicInfo, status) == 208);
static_assert(offsetof(__tagP2PDeviceBasicInfo, cookie) == 212);
static_assert(offsetof(__tagP2PDeviceBasicInfo, webAddress) == 276);
static_assert(offsetof(__tagP2PDeviceBasicInfo, userId) == 340);
static_assert(offsetof(__tagP2PDeviceBasicInfo, userName) == 404);
static_assert(offsetof(__tagP2PDeviceBasicInfo, deviceUser) == 532);
static_assert(offsetof(__tagP2PDeviceBasicInfo, devicePassword) == 660);
static_assert(std::is_standard_layout_v<__tagP2PDeviceBasicInfo> && std::is_trivially_copyable_v<__tagP2PDeviceBasicInfo>);
