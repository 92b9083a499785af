// Records and callback types of the device protocol client (QDZULAccess).
//
// The records are declared as plain `struct NAME` in the global namespace:
// the typed QD_NET_ exports encode their parameter types in the exported
// name, so the struct names must be exactly these (no typedef'd tag).
//
// The configuration records are the callers' records of the exports; their
// fields follow in the order the device protocol lists them, with natural
// alignment. They are not the wire bodies: the commands place each field at
// its body offset. Field names are ours; the values are the device's.
#pragma once

#include <qd/QdBase.h>

// ---------------------------------------------------------------------------
// Connection and stream description
// ---------------------------------------------------------------------------

// What the caller fills for a login and for every stream it opens.
struct _QD_CLIENTINFO {
    char address[128];         // dotted IPv4 text
    int32_t port;              // TCP port; every channel of the login uses it
    char userName[32];
    char password[32];         // enciphered by the login before it is sent
    uint8_t encryptedLogin;    // 1 for devices of type 101
    uint8_t reserved197[3];
    int32_t channel;           // stream requests and record search
    int32_t streamType;        // which stream of the channel a live request asks for
};
static_assert(sizeof(_QD_CLIENTINFO) == 208);
static_assert(offsetof(_QD_CLIENTINFO, address) == 0);
static_assert(offsetof(_QD_CLIENTINFO, port) == 128);
static_assert(offsetof(_QD_CLIENTINFO, userName) == 132);
static_assert(offsetof(_QD_CLIENTINFO, password) == 164);
static_assert(offsetof(_QD_CLIENTINFO, encryptedLogin) == 196);
static_assert(offsetof(_QD_CLIENTINFO, reserved197) == 197);
static_assert(offsetof(_QD_CLIENTINFO, channel) == 200);
static_assert(offsetof(_QD_CLIENTINFO, streamType) == 204);
static_assert(std::is_standard_layout_v<_QD_CLIENTINFO> && std::is_trivially_copyable_v<_QD_CLIENTINFO>);

// Comes with every frame and every stream header (kind 2).
struct _QD_STREAM_INFO {
    uint16_t videoCodec;   // 96 H.264, 150 H.265, 26
    uint16_t audioCodec;
    uint16_t frameRate;
    uint16_t sampleRate;   // 8000 in stream headers
    uint16_t width;
    uint16_t height;
    uint16_t frameType;    // 4 when the media header marks it, else the raw type
    uint16_t rawFrameType; // bits 1-5 of the media word
    uint16_t kind;         // 0 video, 1 audio, 2 stream header
    uint16_t value18;      // always 4
    uint32_t timeStamp;    // local clock, milliseconds, low 32 bits
};
static_assert(sizeof(_QD_STREAM_INFO) == 24);
static_assert(offsetof(_QD_STREAM_INFO, videoCodec) == 0);
static_assert(offsetof(_QD_STREAM_INFO, audioCodec) == 2);
static_assert(offsetof(_QD_STREAM_INFO, frameRate) == 4);
static_assert(offsetof(_QD_STREAM_INFO, sampleRate) == 6);
static_assert(offsetof(_QD_STREAM_INFO, width) == 8);
static_assert(offsetof(_QD_STREAM_INFO, height) == 10);
static_assert(offsetof(_QD_STREAM_INFO, frameType) == 12);
static_assert(offsetof(_QD_STREAM_INFO, rawFrameType) == 14);
static_assert(offsetof(_QD_STREAM_INFO, kind) == 16);
static_assert(offsetof(_QD_STREAM_INFO, value18) == 18);
static_assert(offsetof(_QD_STREAM_INFO, timeStamp) == 20);
static_assert(std::is_standard_layout_v<_QD_STREAM_INFO> && std::is_trivially_copyable_v<_QD_STREAM_INFO>);

// ---------------------------------------------------------------------------
// Device search
// ---------------------------------------------------------------------------

// One reply of the UDP broadcast search, as received (a shorter datagram is
// zero-padded to the full size). Bytes 512-543 reach the callback already
// deciphered.
struct DSC_SEARCH_RESPONSE_INFO {
    char marker[12];            // "searching.." and its zero
    uint8_t kind;               // 0x0B reply (0x0A is the request)
    uint8_t reserved13[7];
    uint8_t netFlags;           // network settings flag byte
    uint8_t reserved21[3];
    char address[16];           // IPv4 text, 15 characters read
    char address2[16];
    char address3[16];
    char address4[16];
    char address5[16];
    char mac[18];               // 17 characters read
    uint8_t reserved122[22];
    char name[64];              // 63 characters read
    uint8_t reserved208[32];
    // The three numbers below are big-endian on the wire and kept as
    // received; convert with ntohl.
    uint32_t devicePortBE;
    uint32_t port2BE;
    uint32_t valueBBE;          // "third number", copied
    uint8_t reserved252[44];
    uint8_t channelCount;       // 0 stands for 1
    uint8_t reserved297[3];
    int32_t deviceClass;        // 500 camera, 501/510 fisheye, 700 NVR, 800 DVR, 1000/1300 hybrid
    uint8_t bytes304[16];       // copied unchanged
    uint8_t bytes320[48];       // copied unchanged
    uint8_t reserved368[16];
    char firmwareVersion[48];
    uint8_t reserved432[48];
    char userName[32];
    char password[32];          // deciphered by the search
};
static_assert(sizeof(DSC_SEARCH_RESPONSE_INFO) == 544);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, marker) == 0);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, kind) == 12);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, netFlags) == 20);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, address) == 24);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, address2) == 40);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, address3) == 56);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, address4) == 72);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, address5) == 88);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, mac) == 104);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, name) == 144);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, devicePortBE) == 240);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, port2BE) == 244);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, valueBBE) == 248);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, channelCount) == 296);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, deviceClass) == 300);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, bytes304) == 304);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, bytes320) == 320);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, firmwareVersion) == 384);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, userName) == 480);
static_assert(offsetof(DSC_SEARCH_RESPONSE_INFO, password) == 512);
static_assert(std::is_standard_layout_v<DSC_SEARCH_RESPONSE_INFO> && std::is_trivially_copyable_v<DSC_SEARCH_RESPONSE_INFO>);

// ---------------------------------------------------------------------------
// Callback types
// ---------------------------------------------------------------------------

// The one process-wide message callback (codes: see the device protocol
// message numbers in qd/QdEvents.h).
typedef void (*QdNetMessageCallback)(int loginHandle, long code, void* data, void* user);

// Stream data; the first call of each stream carries the stream header.
typedef void (*QdNetStreamDataCallback)(int streamHandle, char* data, long length, _QD_STREAM_INFO* info,
                                        void* user);

// Device search; a null reply ends the search. The result is not used.
typedef int (*QdNetSearchCallback)(DSC_SEARCH_RESPONSE_INFO* reply, void* user);

// ---------------------------------------------------------------------------
// Record file search
// ---------------------------------------------------------------------------

struct QD_PLAYBACK_GREP_INFO {
    uint8_t channel;     // not sent: the connection record's channel is
    uint8_t byte1;       // not sent
    uint16_t recordType;
    uint32_t valueA;
    uint32_t valueB;
    uint32_t startTime;  // device time base
    uint32_t stopTime;
    uint32_t valueC;
    uint32_t valueD;
};
static_assert(sizeof(QD_PLAYBACK_GREP_INFO) == 28);
static_assert(offsetof(QD_PLAYBACK_GREP_INFO, channel) == 0);
static_assert(offsetof(QD_PLAYBACK_GREP_INFO, byte1) == 1);
static_assert(offsetof(QD_PLAYBACK_GREP_INFO, recordType) == 2);
static_assert(offsetof(QD_PLAYBACK_GREP_INFO, valueA) == 4);
static_assert(offsetof(QD_PLAYBACK_GREP_INFO, valueB) == 8);
static_assert(offsetof(QD_PLAYBACK_GREP_INFO, startTime) == 12);
static_assert(offsetof(QD_PLAYBACK_GREP_INFO, stopTime) == 16);
static_assert(offsetof(QD_PLAYBACK_GREP_INFO, valueC) == 20);
static_assert(offsetof(QD_PLAYBACK_GREP_INFO, valueD) == 24);
static_assert(std::is_standard_layout_v<QD_PLAYBACK_GREP_INFO> && std::is_trivially_copyable_v<QD_PLAYBACK_GREP_INFO>);

// One recorded file; also what playback and download requests send back.
struct QD_PLAYBACK_FILE_INFO {
    uint8_t channel;
    uint8_t reserved1[1];
    uint16_t recordType;
    uint8_t reserved4[4];
    uint64_t fileNumber;
    uint64_t startTime;    // host time: device time + host offset, 32-bit sum zero-extended
    uint64_t stopTime;
    uint64_t furtherValue;
    char fileName[128];
};
static_assert(sizeof(QD_PLAYBACK_FILE_INFO) == 168);
static_assert(offsetof(QD_PLAYBACK_FILE_INFO, channel) == 0);
static_assert(offsetof(QD_PLAYBACK_FILE_INFO, reserved1) == 1);
static_assert(offsetof(QD_PLAYBACK_FILE_INFO, recordType) == 2);
static_assert(offsetof(QD_PLAYBACK_FILE_INFO, reserved4) == 4);
static_assert(offsetof(QD_PLAYBACK_FILE_INFO, fileNumber) == 8);
static_assert(offsetof(QD_PLAYBACK_FILE_INFO, startTime) == 16);
static_assert(offsetof(QD_PLAYBACK_FILE_INFO, stopTime) == 24);
static_assert(offsetof(QD_PLAYBACK_FILE_INFO, furtherValue) == 32);
static_assert(offsetof(QD_PLAYBACK_FILE_INFO, fileName) == 40);
static_assert(std::is_standard_layout_v<QD_PLAYBACK_FILE_INFO> && std::is_trivially_copyable_v<QD_PLAYBACK_FILE_INFO>);

// ---------------------------------------------------------------------------
// User accounts
// ---------------------------------------------------------------------------

// A device account; not the system's own user record (QD_USER_INFO).
struct QD_USER_INFO_ {
    char userName[32];
    char password[32];    // plain, or as the device sends it
    uint8_t accountByte;
    uint8_t reserved65[3];
    uint32_t accountWord; // exchanged only in an encrypted-login session
};
static_assert(sizeof(QD_USER_INFO_) == 72);
static_assert(offsetof(QD_USER_INFO_, userName) == 0);
static_assert(offsetof(QD_USER_INFO_, password) == 32);
static_assert(offsetof(QD_USER_INFO_, accountByte) == 64);
static_assert(offsetof(QD_USER_INFO_, reserved65) == 65);
static_assert(offsetof(QD_USER_INFO_, accountWord) == 68);
static_assert(std::is_standard_layout_v<QD_USER_INFO_> && std::is_trivially_copyable_v<QD_USER_INFO_>);

// ---------------------------------------------------------------------------
// Image, channel scope and encoding
// ---------------------------------------------------------------------------

struct QD_IMAGE_PROPERTY {
    uint8_t leading[2];   // not exchanged; a read leaves them as they are
    uint8_t values1[18];  // body bytes 2-19
    uint8_t values2[6];   // body bytes 21-26
};
static_assert(sizeof(QD_IMAGE_PROPERTY) == 26);
static_assert(offsetof(QD_IMAGE_PROPERTY, leading) == 0);
static_assert(offsetof(QD_IMAGE_PROPERTY, values1) == 2);
static_assert(offsetof(QD_IMAGE_PROPERTY, values2) == 20);
static_assert(std::is_standard_layout_v<QD_IMAGE_PROPERTY> && std::is_trivially_copyable_v<QD_IMAGE_PROPERTY>);

struct QD_CHANNEL_SCOPE {
    uint8_t block[64];
    uint32_t value;
};
static_assert(sizeof(QD_CHANNEL_SCOPE) == 68);
static_assert(offsetof(QD_CHANNEL_SCOPE, block) == 0);
static_assert(offsetof(QD_CHANNEL_SCOPE, value) == 64);
static_assert(std::is_standard_layout_v<QD_CHANNEL_SCOPE> && std::is_trivially_copyable_v<QD_CHANNEL_SCOPE>);

struct QD_ENCODING_SCOPE {
    uint8_t value;        // reply byte 1
    uint8_t block[1024];  // reply bytes 3-1026
};
static_assert(sizeof(QD_ENCODING_SCOPE) == 1025);
static_assert(offsetof(QD_ENCODING_SCOPE, value) == 0);
static_assert(offsetof(QD_ENCODING_SCOPE, block) == 1);
static_assert(std::is_standard_layout_v<QD_ENCODING_SCOPE> && std::is_trivially_copyable_v<QD_ENCODING_SCOPE>);

// The field at 4 is one 16-bit setting in the first layout (stream number
// below 10) and two byte settings in the second; both readings share it.
union QD_ENCODING_SETTING4 {
    uint16_t value;
    uint8_t bytes[2];
};
static_assert(sizeof(QD_ENCODING_SETTING4) == 2);

// The settings of one stream.
struct QD_ENCODING_PROPERTY {
    uint8_t streamNumber;         // below 10: first layout; 10 and above: second
    uint8_t byte1;                // not exchanged
    uint8_t setting2;
    uint8_t setting3;
    QD_ENCODING_SETTING4 setting4;
    uint16_t setting6;            // first layout only
    uint16_t setting8;            // first layout only
    uint16_t setting10;           // first layout only
    uint8_t setting12;            // first layout only
    uint8_t setting13;            // first layout only
    uint8_t setting30;            // body byte 30, both layouts
    uint8_t reserved15[1];
};
static_assert(sizeof(QD_ENCODING_PROPERTY) == 16);
static_assert(offsetof(QD_ENCODING_PROPERTY, streamNumber) == 0);
static_assert(offsetof(QD_ENCODING_PROPERTY, byte1) == 1);
static_assert(offsetof(QD_ENCODING_PROPERTY, setting2) == 2);
static_assert(offsetof(QD_ENCODING_PROPERTY, setting3) == 3);
static_assert(offsetof(QD_ENCODING_PROPERTY, setting4) == 4);
static_assert(offsetof(QD_ENCODING_PROPERTY, setting6) == 6);
static_assert(offsetof(QD_ENCODING_PROPERTY, setting8) == 8);
static_assert(offsetof(QD_ENCODING_PROPERTY, setting10) == 10);
static_assert(offsetof(QD_ENCODING_PROPERTY, setting12) == 12);
static_assert(offsetof(QD_ENCODING_PROPERTY, setting13) == 13);
static_assert(offsetof(QD_ENCODING_PROPERTY, setting30) == 14);
static_assert(offsetof(QD_ENCODING_PROPERTY, reserved15) == 15);
static_assert(std::is_standard_layout_v<QD_ENCODING_PROPERTY> && std::is_trivially_copyable_v<QD_ENCODING_PROPERTY>);

// ---------------------------------------------------------------------------
// Network and time
// ---------------------------------------------------------------------------

struct QD_NET_PROPERTY {
    uint8_t byte1;        // body byte 1; the access plug-in writes 0
    uint8_t netFlags;     // body byte 2; mirrors the device network record's flag byte
    char address[16];     // IP address text
    char address2[16];
    char address3[16];
    char address4[16];
    char address5[16];
    char mac[18];
};
static_assert(sizeof(QD_NET_PROPERTY) == 100);
static_assert(offsetof(QD_NET_PROPERTY, byte1) == 0);
static_assert(offsetof(QD_NET_PROPERTY, netFlags) == 1);
static_assert(offsetof(QD_NET_PROPERTY, address) == 2);
static_assert(offsetof(QD_NET_PROPERTY, address2) == 18);
static_assert(offsetof(QD_NET_PROPERTY, address3) == 34);
static_assert(offsetof(QD_NET_PROPERTY, address4) == 50);
static_assert(offsetof(QD_NET_PROPERTY, address5) == 66);
static_assert(offsetof(QD_NET_PROPERTY, mac) == 82);
static_assert(std::is_standard_layout_v<QD_NET_PROPERTY> && std::is_trivially_copyable_v<QD_NET_PROPERTY>);

struct QD_TIME_INFO {
    uint16_t value0;      // body bytes 0-1
    uint8_t values[8];    // body bytes 2-9
    uint8_t block[200];   // body bytes 12-211
};
static_assert(sizeof(QD_TIME_INFO) == 210);
static_assert(offsetof(QD_TIME_INFO, value0) == 0);
static_assert(offsetof(QD_TIME_INFO, values) == 2);
static_assert(offsetof(QD_TIME_INFO, block) == 10);
static_assert(std::is_standard_layout_v<QD_TIME_INFO> && std::is_trivially_copyable_v<QD_TIME_INFO>);

// ---------------------------------------------------------------------------
// Motion detection and privacy masks
// ---------------------------------------------------------------------------

// One detection or mask area: four 32-bit values, copied as they are.
struct QD_DETECT_AREA {
    int32_t values[4];
};
static_assert(sizeof(QD_DETECT_AREA) == 16);
static_assert(std::is_standard_layout_v<QD_DETECT_AREA> && std::is_trivially_copyable_v<QD_DETECT_AREA>);

// A grid of 32 values whose bytes also form eight areas.
union QD_DETECT_AREA_GRID {
    int32_t grid[32];
    QD_DETECT_AREA areas[8];
};
static_assert(sizeof(QD_DETECT_AREA_GRID) == 128);
static_assert(std::is_standard_layout_v<QD_DETECT_AREA_GRID> && std::is_trivially_copyable_v<QD_DETECT_AREA_GRID>);

// Camera motion detection.
struct QD_MOTION_DETECT_INFO {
    uint8_t settings[3];      // body bytes 1-3
    uint8_t block[8];         // body bytes 4-11
    uint8_t reserved11[1];
    QD_DETECT_AREA areas[12]; // body bytes 12-203
};
static_assert(sizeof(QD_MOTION_DETECT_INFO) == 204);
static_assert(offsetof(QD_MOTION_DETECT_INFO, settings) == 0);
static_assert(offsetof(QD_MOTION_DETECT_INFO, block) == 3);
static_assert(offsetof(QD_MOTION_DETECT_INFO, reserved11) == 11);
static_assert(offsetof(QD_MOTION_DETECT_INFO, areas) == 12);
static_assert(std::is_standard_layout_v<QD_MOTION_DETECT_INFO> && std::is_trivially_copyable_v<QD_MOTION_DETECT_INFO>);

// Camera privacy masks.
struct QD_VIDEOCOVER_PROPERTY {
    uint8_t settings[2];      // body bytes 1-2
    uint8_t byte2;            // not exchanged
    uint8_t block[8];         // body bytes 4-11
    uint8_t reserved11[1];
    QD_DETECT_AREA areas[12]; // body bytes 12-203
};
static_assert(sizeof(QD_VIDEOCOVER_PROPERTY) == 204);
static_assert(offsetof(QD_VIDEOCOVER_PROPERTY, settings) == 0);
static_assert(offsetof(QD_VIDEOCOVER_PROPERTY, byte2) == 2);
static_assert(offsetof(QD_VIDEOCOVER_PROPERTY, block) == 3);
static_assert(offsetof(QD_VIDEOCOVER_PROPERTY, reserved11) == 11);
static_assert(offsetof(QD_VIDEOCOVER_PROPERTY, areas) == 12);
static_assert(std::is_standard_layout_v<QD_VIDEOCOVER_PROPERTY> && std::is_trivially_copyable_v<QD_VIDEOCOVER_PROPERTY>);

// Extended motion detection.
struct QD_MOTIONDETECTION_EX_PROPERTY {
    uint8_t channel;          // filled by a read, never sent
    uint8_t setting1;         // body byte 1
    uint8_t setting3;         // body byte 3
    uint8_t byte3;            // not exchanged
    uint8_t setting4;         // body byte 4
    uint8_t bytes5[3];        // not exchanged
    QD_DETECT_AREA_GRID grid; // body bytes 8-135
};
static_assert(sizeof(QD_MOTIONDETECTION_EX_PROPERTY) == 136);
static_assert(offsetof(QD_MOTIONDETECTION_EX_PROPERTY, channel) == 0);
static_assert(offsetof(QD_MOTIONDETECTION_EX_PROPERTY, setting1) == 1);
static_assert(offsetof(QD_MOTIONDETECTION_EX_PROPERTY, setting3) == 2);
static_assert(offsetof(QD_MOTIONDETECTION_EX_PROPERTY, byte3) == 3);
static_assert(offsetof(QD_MOTIONDETECTION_EX_PROPERTY, setting4) == 4);
static_assert(offsetof(QD_MOTIONDETECTION_EX_PROPERTY, bytes5) == 5);
static_assert(offsetof(QD_MOTIONDETECTION_EX_PROPERTY, grid) == 8);
static_assert(std::is_standard_layout_v<QD_MOTIONDETECTION_EX_PROPERTY> && std::is_trivially_copyable_v<QD_MOTIONDETECTION_EX_PROPERTY>);

// Recorder privacy masks.
struct QD_NVR_VIDEOCOVER_PROPERTY {
    uint8_t channel;          // filled by a read, never sent
    uint8_t setting1;         // body byte 1
    uint8_t bytes2[2];        // not exchanged
    uint8_t setting4;         // body byte 4
    uint8_t bytes5[3];        // not exchanged
    QD_DETECT_AREA areas[8];  // body bytes 8-135
};
static_assert(sizeof(QD_NVR_VIDEOCOVER_PROPERTY) == 136);
static_assert(offsetof(QD_NVR_VIDEOCOVER_PROPERTY, channel) == 0);
static_assert(offsetof(QD_NVR_VIDEOCOVER_PROPERTY, setting1) == 1);
static_assert(offsetof(QD_NVR_VIDEOCOVER_PROPERTY, bytes2) == 2);
static_assert(offsetof(QD_NVR_VIDEOCOVER_PROPERTY, setting4) == 4);
static_assert(offsetof(QD_NVR_VIDEOCOVER_PROPERTY, bytes5) == 5);
static_assert(offsetof(QD_NVR_VIDEOCOVER_PROPERTY, areas) == 8);
static_assert(std::is_standard_layout_v<QD_NVR_VIDEOCOVER_PROPERTY> && std::is_trivially_copyable_v<QD_NVR_VIDEOCOVER_PROPERTY>);

// Recorder motion detection. The second block holds 260 bytes while the
// wire carries 496 there (body bytes 608-1103); the record keeps its 260 and
// the command maps them onto the start of the wire block.
struct QD_NVR_MOTIONDETECTION_PROPERTY {
    uint8_t channel;          // filled by a read, never sent
    uint8_t settings[8];      // body bytes 1-8
    uint8_t bytes9[7];        // not exchanged
    QD_DETECT_AREA_GRID grid; // body bytes 16-143
    uint8_t block1[64];       // body bytes 544-607
    uint8_t block2[260];      // from body byte 608
    uint8_t closing[2];       // body bytes 1104-1105
    uint8_t reserved470[2];
};
static_assert(sizeof(QD_NVR_MOTIONDETECTION_PROPERTY) == 472);
static_assert(offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, channel) == 0);
static_assert(offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, settings) == 1);
static_assert(offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, bytes9) == 9);
static_assert(offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, grid) == 16);
static_assert(offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, block1) == 144);
static_assert(offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, block2) == 208);
static_assert(offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, closing) == 468);
static_assert(offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, reserved470) == 470);
static_assert(std::is_standard_layout_v<QD_NVR_MOTIONDETECTION_PROPERTY> && std::is_trivially_copyable_v<QD_NVR_MOTIONDETECTION_PROPERTY>);

// ---------------------------------------------------------------------------
// Logs
// ---------------------------------------------------------------------------

struct QD_LOG_GREP_INFO {
    uint32_t criteria[5]; // body bytes 0-19
    uint8_t criterion20;  // body byte 20
    uint8_t reserved21[3];
};
static_assert(sizeof(QD_LOG_GREP_INFO) == 24);
static_assert(offsetof(QD_LOG_GREP_INFO, criteria) == 0);
static_assert(offsetof(QD_LOG_GREP_INFO, criterion20) == 20);
static_assert(offsetof(QD_LOG_GREP_INFO, reserved21) == 21);
static_assert(std::is_standard_layout_v<QD_LOG_GREP_INFO> && std::is_trivially_copyable_v<QD_LOG_GREP_INFO>);

struct QD_LOG_INFO {
    uint32_t values[4];
};
static_assert(sizeof(QD_LOG_INFO) == 16);
static_assert(offsetof(QD_LOG_INFO, values) == 0);
static_assert(std::is_standard_layout_v<QD_LOG_INFO> && std::is_trivially_copyable_v<QD_LOG_INFO>);

// One log entry, copied whole from the reply element.
struct QD_LOG_EVENT_INFO {
    uint8_t block[116];
};
static_assert(sizeof(QD_LOG_EVENT_INFO) == 116);
static_assert(offsetof(QD_LOG_EVENT_INFO, block) == 0);
static_assert(std::is_standard_layout_v<QD_LOG_EVENT_INFO> && std::is_trivially_copyable_v<QD_LOG_EVENT_INFO>);

// ---------------------------------------------------------------------------
// E-mail, FTP and DDNS
// ---------------------------------------------------------------------------

struct QD_SMTP_PROPERTY {
    uint8_t setting;         // body byte 1
    uint8_t reserved1[3];
    uint32_t values[6];      // body bytes 4-27
    char text1[64];          // body bytes 28-91
    char text2[64];          // body bytes 92-155
    char texts[6][200];      // body bytes 156-1355
};
static_assert(sizeof(QD_SMTP_PROPERTY) == 1356);
static_assert(offsetof(QD_SMTP_PROPERTY, setting) == 0);
static_assert(offsetof(QD_SMTP_PROPERTY, reserved1) == 1);
static_assert(offsetof(QD_SMTP_PROPERTY, values) == 4);
static_assert(offsetof(QD_SMTP_PROPERTY, text1) == 28);
static_assert(offsetof(QD_SMTP_PROPERTY, text2) == 92);
static_assert(offsetof(QD_SMTP_PROPERTY, texts) == 156);
static_assert(std::is_standard_layout_v<QD_SMTP_PROPERTY> && std::is_trivially_copyable_v<QD_SMTP_PROPERTY>);

struct QD_FTP_PROPERTY {
    uint8_t setting;         // body byte 1
    uint8_t reserved1[3];
    uint32_t value;          // body bytes 4-7
    uint8_t block[64];       // body bytes 8-71
    char text1[200];         // body bytes 72-271
    char text2[200];         // body bytes 272-471
};
static_assert(sizeof(QD_FTP_PROPERTY) == 472);
static_assert(offsetof(QD_FTP_PROPERTY, setting) == 0);
static_assert(offsetof(QD_FTP_PROPERTY, reserved1) == 1);
static_assert(offsetof(QD_FTP_PROPERTY, value) == 4);
static_assert(offsetof(QD_FTP_PROPERTY, block) == 8);
static_assert(offsetof(QD_FTP_PROPERTY, text1) == 72);
static_assert(offsetof(QD_FTP_PROPERTY, text2) == 272);
static_assert(std::is_standard_layout_v<QD_FTP_PROPERTY> && std::is_trivially_copyable_v<QD_FTP_PROPERTY>);

struct QD_DDNS_PROPERTY {
    uint8_t settings[3];     // element bytes 1-3
    char text[32];           // element bytes 4-35
    uint8_t reserved35[1];
    uint32_t value36;        // element bytes 36-39
    uint8_t block[160];      // element bytes 40-199
    uint32_t value200;       // element bytes 200-203
    uint32_t value204;       // element bytes 204-207
};
static_assert(sizeof(QD_DDNS_PROPERTY) == 208);
static_assert(offsetof(QD_DDNS_PROPERTY, settings) == 0);
static_assert(offsetof(QD_DDNS_PROPERTY, text) == 3);
static_assert(offsetof(QD_DDNS_PROPERTY, reserved35) == 35);
static_assert(offsetof(QD_DDNS_PROPERTY, value36) == 36);
static_assert(offsetof(QD_DDNS_PROPERTY, block) == 40);
static_assert(offsetof(QD_DDNS_PROPERTY, value200) == 200);
static_assert(offsetof(QD_DDNS_PROPERTY, value204) == 204);
static_assert(std::is_standard_layout_v<QD_DDNS_PROPERTY> && std::is_trivially_copyable_v<QD_DDNS_PROPERTY>);

// ---------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------

struct QD_STORAGE_PROPERTY {
    uint8_t first;          // element byte 1
    uint8_t kind;           // element byte 2
    uint8_t kindDependent;  // element byte 3, exchanged only for kind 0 or 1
    uint8_t fourth;         // element byte 4
    uint8_t fifth;          // element byte 5
};
static_assert(sizeof(QD_STORAGE_PROPERTY) == 5);
static_assert(offsetof(QD_STORAGE_PROPERTY, first) == 0);
static_assert(offsetof(QD_STORAGE_PROPERTY, kind) == 1);
static_assert(offsetof(QD_STORAGE_PROPERTY, kindDependent) == 2);
static_assert(offsetof(QD_STORAGE_PROPERTY, fourth) == 3);
static_assert(offsetof(QD_STORAGE_PROPERTY, fifth) == 4);
static_assert(std::is_standard_layout_v<QD_STORAGE_PROPERTY> && std::is_trivially_copyable_v<QD_STORAGE_PROPERTY>);

struct QD_STORAGE_OPTION {
    uint8_t options[3];     // body bytes 1-3
};
static_assert(sizeof(QD_STORAGE_OPTION) == 3);
static_assert(offsetof(QD_STORAGE_OPTION, options) == 0);
static_assert(std::is_standard_layout_v<QD_STORAGE_OPTION> && std::is_trivially_copyable_v<QD_STORAGE_OPTION>);

// Storage information; not the system's storage record (__tagQdStorageInfo).
struct QD_STORAGE_INFO_ {
    uint8_t first;          // element byte 1
    uint8_t second;         // element byte 2
    uint8_t third;          // element byte 3
    uint8_t reserved3[1];
    uint32_t value1;        // element bytes 4-7
    uint32_t value2;        // element bytes 8-11
    uint8_t last;           // element byte 12
    uint8_t reserved13[3];
};
static_assert(sizeof(QD_STORAGE_INFO_) == 16);
static_assert(offsetof(QD_STORAGE_INFO_, first) == 0);
static_assert(offsetof(QD_STORAGE_INFO_, second) == 1);
static_assert(offsetof(QD_STORAGE_INFO_, third) == 2);
static_assert(offsetof(QD_STORAGE_INFO_, reserved3) == 3);
static_assert(offsetof(QD_STORAGE_INFO_, value1) == 4);
static_assert(offsetof(QD_STORAGE_INFO_, value2) == 8);
static_assert(offsetof(QD_STORAGE_INFO_, last) == 12);
static_assert(offsetof(QD_STORAGE_INFO_, reserved13) == 13);
static_assert(std::is_standard_layout_v<QD_STORAGE_INFO_> && std::is_trivially_copyable_v<QD_STORAGE_INFO_>);

// ---------------------------------------------------------------------------
// On-screen display and audio
// ---------------------------------------------------------------------------

struct QD_DISPLAY_PROPERTY {
    uint8_t leading;        // neither sent nor filled by a read
    uint8_t settings[10];   // body bytes 1-5 and 7-11
    uint8_t block[200];     // body bytes 12-211
    uint8_t last;           // body byte 212
};
static_assert(sizeof(QD_DISPLAY_PROPERTY) == 212);
static_assert(offsetof(QD_DISPLAY_PROPERTY, leading) == 0);
static_assert(offsetof(QD_DISPLAY_PROPERTY, settings) == 1);
static_assert(offsetof(QD_DISPLAY_PROPERTY, block) == 11);
static_assert(offsetof(QD_DISPLAY_PROPERTY, last) == 211);
static_assert(std::is_standard_layout_v<QD_DISPLAY_PROPERTY> && std::is_trivially_copyable_v<QD_DISPLAY_PROPERTY>);

struct QD_AUDIO_PROPERTY {
    uint8_t settings[4];    // body bytes 1-4
};
static_assert(sizeof(QD_AUDIO_PROPERTY) == 4);
static_assert(offsetof(QD_AUDIO_PROPERTY, settings) == 0);
static_assert(std::is_standard_layout_v<QD_AUDIO_PROPERTY> && std::is_trivially_copyable_v<QD_AUDIO_PROPERTY>);

// ---------------------------------------------------------------------------
// Device information, timed reboot, P2P
// ---------------------------------------------------------------------------

struct QD_DEV_INFO {
    uint8_t deviceType;      // body byte 0
    uint8_t modelCode;       // body byte 1
    char text1[64];          // body bytes 4-67
    char text2[100];         // body bytes 68-167
    char text3[100];         // body bytes 168-267
    char text4[100];         // body bytes 268-367
    char modelText[64];      // parts joined by "_"
    char chipName[8];        // e.g. "GM8138", "HI3516A"
    char nameA[8];
    char sensorName[8];      // e.g. "OV4689", "IMX178"
    char nameB[8];
};
static_assert(sizeof(QD_DEV_INFO) == 462);
static_assert(offsetof(QD_DEV_INFO, deviceType) == 0);
static_assert(offsetof(QD_DEV_INFO, modelCode) == 1);
static_assert(offsetof(QD_DEV_INFO, text1) == 2);
static_assert(offsetof(QD_DEV_INFO, text2) == 66);
static_assert(offsetof(QD_DEV_INFO, text3) == 166);
static_assert(offsetof(QD_DEV_INFO, text4) == 266);
static_assert(offsetof(QD_DEV_INFO, modelText) == 366);
static_assert(offsetof(QD_DEV_INFO, chipName) == 430);
static_assert(offsetof(QD_DEV_INFO, nameA) == 438);
static_assert(offsetof(QD_DEV_INFO, sensorName) == 446);
static_assert(offsetof(QD_DEV_INFO, nameB) == 454);
static_assert(std::is_standard_layout_v<QD_DEV_INFO> && std::is_trivially_copyable_v<QD_DEV_INFO>);

struct QD_SYSREBOOT_PROPERTY {
    uint8_t settings[3];
};
static_assert(sizeof(QD_SYSREBOOT_PROPERTY) == 3);
static_assert(offsetof(QD_SYSREBOOT_PROPERTY, settings) == 0);
static_assert(std::is_standard_layout_v<QD_SYSREBOOT_PROPERTY> && std::is_trivially_copyable_v<QD_SYSREBOOT_PROPERTY>);

struct QD_P2P_PROPERTY {
    uint8_t setting1;       // body byte 0
    char text1[100];        // body bytes 1-100
    char text2[100];
    char text3[100];
    uint8_t setting2;       // body byte 301
    char text4[100];        // body bytes 302-401
    char text5[100];
    char text6[100];
};
static_assert(sizeof(QD_P2P_PROPERTY) == 602);
static_assert(offsetof(QD_P2P_PROPERTY, setting1) == 0);
static_assert(offsetof(QD_P2P_PROPERTY, text1) == 1);
static_assert(offsetof(QD_P2P_PROPERTY, text2) == 101);
static_assert(offsetof(QD_P2P_PROPERTY, text3) == 201);
static_assert(offsetof(QD_P2P_PROPERTY, setting2) == 301);
static_assert(offsetof(QD_P2P_PROPERTY, text4) == 302);
static_assert(offsetof(QD_P2P_PROPERTY, text5) == 402);
static_assert(offsetof(QD_P2P_PROPERTY, text6) == 502);
static_assert(std::is_standard_layout_v<QD_P2P_PROPERTY> && std::is_trivially_copyable_v<QD_P2P_PROPERTY>);

struct QD_P2P_INFO {
    uint8_t state0;         // reply byte 0
    uint8_t state20;        // reply byte 20
};
static_assert(sizeof(QD_P2P_INFO) == 2);
static_assert(offsetof(QD_P2P_INFO, state0) == 0);
static_assert(offsetof(QD_P2P_INFO, state20) == 1);
static_assert(std::is_standard_layout_v<QD_P2P_INFO> && std::is_trivially_copyable_v<QD_P2P_INFO>);

// ---------------------------------------------------------------------------
// PTZ control, presets, cruise, serial port
// ---------------------------------------------------------------------------

struct QD_PTZ_OPTION {
    uint8_t channel;        // counted from 0; sent plus 1
    uint8_t command;        // device command code, passed through
    uint8_t parameter;
};
static_assert(sizeof(QD_PTZ_OPTION) == 3);
static_assert(offsetof(QD_PTZ_OPTION, channel) == 0);
static_assert(offsetof(QD_PTZ_OPTION, command) == 1);
static_assert(offsetof(QD_PTZ_OPTION, parameter) == 2);
static_assert(std::is_standard_layout_v<QD_PTZ_OPTION> && std::is_trivially_copyable_v<QD_PTZ_OPTION>);

struct QD_PTZ_PROPERTY {
    uint8_t channel;        // filled by a read, not sent
    uint8_t settings[4];    // body bytes 1, 2, 4, 5
};
static_assert(sizeof(QD_PTZ_PROPERTY) == 5);
static_assert(offsetof(QD_PTZ_PROPERTY, channel) == 0);
static_assert(offsetof(QD_PTZ_PROPERTY, settings) == 1);
static_assert(std::is_standard_layout_v<QD_PTZ_PROPERTY> && std::is_trivially_copyable_v<QD_PTZ_PROPERTY>);

struct QD_PRESET_POINT_PROPERTY {
    uint8_t channel;
    uint8_t bytes[2];       // a read request carries the selector in the first
    char name[64];
};
static_assert(sizeof(QD_PRESET_POINT_PROPERTY) == 67);
static_assert(offsetof(QD_PRESET_POINT_PROPERTY, channel) == 0);
static_assert(offsetof(QD_PRESET_POINT_PROPERTY, bytes) == 1);
static_assert(offsetof(QD_PRESET_POINT_PROPERTY, name) == 3);
static_assert(std::is_standard_layout_v<QD_PRESET_POINT_PROPERTY> && std::is_trivially_copyable_v<QD_PRESET_POINT_PROPERTY>);

struct QD_CRUISE_POINT_PROPERTY {
    uint8_t leading[3];     // channel and the two numbers a read selects by
    uint8_t settings[3];
    uint8_t reserved6[2];
    uint32_t value;
};
static_assert(sizeof(QD_CRUISE_POINT_PROPERTY) == 12);
static_assert(offsetof(QD_CRUISE_POINT_PROPERTY, leading) == 0);
static_assert(offsetof(QD_CRUISE_POINT_PROPERTY, settings) == 3);
static_assert(offsetof(QD_CRUISE_POINT_PROPERTY, reserved6) == 6);
static_assert(offsetof(QD_CRUISE_POINT_PROPERTY, value) == 8);
static_assert(std::is_standard_layout_v<QD_CRUISE_POINT_PROPERTY> && std::is_trivially_copyable_v<QD_CRUISE_POINT_PROPERTY>);

struct QD_CRUISE_LINE_PROPERTY {
    uint8_t leading[3];     // channel, the number a read selects by, one more byte
    char name[64];
    uint8_t reserved67[1];
    QD_CRUISE_POINT_PROPERTY points[32];
};
static_assert(sizeof(QD_CRUISE_LINE_PROPERTY) == 452);
static_assert(offsetof(QD_CRUISE_LINE_PROPERTY, leading) == 0);
static_assert(offsetof(QD_CRUISE_LINE_PROPERTY, name) == 3);
static_assert(offsetof(QD_CRUISE_LINE_PROPERTY, reserved67) == 67);
static_assert(offsetof(QD_CRUISE_LINE_PROPERTY, points) == 68);
static_assert(std::is_standard_layout_v<QD_CRUISE_LINE_PROPERTY> && std::is_trivially_copyable_v<QD_CRUISE_LINE_PROPERTY>);

struct QD_PTZ_SERIAL_PROPERTY {
    uint8_t settings[6];    // a read request carries the caller's number in the first
    uint8_t reserved6[2];
    uint32_t value;
};
static_assert(sizeof(QD_PTZ_SERIAL_PROPERTY) == 12);
static_assert(offsetof(QD_PTZ_SERIAL_PROPERTY, settings) == 0);
static_assert(offsetof(QD_PTZ_SERIAL_PROPERTY, reserved6) == 6);
static_assert(offsetof(QD_PTZ_SERIAL_PROPERTY, value) == 8);
static_assert(std::is_standard_layout_v<QD_PTZ_SERIAL_PROPERTY> && std::is_trivially_copyable_v<QD_PTZ_SERIAL_PROPERTY>);

// ---------------------------------------------------------------------------
// Protocol ("agreement") properties
// ---------------------------------------------------------------------------

struct QD_AGREEMENT_PROPERTY {
    uint8_t setting;        // the access plug-in writes 1
    uint8_t protocolCode;   // 1, 2, 4, 8, 16 or 32
    uint16_t port;          // all six codes
    uint8_t option;         // codes 1 and 8 only
    uint8_t reserved5[1];
};
static_assert(sizeof(QD_AGREEMENT_PROPERTY) == 6);
static_assert(offsetof(QD_AGREEMENT_PROPERTY, setting) == 0);
static_assert(offsetof(QD_AGREEMENT_PROPERTY, protocolCode) == 1);
static_assert(offsetof(QD_AGREEMENT_PROPERTY, port) == 2);
static_assert(offsetof(QD_AGREEMENT_PROPERTY, option) == 4);
static_assert(offsetof(QD_AGREEMENT_PROPERTY, reserved5) == 5);
static_assert(std::is_standard_layout_v<QD_AGREEMENT_PROPERTY> && std::is_trivially_copyable_v<QD_AGREEMENT_PROPERTY>);

// ---------------------------------------------------------------------------
// Alarm scope and alarm properties
// ---------------------------------------------------------------------------

// Leading byte, three (presence, capability) pairs, trailing byte.
struct QD_ALARM_SCOPE {
    uint8_t leading;
    uint8_t entries[3][2];
    uint8_t trailing;       // filled only by the recorder layout
};
static_assert(sizeof(QD_ALARM_SCOPE) == 8);
static_assert(offsetof(QD_ALARM_SCOPE, leading) == 0);
static_assert(offsetof(QD_ALARM_SCOPE, entries) == 1);
static_assert(offsetof(QD_ALARM_SCOPE, trailing) == 7);
static_assert(std::is_standard_layout_v<QD_ALARM_SCOPE> && std::is_trivially_copyable_v<QD_ALARM_SCOPE>);

// Camera layout of one alarm. Week schedule: period p of day d at
// schedule[d][p], six bytes each.
struct QD_ALARM_PROPERTY {
    uint8_t alarm;          // element byte 1 (a read request carries the selector here)
    uint8_t s1;             // element byte 2
    uint8_t s2;             // element byte 3
    uint8_t a1;             // group 1, element bytes 8-13
    uint8_t b1;
    uint8_t group1[4];
    uint8_t a2;             // group 2, element bytes 32-38
    uint8_t b2;
    uint8_t group2[5];
    uint8_t a3;             // group 3, element bytes 56-57
    uint8_t b3;
    uint8_t block[32];      // element bytes 60-91
    uint8_t settings[2];    // element bytes 108-109
    uint8_t setting131;     // element byte 131
    uint8_t schedule[7][6][6]; // element bytes 132-467, eight bytes a period on the wire
};
static_assert(sizeof(QD_ALARM_PROPERTY) == 305);
static_assert(offsetof(QD_ALARM_PROPERTY, alarm) == 0);
static_assert(offsetof(QD_ALARM_PROPERTY, s1) == 1);
static_assert(offsetof(QD_ALARM_PROPERTY, s2) == 2);
static_assert(offsetof(QD_ALARM_PROPERTY, a1) == 3);
static_assert(offsetof(QD_ALARM_PROPERTY, b1) == 4);
static_assert(offsetof(QD_ALARM_PROPERTY, group1) == 5);
static_assert(offsetof(QD_ALARM_PROPERTY, a2) == 9);
static_assert(offsetof(QD_ALARM_PROPERTY, b2) == 10);
static_assert(offsetof(QD_ALARM_PROPERTY, group2) == 11);
static_assert(offsetof(QD_ALARM_PROPERTY, a3) == 16);
static_assert(offsetof(QD_ALARM_PROPERTY, b3) == 17);
static_assert(offsetof(QD_ALARM_PROPERTY, block) == 18);
static_assert(offsetof(QD_ALARM_PROPERTY, settings) == 50);
static_assert(offsetof(QD_ALARM_PROPERTY, setting131) == 52);
static_assert(offsetof(QD_ALARM_PROPERTY, schedule) == 53);
static_assert(std::is_standard_layout_v<QD_ALARM_PROPERTY> && std::is_trivially_copyable_v<QD_ALARM_PROPERTY>);

// Recorder layout: the camera fields up to the two setting bytes, then a
// 260-byte week block (the wire block at element bytes 128-623 is 496; the
// record's 260 map onto its start).
struct QD_NVR_ALARM_PROPERTY {
    uint8_t alarm;
    uint8_t s1;
    uint8_t s2;
    uint8_t a1;
    uint8_t b1;
    uint8_t group1[4];
    uint8_t a2;
    uint8_t b2;
    uint8_t group2[5];
    uint8_t a3;
    uint8_t b3;
    uint8_t block[32];
    uint8_t settings[2];
    uint8_t week[260];
};
static_assert(sizeof(QD_NVR_ALARM_PROPERTY) == 312);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, alarm) == 0);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, s1) == 1);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, s2) == 2);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, a1) == 3);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, b1) == 4);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, group1) == 5);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, a2) == 9);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, b2) == 10);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, group2) == 11);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, a3) == 16);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, b3) == 17);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, block) == 18);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, settings) == 50);
static_assert(offsetof(QD_NVR_ALARM_PROPERTY, week) == 52);
static_assert(std::is_standard_layout_v<QD_NVR_ALARM_PROPERTY> && std::is_trivially_copyable_v<QD_NVR_ALARM_PROPERTY>);

// ---------------------------------------------------------------------------
// Record and snapshot schedules (camera week schedule: schedule[day][period])
// ---------------------------------------------------------------------------

struct QD_REGULAR_RECORD_PROPERTY {
    uint8_t settings[6];        // body bytes 4-9
    uint8_t schedule[7][6][6];  // body bytes 28-363, eight bytes a period
};
static_assert(sizeof(QD_REGULAR_RECORD_PROPERTY) == 258);
static_assert(offsetof(QD_REGULAR_RECORD_PROPERTY, settings) == 0);
static_assert(offsetof(QD_REGULAR_RECORD_PROPERTY, schedule) == 6);
static_assert(std::is_standard_layout_v<QD_REGULAR_RECORD_PROPERTY> && std::is_trivially_copyable_v<QD_REGULAR_RECORD_PROPERTY>);

struct QD_NVR_REGULAR_RECORD_PROPERTY {
    uint8_t settings[6];        // body bytes 4-9
    uint8_t week[496];          // body bytes 28-523, not interpreted
};
static_assert(sizeof(QD_NVR_REGULAR_RECORD_PROPERTY) == 502);
static_assert(offsetof(QD_NVR_REGULAR_RECORD_PROPERTY, settings) == 0);
static_assert(offsetof(QD_NVR_REGULAR_RECORD_PROPERTY, week) == 6);
static_assert(std::is_standard_layout_v<QD_NVR_REGULAR_RECORD_PROPERTY> && std::is_trivially_copyable_v<QD_NVR_REGULAR_RECORD_PROPERTY>);

struct QD_REGULAR_SNAP_PROPERTY {
    uint8_t setting1;           // body byte 1
    uint8_t settings[7];        // body bytes 4-10
    uint8_t schedule[7][6][6];  // body bytes 28-363
};
static_assert(sizeof(QD_REGULAR_SNAP_PROPERTY) == 260);
static_assert(offsetof(QD_REGULAR_SNAP_PROPERTY, setting1) == 0);
static_assert(offsetof(QD_REGULAR_SNAP_PROPERTY, settings) == 1);
static_assert(offsetof(QD_REGULAR_SNAP_PROPERTY, schedule) == 8);
static_assert(std::is_standard_layout_v<QD_REGULAR_SNAP_PROPERTY> && std::is_trivially_copyable_v<QD_REGULAR_SNAP_PROPERTY>);

// The 260-byte week block goes to the start of the 496-byte wire block.
struct QD_NVR_REGULAR_SNAP_PROPERTY {
    uint8_t setting1;           // body byte 1
    uint8_t settings[7];        // body bytes 4-10
    uint8_t week[260];          // body bytes 28-287
};
static_assert(sizeof(QD_NVR_REGULAR_SNAP_PROPERTY) == 268);
static_assert(offsetof(QD_NVR_REGULAR_SNAP_PROPERTY, setting1) == 0);
static_assert(offsetof(QD_NVR_REGULAR_SNAP_PROPERTY, settings) == 1);
static_assert(offsetof(QD_NVR_REGULAR_SNAP_PROPERTY, week) == 8);
static_assert(std::is_standard_layout_v<QD_NVR_REGULAR_SNAP_PROPERTY> && std::is_trivially_copyable_v<QD_NVR_REGULAR_SNAP_PROPERTY>);

// ---------------------------------------------------------------------------
// Regions of interest, lens correction, video output, common system settings
// ---------------------------------------------------------------------------

struct QD_ROI_REGION {
    uint32_t values[4];
    uint8_t settings[3];
    uint8_t reserved19[1];
};
static_assert(sizeof(QD_ROI_REGION) == 20);
static_assert(offsetof(QD_ROI_REGION, values) == 0);
static_assert(offsetof(QD_ROI_REGION, settings) == 16);
static_assert(offsetof(QD_ROI_REGION, reserved19) == 19);
static_assert(std::is_standard_layout_v<QD_ROI_REGION> && std::is_trivially_copyable_v<QD_ROI_REGION>);

struct QD_ROI_PROPERTY {
    uint8_t settings[2];        // body bytes 1-2
    uint8_t reserved2[2];
    QD_ROI_REGION regions[8];   // region i at body byte 4 + 20 i
};
static_assert(sizeof(QD_ROI_PROPERTY) == 164);
static_assert(offsetof(QD_ROI_PROPERTY, settings) == 0);
static_assert(offsetof(QD_ROI_PROPERTY, reserved2) == 2);
static_assert(offsetof(QD_ROI_PROPERTY, regions) == 4);
static_assert(std::is_standard_layout_v<QD_ROI_PROPERTY> && std::is_trivially_copyable_v<QD_ROI_PROPERTY>);

struct QD_LDC_PROPERTY {
    uint8_t setting;            // body byte 1
    uint8_t reserved1[3];
    uint32_t values[3];         // body bytes 4, 8, 12
};
static_assert(sizeof(QD_LDC_PROPERTY) == 16);
static_assert(offsetof(QD_LDC_PROPERTY, setting) == 0);
static_assert(offsetof(QD_LDC_PROPERTY, reserved1) == 1);
static_assert(offsetof(QD_LDC_PROPERTY, values) == 4);
static_assert(std::is_standard_layout_v<QD_LDC_PROPERTY> && std::is_trivially_copyable_v<QD_LDC_PROPERTY>);

struct QD_VIDEO_OUTPUT_PROPERTY {
    uint8_t settings[2];        // body bytes 1-2
};
static_assert(sizeof(QD_VIDEO_OUTPUT_PROPERTY) == 2);
static_assert(offsetof(QD_VIDEO_OUTPUT_PROPERTY, settings) == 0);
static_assert(std::is_standard_layout_v<QD_VIDEO_OUTPUT_PROPERTY> && std::is_trivially_copyable_v<QD_VIDEO_OUTPUT_PROPERTY>);

struct QD_COMMON_SYS_PROPERTY {
    uint8_t leading;            // neither sent nor filled by a read
    uint8_t settings[3];        // body bytes 1-3
    uint8_t block[32];          // body bytes 4-35
    uint8_t closing[2];         // body bytes 36-37
};
static_assert(sizeof(QD_COMMON_SYS_PROPERTY) == 38);
static_assert(offsetof(QD_COMMON_SYS_PROPERTY, leading) == 0);
static_assert(offsetof(QD_COMMON_SYS_PROPERTY, settings) == 1);
static_assert(offsetof(QD_COMMON_SYS_PROPERTY, block) == 4);
static_assert(offsetof(QD_COMMON_SYS_PROPERTY, closing) == 36);
static_assert(std::is_standard_layout_v<QD_COMMON_SYS_PROPERTY> && std::is_trivially_copyable_v<QD_COMMON_SYS_PROPERTY>);

// ---------------------------------------------------------------------------
// Channel properties
// ---------------------------------------------------------------------------

// Not the system's channel record (__tagQdChannelParam).
struct QD_CHANNEL_PROPERTY_ {
    uint8_t channel;            // element byte 0
    uint8_t settings[5];        // element bytes 1-5
    uint8_t block[80];          // element bytes 8-87
    uint16_t value;             // element bytes 88-89
};
static_assert(sizeof(QD_CHANNEL_PROPERTY_) == 88);
static_assert(offsetof(QD_CHANNEL_PROPERTY_, channel) == 0);
static_assert(offsetof(QD_CHANNEL_PROPERTY_, settings) == 1);
static_assert(offsetof(QD_CHANNEL_PROPERTY_, block) == 6);
static_assert(offsetof(QD_CHANNEL_PROPERTY_, value) == 86);
static_assert(std::is_standard_layout_v<QD_CHANNEL_PROPERTY_> && std::is_trivially_copyable_v<QD_CHANNEL_PROPERTY_>);
