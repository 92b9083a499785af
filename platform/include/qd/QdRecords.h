// Binary records shared by the client SDK, the shared-data library, the
// server SDK, the access plug-ins and the services. They are byte-exact:
// peers zero-fill, compare and copy them as bytes, so every gap is an
// explicit reservedNNN member (NNN = its offset) and the layout is checked
// below each record. Writers zero-fill a record before setting fields;
// readers read texts with qd::readText.
#pragma once

#include <qd/QdBase.h>
#include <qd/QdEnums.h>

// ---------------------------------------------------------------------------
// Media frames

typedef struct __tagQdStreamHeader {
    uint16_t streamFlag;       // 1: the stream is treated as frame type 4
    uint8_t frameFlag;         // 1: this frame counts as frame type 4
    uint8_t reserved3;
    uint32_t kindAndFrameType; // bits 0-1 media kind (0 video, 1 audio, 2 stream header), bits 2-6 frame type
    uint8_t reserved8;
    uint8_t videoCodec;        // 96 H.264, 150 H.265, 26, 99; 0 unspecified
    uint8_t audioCodec;        // 0 unspecified
    uint8_t reserved11;
    uint32_t word12;
    uint32_t timeStamp;        // unit is the producer's: milliseconds from live sources, seconds in end marks
    uint16_t width;
    uint16_t height;
    uint16_t frameRate;
    uint16_t sampleRate;
    uint32_t word28;           // low 32 bits of the frame's millisecond time where the producer has one
} QD_STREAM_HEADER;
static_assert(sizeof(__tagQdStreamHeader) == 32);
static_assert(offsetof(__tagQdStreamHeader, streamFlag) == 0);
static_assert(offsetof(__tagQdStreamHeader, frameFlag) == 2);
static_assert(offsetof(__tagQdStreamHeader, reserved3) == 3);
static_assert(offsetof(__tagQdStreamHeader, kindAndFrameType) == 4);
static_assert(offsetof(__tagQdStreamHeader, reserved8) == 8);
static_assert(offsetof(__tagQdStreamHeader, videoCodec) == 9);
static_assert(offsetof(__tagQdStreamHeader, audioCodec) == 10);
static_assert(offsetof(__tagQdStreamHeader, reserved11) == 11);
static_assert(offsetof(__tagQdStreamHeader, word12) == 12);
static_assert(offsetof(__tagQdStreamHeader, timeStamp) == 16);
static_assert(offsetof(__tagQdStreamHeader, width) == 20);
static_assert(offsetof(__tagQdStreamHeader, height) == 22);
static_assert(offsetof(__tagQdStreamHeader, frameRate) == 24);
static_assert(offsetof(__tagQdStreamHeader, sampleRate) == 26);
static_assert(offsetof(__tagQdStreamHeader, word28) == 28);
static_assert(std::is_standard_layout_v<__tagQdStreamHeader> && std::is_trivially_copyable_v<__tagQdStreamHeader>);

namespace qd {
// The two fields packed into kindAndFrameType: media kind in bits 0-1
// (0 video, 1 audio, 2 stream header), frame type in bits 2-6.
inline uint16_t mediaKindOf(const __tagQdStreamHeader& header)
{
    return static_cast<uint16_t>(header.kindAndFrameType & 0x3u);
}
inline uint16_t frameTypeOf(const __tagQdStreamHeader& header)
{
    return static_cast<uint16_t>((header.kindAndFrameType >> 2) & 0x1Fu);
}
} // namespace qd

// One frame handed to a data callback. An end mark is all zero but the
// header's time stamp. The frame bytes are valid only during the callback.
typedef struct __tagQdDataParam {
    __enumQdVenderType venderType;
    int32_t reserved4;
    __tagQdStreamHeader header;
    uint8_t reserved40[32];
    uint8_t* data;             // Annex B frame bytes; null in an end mark
    uint8_t reserved80[24];
    int32_t length;
    uint8_t reserved108[12];
} QD_DATA_PARAM;
static_assert(sizeof(__tagQdDataParam) == 120);
static_assert(offsetof(__tagQdDataParam, venderType) == 0);
static_assert(offsetof(__tagQdDataParam, reserved4) == 4);
static_assert(offsetof(__tagQdDataParam, header) == 8);
static_assert(offsetof(__tagQdDataParam, reserved40) == 40);
static_assert(offsetof(__tagQdDataParam, data) == 72);
static_assert(offsetof(__tagQdDataParam, reserved80) == 80);
static_assert(offsetof(__tagQdDataParam, length) == 104);
static_assert(offsetof(__tagQdDataParam, reserved108) == 108);
static_assert(std::is_standard_layout_v<__tagQdDataParam> && std::is_trivially_copyable_v<__tagQdDataParam>);

namespace qd {
// True when the Annex B bytes hold an IDR slice. Every live frame is asked:
// the start codes' 1 bytes are found with memchr, which reads many bytes at
// a time, and only those are looked at.
inline bool holdsIdrSlice(const uint8_t* data, int length)
{
    if (data == nullptr || length < 4)
        return false;
    const uint8_t* end = data + length;
    const uint8_t* one = data + 2;
    while (one + 1 < end) {
        one = static_cast<const uint8_t*>(std::memchr(one, 1, static_cast<size_t>(end - one - 1)));
        if (one == nullptr)
            return false;
        if (one[-1] == 0 && one[-2] == 0 && (one[1] & 0x1F) == 5)
            return true;
        ++one;
    }
    return false;
}

// A video frame that starts a group of pictures: marked so in its header,
// or holding an IDR slice where a device does not mark it.
inline bool isKeyFrame(const __tagQdDataParam& data)
{
    if (mediaKindOf(data.header) != 0 || data.data == nullptr || data.length <= 0)
        return false;
    return frameTypeOf(data.header) == 0 || holdsIdrSlice(data.data, data.length);
}
} // namespace qd

// ---------------------------------------------------------------------------
// Record search and playback

typedef struct __tagQdSearchRecordParam {
    uint32_t startTime;        // seconds since 1970, UTC
    uint32_t stopTime;
    int32_t value8;            // 2 a 30-day search, 1 a day search
    int32_t value12;           // 1
    __enumQdRecordMode recordMode;
    uint8_t reserved20[32];
} QD_SEARCH_RECORD_PARAM;
static_assert(sizeof(__tagQdSearchRecordParam) == 52);
static_assert(offsetof(__tagQdSearchRecordParam, startTime) == 0);
static_assert(offsetof(__tagQdSearchRecordParam, stopTime) == 4);
static_assert(offsetof(__tagQdSearchRecordParam, value8) == 8);
static_assert(offsetof(__tagQdSearchRecordParam, value12) == 12);
static_assert(offsetof(__tagQdSearchRecordParam, recordMode) == 16);
static_assert(offsetof(__tagQdSearchRecordParam, reserved20) == 20);
static_assert(std::is_standard_layout_v<__tagQdSearchRecordParam> && std::is_trivially_copyable_v<__tagQdSearchRecordParam>);

// Picture buffer of a record element: the caller's buffer and its size in,
// the bytes written out.
typedef struct __tagQdPictureInfo {
    uint8_t* PictureData;
    int32_t PictureSize;
    uint8_t reserved12[4];
} QD_PICTURE_INFO;
static_assert(sizeof(__tagQdPictureInfo) == 16);
static_assert(offsetof(__tagQdPictureInfo, PictureData) == 0);
static_assert(offsetof(__tagQdPictureInfo, PictureSize) == 8);
static_assert(std::is_standard_layout_v<__tagQdPictureInfo> && std::is_trivially_copyable_v<__tagQdPictureInfo>);

typedef struct __tagQdRecordElementParam {
    char ChannelGuid[48];
    char Guid2[48];            // the channel GUID again
    __enumQdRecordType RecordType;
    __enumQdRecordMode RecordMode;
    uint32_t StartTime;        // seconds since 1970, UTC
    uint32_t StopTime;
    uint32_t value112;         // the file's further value (total time on P2P devices)
    char FileName[128];
    uint8_t reserved244[132];  // carried along, not interpreted
    char mapId[48];            // e-map picture download: the map GUID
    char picturePath[1024];    // e-map picture download: the local picture path
    __tagQdPictureInfo PictureInfo;
    int32_t Index;             // position in the producer's file list
    uint8_t reserved1468[4];
} QD_RECORD_ELEMENT_PARAM;
static_assert(sizeof(__tagQdRecordElementParam) == 1472);
static_assert(offsetof(__tagQdRecordElementParam, ChannelGuid) == 0);
static_assert(offsetof(__tagQdRecordElementParam, Guid2) == 48);
static_assert(offsetof(__tagQdRecordElementParam, RecordType) == 96);
static_assert(offsetof(__tagQdRecordElementParam, RecordMode) == 100);
static_assert(offsetof(__tagQdRecordElementParam, StartTime) == 104);
static_assert(offsetof(__tagQdRecordElementParam, StopTime) == 108);
static_assert(offsetof(__tagQdRecordElementParam, value112) == 112);
static_assert(offsetof(__tagQdRecordElementParam, FileName) == 116);
static_assert(offsetof(__tagQdRecordElementParam, reserved244) == 244);
static_assert(offsetof(__tagQdRecordElementParam, mapId) == 376);
static_assert(offsetof(__tagQdRecordElementParam, picturePath) == 424);
static_assert(offsetof(__tagQdRecordElementParam, PictureInfo.PictureData) == 1448);
static_assert(offsetof(__tagQdRecordElementParam, PictureInfo.PictureSize) == 1456);
static_assert(offsetof(__tagQdRecordElementParam, PictureInfo.reserved12) == 1460);
static_assert(offsetof(__tagQdRecordElementParam, Index) == 1464);
static_assert(offsetof(__tagQdRecordElementParam, reserved1468) == 1468);
static_assert(std::is_standard_layout_v<__tagQdRecordElementParam> && std::is_trivially_copyable_v<__tagQdRecordElementParam>);

typedef struct __tagQdRecordParam {
    char ChannelGuid[48];
    int32_t flag;              // 1; not read by the client
    int32_t count;
    __tagQdRecordElementParam* elements;
} QD_RECORD_PARAM;
static_assert(sizeof(__tagQdRecordParam) == 64);
static_assert(offsetof(__tagQdRecordParam, ChannelGuid) == 0);
static_assert(offsetof(__tagQdRecordParam, flag) == 48);
static_assert(offsetof(__tagQdRecordParam, count) == 52);
static_assert(offsetof(__tagQdRecordParam, elements) == 56);
static_assert(std::is_standard_layout_v<__tagQdRecordParam> && std::is_trivially_copyable_v<__tagQdRecordParam>);

typedef struct __tagQdPlayBackParam {
    char playGuid[48];         // a new GUID per request
    __enumQdSearchMode playMode; // 1 by record piece, 2 by time range
    uint8_t reserved52[12];
    uint32_t startTime;
    uint32_t stopTime;
    int32_t elementCount;
    uint8_t reserved76[4];
    __tagQdRecordElementParam* elements;
} QD_PLAYBACK_PARAM;
static_assert(sizeof(__tagQdPlayBackParam) == 88);
static_assert(offsetof(__tagQdPlayBackParam, playGuid) == 0);
static_assert(offsetof(__tagQdPlayBackParam, playMode) == 48);
static_assert(offsetof(__tagQdPlayBackParam, reserved52) == 52);
static_assert(offsetof(__tagQdPlayBackParam, startTime) == 64);
static_assert(offsetof(__tagQdPlayBackParam, stopTime) == 68);
static_assert(offsetof(__tagQdPlayBackParam, elementCount) == 72);
static_assert(offsetof(__tagQdPlayBackParam, reserved76) == 76);
static_assert(offsetof(__tagQdPlayBackParam, elements) == 80);
static_assert(std::is_standard_layout_v<__tagQdPlayBackParam> && std::is_trivially_copyable_v<__tagQdPlayBackParam>);

typedef struct __tagQdPositionParam {
    char positionId[48];
    uint8_t reserved48[4];
    uint32_t time;             // seconds
} QD_POSITION_PARAM;
static_assert(sizeof(__tagQdPositionParam) == 56);
static_assert(offsetof(__tagQdPositionParam, positionId) == 0);
static_assert(offsetof(__tagQdPositionParam, reserved48) == 48);
static_assert(offsetof(__tagQdPositionParam, time) == 52);
static_assert(std::is_standard_layout_v<__tagQdPositionParam> && std::is_trivially_copyable_v<__tagQdPositionParam>);

// Control codes of a playback control record.
namespace qd::playback_ctrl {
constexpr int Pause = 1;
constexpr int Resume = 2;
constexpr int Speed = 3;
constexpr int Position = 4; // position subscription / report
constexpr int Seek = 5;
constexpr int SingleFrame = 9;
} // namespace qd::playback_ctrl

typedef struct __tagQdPlayBackCtrl {
    char playbackId[48];
    int32_t code;              // qd::playback_ctrl
    char speed[8];             // "1/16" ... "16/1"
    __tagQdPositionParam position; // its id repeats the playback id
} QD_PLAYBACK_CTRL;
static_assert(sizeof(__tagQdPlayBackCtrl) == 116);
static_assert(offsetof(__tagQdPlayBackCtrl, playbackId) == 0);
static_assert(offsetof(__tagQdPlayBackCtrl, code) == 48);
static_assert(offsetof(__tagQdPlayBackCtrl, speed) == 52);
static_assert(offsetof(__tagQdPlayBackCtrl, position) == 60);
static_assert(offsetof(__tagQdPlayBackCtrl, position.reserved48) == 108);
static_assert(offsetof(__tagQdPlayBackCtrl, position.time) == 112);
static_assert(std::is_standard_layout_v<__tagQdPlayBackCtrl> && std::is_trivially_copyable_v<__tagQdPlayBackCtrl>);

// ---------------------------------------------------------------------------
// PTZ and results

typedef struct __tagQdPtzParam {
    int32_t kind;              // 1, or another value for the second command table
    int32_t command;           // 1 to 21
    int32_t value;
} QD_PTZ_PARAM;
static_assert(sizeof(__tagQdPtzParam) == 12);
static_assert(offsetof(__tagQdPtzParam, kind) == 0);
static_assert(offsetof(__tagQdPtzParam, command) == 4);
static_assert(offsetof(__tagQdPtzParam, value) == 8);
static_assert(std::is_standard_layout_v<__tagQdPtzParam> && std::is_trivially_copyable_v<__tagQdPtzParam>);

// Passed by value to result callbacks.
typedef struct __tagQdDeviceOperResult {
    int32_t result;            // 0 success, -1 failure or no answer, else the server's code
    __enumQdDeviceReqType requestType;
} QD_DEVICE_OPER_RESULT;
static_assert(sizeof(__tagQdDeviceOperResult) == 8);
static_assert(offsetof(__tagQdDeviceOperResult, result) == 0);
static_assert(offsetof(__tagQdDeviceOperResult, requestType) == 4);
static_assert(std::is_standard_layout_v<__tagQdDeviceOperResult> && std::is_trivially_copyable_v<__tagQdDeviceOperResult>);

// Records that come with a result; all zero for a plain result.
typedef struct __tagQdCallbackData {
    void* records;
    int32_t count;
    uint8_t reserved12[4];
    void* records2;            // the channel records of a device list
    int32_t count2;
    uint8_t reserved28[4];
} QD_CALLBACK_DATA;
static_assert(sizeof(__tagQdCallbackData) == 32);
static_assert(offsetof(__tagQdCallbackData, records) == 0);
static_assert(offsetof(__tagQdCallbackData, count) == 8);
static_assert(offsetof(__tagQdCallbackData, reserved12) == 12);
static_assert(offsetof(__tagQdCallbackData, records2) == 16);
static_assert(offsetof(__tagQdCallbackData, count2) == 24);
static_assert(offsetof(__tagQdCallbackData, reserved28) == 28);
static_assert(std::is_standard_layout_v<__tagQdCallbackData> && std::is_trivially_copyable_v<__tagQdCallbackData>);

// No plug-in fills it and no caller reads it: a version text is room enough.
typedef struct __tagQdVersionInfo {
    char text[64];
} QD_VERSION_INFO;
static_assert(sizeof(__tagQdVersionInfo) == 64);
static_assert(std::is_standard_layout_v<__tagQdVersionInfo> && std::is_trivially_copyable_v<__tagQdVersionInfo>);

// ---------------------------------------------------------------------------
// Devices and channels

// One configured device, or a server (device type 902).
typedef struct __tagQdDeviceParam {
    char guid[48];
    char serverGuid[48];
    __enumQdVenderType vendor;
    __enumQdDeviceType deviceType;
    uint8_t reserved104[4];
    char mac[24];              // MAC text; for cloud devices the cloud device id (at most 23 characters)
    char name[64];
    char address[1024];        // IP address or host name
    int32_t port;
    int32_t port2;             // written with the port too
    int32_t port3;             // a searched device's second port
    char userName[64];
    char password[64];
    uint8_t reserved1360[4];
    char serverKey[48];        // names the server session
    int32_t channelCount;
    int32_t valueA;            // carried to and from the searched record's valueA
    int32_t valueB;            // carried to and from the searched record's valueB
    uint8_t reserved1424[8];
} QD_DEVICE_PARAM;
static_assert(sizeof(__tagQdDeviceParam) == 1432);
static_assert(offsetof(__tagQdDeviceParam, guid) == 0);
static_assert(offsetof(__tagQdDeviceParam, serverGuid) == 48);
static_assert(offsetof(__tagQdDeviceParam, vendor) == 96);
static_assert(offsetof(__tagQdDeviceParam, deviceType) == 100);
static_assert(offsetof(__tagQdDeviceParam, reserved104) == 104);
static_assert(offsetof(__tagQdDeviceParam, mac) == 108);
static_assert(offsetof(__tagQdDeviceParam, name) == 132);
static_assert(offsetof(__tagQdDeviceParam, address) == 196);
static_assert(offsetof(__tagQdDeviceParam, port) == 1220);
static_assert(offsetof(__tagQdDeviceParam, port2) == 1224);
static_assert(offsetof(__tagQdDeviceParam, port3) == 1228);
static_assert(offsetof(__tagQdDeviceParam, userName) == 1232);
static_assert(offsetof(__tagQdDeviceParam, password) == 1296);
static_assert(offsetof(__tagQdDeviceParam, reserved1360) == 1360);
static_assert(offsetof(__tagQdDeviceParam, serverKey) == 1364);
static_assert(offsetof(__tagQdDeviceParam, channelCount) == 1412);
static_assert(offsetof(__tagQdDeviceParam, valueA) == 1416);
static_assert(offsetof(__tagQdDeviceParam, valueB) == 1420);
static_assert(offsetof(__tagQdDeviceParam, reserved1424) == 1424);
static_assert(std::is_standard_layout_v<__tagQdDeviceParam> && std::is_trivially_copyable_v<__tagQdDeviceParam>);

// The four ints after the flag bytes sit at 228-243 so that the stream type
// lands at 236, where readers expect it.
typedef struct __tagQdChannelParam {
    char guid[48];
    char deviceGuid[48];
    char name[64];             // UTF-8
    int32_t number;            // 0-based; above 0 on a fisheye device = virtual view
    int32_t kind;              // 200 for every channel the client creates
    char guid2[48];            // the channel's own GUID on creation
    int32_t offline;           // 0 online, non-zero offline
    int32_t value220;
    uint8_t flag224;           // 1 on creation
    uint8_t flag225;           // 0 on creation
    uint8_t reserved226[2];
    int32_t value228;
    int32_t value232;
    __enumQdStreamType streamType;
    int32_t value240;
    uint8_t reserved244[32];
} QD_CHANNEL_PARAM;
static_assert(sizeof(__tagQdChannelParam) == 276);
static_assert(offsetof(__tagQdChannelParam, guid) == 0);
static_assert(offsetof(__tagQdChannelParam, deviceGuid) == 48);
static_assert(offsetof(__tagQdChannelParam, name) == 96);
static_assert(offsetof(__tagQdChannelParam, number) == 160);
static_assert(offsetof(__tagQdChannelParam, kind) == 164);
static_assert(offsetof(__tagQdChannelParam, guid2) == 168);
static_assert(offsetof(__tagQdChannelParam, offline) == 216);
static_assert(offsetof(__tagQdChannelParam, value220) == 220);
static_assert(offsetof(__tagQdChannelParam, flag224) == 224);
static_assert(offsetof(__tagQdChannelParam, flag225) == 225);
static_assert(offsetof(__tagQdChannelParam, reserved226) == 226);
static_assert(offsetof(__tagQdChannelParam, value228) == 228);
static_assert(offsetof(__tagQdChannelParam, value232) == 232);
static_assert(offsetof(__tagQdChannelParam, streamType) == 236);
static_assert(offsetof(__tagQdChannelParam, value240) == 240);
static_assert(offsetof(__tagQdChannelParam, reserved244) == 244);
static_assert(std::is_standard_layout_v<__tagQdChannelParam> && std::is_trivially_copyable_v<__tagQdChannelParam>);

// A device found by the LAN search, with its network settings. The text
// fields are as wide as the next field allows; the device protocol plug-in
// writes shorter texts into some of them.
typedef struct __tagQdDeviceNetParam {
    __enumQdVenderType vendor;
    __enumQdDeviceType deviceType;
    char mac[24];              // P2P rows: the serial number
    char address2[16];
    char address3[16];
    char name[64];
    char address[1024];        // P2P rows: the cloud service's web host
    int32_t port;
    int32_t port2;
    char address4[16];
    char address5[16];
    int32_t channelCount;      // 1 when the reply gives 0
    uint8_t netFlags;
    uint8_t reserved1197[3];
    int32_t valueA;
    uint8_t reserved1204[16];
    int32_t valueB;            // the search reply's third number
    uint8_t reserved1224[4];
    int32_t deviceClass;       // as the device reports it
    uint8_t searchBytes304[16]; // reply bytes 304-319
    uint8_t reserved1248[16];
    uint8_t searchBytes320[48]; // reply bytes 320-367
    uint8_t reserved1312[16];
    char firmwareVersion[64];
    char userName[64];
    char password[64];
} QD_DEVICE_NET_PARAM;
static_assert(sizeof(__tagQdDeviceNetParam) == 1520);
static_assert(offsetof(__tagQdDeviceNetParam, vendor) == 0);
static_assert(offsetof(__tagQdDeviceNetParam, deviceType) == 4);
static_assert(offsetof(__tagQdDeviceNetParam, mac) == 8);
static_assert(offsetof(__tagQdDeviceNetParam, address2) == 32);
static_assert(offsetof(__tagQdDeviceNetParam, address3) == 48);
static_assert(offsetof(__tagQdDeviceNetParam, name) == 64);
static_assert(offsetof(__tagQdDeviceNetParam, address) == 128);
static_assert(offsetof(__tagQdDeviceNetParam, port) == 1152);
static_assert(offsetof(__tagQdDeviceNetParam, port2) == 1156);
static_assert(offsetof(__tagQdDeviceNetParam, address4) == 1160);
static_assert(offsetof(__tagQdDeviceNetParam, address5) == 1176);
static_assert(offsetof(__tagQdDeviceNetParam, channelCount) == 1192);
static_assert(offsetof(__tagQdDeviceNetParam, netFlags) == 1196);
static_assert(offsetof(__tagQdDeviceNetParam, reserved1197) == 1197);
static_assert(offsetof(__tagQdDeviceNetParam, valueA) == 1200);
static_assert(offsetof(__tagQdDeviceNetParam, reserved1204) == 1204);
static_assert(offsetof(__tagQdDeviceNetParam, valueB) == 1220);
static_assert(offsetof(__tagQdDeviceNetParam, reserved1224) == 1224);
static_assert(offsetof(__tagQdDeviceNetParam, deviceClass) == 1228);
static_assert(offsetof(__tagQdDeviceNetParam, searchBytes304) == 1232);
static_assert(offsetof(__tagQdDeviceNetParam, reserved1248) == 1248);
static_assert(offsetof(__tagQdDeviceNetParam, searchBytes320) == 1264);
static_assert(offsetof(__tagQdDeviceNetParam, reserved1312) == 1312);
static_assert(offsetof(__tagQdDeviceNetParam, firmwareVersion) == 1328);
static_assert(offsetof(__tagQdDeviceNetParam, userName) == 1392);
static_assert(offsetof(__tagQdDeviceNetParam, password) == 1456);
static_assert(std::is_standard_layout_v<__tagQdDeviceNetParam> && std::is_trivially_copyable_v<__tagQdDeviceNetParam>);

// ---------------------------------------------------------------------------
// Events and their payloads

// Handed to an event callback; record and data belong to the caller and
// live only during the call.
typedef struct __tagQdEventInfo {
    int32_t type;              // event number (qd/QdEvents.h)
    uint8_t reserved4[4];
    void* data;                // payload, null when the event has none
} QD_EVENT_INFO;
static_assert(sizeof(__tagQdEventInfo) == 16);
static_assert(offsetof(__tagQdEventInfo, type) == 0);
static_assert(offsetof(__tagQdEventInfo, reserved4) == 4);
static_assert(offsetof(__tagQdEventInfo, data) == 8);
static_assert(std::is_standard_layout_v<__tagQdEventInfo> && std::is_trivially_copyable_v<__tagQdEventInfo>);

// Event 300. The alarm number is an int followed by four free bytes; the
// unnamed ranges follow the stored alarm row's Reserved1, Reserved3 and
// content/source texts, which only our shared-data layer maps.
typedef struct __tagQdAlarmData {
    char alarmGuid[48];        // new at the begin, copied to the end
    int32_t alarmNumber;
    uint8_t reserved52[4];
    char channelGuid[48];
    char deviceGuid[48];
    uint8_t reserved152[4];
    int32_t value156;          // 0 from the device protocol plug-in
    int32_t alarmType;         // 4 for the maker's devices
    int32_t value164;          // 1 from the device protocol plug-in (alarm level)
    uint8_t reserved168[16];
    int32_t state;             // 1 on / begin, 0 off / end
    char beginTime[16];        // "yyyymmddhhmmss" local time; begin records only
    char endTime[16];          // same form; end records only
    uint8_t reserved220[444];
} QD_ALARM_DATA;
static_assert(sizeof(__tagQdAlarmData) == 664);
static_assert(offsetof(__tagQdAlarmData, alarmGuid) == 0);
static_assert(offsetof(__tagQdAlarmData, alarmNumber) == 48);
static_assert(offsetof(__tagQdAlarmData, reserved52) == 52);
static_assert(offsetof(__tagQdAlarmData, channelGuid) == 56);
static_assert(offsetof(__tagQdAlarmData, deviceGuid) == 104);
static_assert(offsetof(__tagQdAlarmData, reserved152) == 152);
static_assert(offsetof(__tagQdAlarmData, value156) == 156);
static_assert(offsetof(__tagQdAlarmData, alarmType) == 160);
static_assert(offsetof(__tagQdAlarmData, value164) == 164);
static_assert(offsetof(__tagQdAlarmData, reserved168) == 168);
static_assert(offsetof(__tagQdAlarmData, state) == 184);
static_assert(offsetof(__tagQdAlarmData, beginTime) == 188);
static_assert(offsetof(__tagQdAlarmData, endTime) == 204);
static_assert(offsetof(__tagQdAlarmData, reserved220) == 220);
static_assert(std::is_standard_layout_v<__tagQdAlarmData> && std::is_trivially_copyable_v<__tagQdAlarmData>);

// Event 301: a channel's recording status.
typedef struct __tagQdRecordingStatus {
    uint8_t reserved0[48];
    char channelGuid[48];
    uint8_t reserved96[196];
    int32_t diskState;         // 3 = disk full
    int32_t recordingState;    // 1 = the server records
} QD_RECORDING_STATUS;
static_assert(sizeof(__tagQdRecordingStatus) == 300);
static_assert(offsetof(__tagQdRecordingStatus, reserved0) == 0);
static_assert(offsetof(__tagQdRecordingStatus, channelGuid) == 48);
static_assert(offsetof(__tagQdRecordingStatus, reserved96) == 96);
static_assert(offsetof(__tagQdRecordingStatus, diskState) == 292);
static_assert(offsetof(__tagQdRecordingStatus, recordingState) == 296);
static_assert(std::is_standard_layout_v<__tagQdRecordingStatus> && std::is_trivially_copyable_v<__tagQdRecordingStatus>);

// Event 302: online status of a device's channel.
typedef struct __tagQdOnlineStatus {
    int32_t status;            // 1 online, 3 offline
    char device_guid[48];
    char channel_guid[48];
} QD_ONLINE_STATUS;
static_assert(sizeof(__tagQdOnlineStatus) == 100);
static_assert(offsetof(__tagQdOnlineStatus, status) == 0);
static_assert(offsetof(__tagQdOnlineStatus, device_guid) == 4);
static_assert(offsetof(__tagQdOnlineStatus, channel_guid) == 52);
static_assert(std::is_standard_layout_v<__tagQdOnlineStatus> && std::is_trivially_copyable_v<__tagQdOnlineStatus>);

// Stream and channel messages (events 1, 3, 5, 6, 9, 10, 23, 24).
typedef struct __tagQdMessageParam {
    int32_t messageType;       // = the event type
    char deviceGuid[48];
    char channelGuid[48];
} QD_MESSAGE_PARAM;
static_assert(sizeof(__tagQdMessageParam) == 100);
static_assert(offsetof(__tagQdMessageParam, messageType) == 0);
static_assert(offsetof(__tagQdMessageParam, deviceGuid) == 4);
static_assert(offsetof(__tagQdMessageParam, channelGuid) == 52);
static_assert(std::is_standard_layout_v<__tagQdMessageParam> && std::is_trivially_copyable_v<__tagQdMessageParam>);

// Event 304: firmware upgrade progress.
typedef struct __tagQdUpgradeEvent {
    int32_t code;              // 280 finished, 281 failed, 282 progress
    int32_t percent;           // code 282 only
} QD_UPGRADE_EVENT;
static_assert(sizeof(__tagQdUpgradeEvent) == 8);
static_assert(offsetof(__tagQdUpgradeEvent, code) == 0);
static_assert(offsetof(__tagQdUpgradeEvent, percent) == 4);
static_assert(std::is_standard_layout_v<__tagQdUpgradeEvent> && std::is_trivially_copyable_v<__tagQdUpgradeEvent>);

// ---------------------------------------------------------------------------
// Users and rights

// Flag bytes: 1 granted, 0 not.
typedef struct __tagQdUserRights {
    char userGuid[48];
    uint8_t SharedViews;
    uint8_t PrivateViews;
    uint8_t ViewLive;
    uint8_t ViewBrowse;
    uint8_t ViewSetup;
    uint8_t ManagementAccess;
} QD_USER_RIGHTS;
static_assert(sizeof(__tagQdUserRights) == 54);
static_assert(alignof(__tagQdUserRights) == 1);
static_assert(offsetof(__tagQdUserRights, userGuid) == 0);
static_assert(offsetof(__tagQdUserRights, SharedViews) == 48);
static_assert(offsetof(__tagQdUserRights, PrivateViews) == 49);
static_assert(offsetof(__tagQdUserRights, ViewLive) == 50);
static_assert(offsetof(__tagQdUserRights, ViewBrowse) == 51);
static_assert(offsetof(__tagQdUserRights, ViewSetup) == 52);
static_assert(offsetof(__tagQdUserRights, ManagementAccess) == 53);
static_assert(std::is_standard_layout_v<__tagQdUserRights> && std::is_trivially_copyable_v<__tagQdUserRights>);

// User name and password are 80 bytes wide; the server side copies at most
// 64 bytes into them. The free ranges line up with the stored user row's
// UserId/AdsPath (48-143) and SId/SamacCountName (308-403).
typedef struct __tagQdUserInfo {
    char guid[48];
    uint8_t reserved48[96];
    char userName[80];
    char password[80];
    int32_t userType;          // QdUserType
    uint8_t reserved308[96];
    __tagQdUserRights rights;
    uint8_t reserved458[2];
} QD_USER_INFO;
static_assert(sizeof(__tagQdUserInfo) == 460);
static_assert(offsetof(__tagQdUserInfo, guid) == 0);
static_assert(offsetof(__tagQdUserInfo, reserved48) == 48);
static_assert(offsetof(__tagQdUserInfo, userName) == 144);
static_assert(offsetof(__tagQdUserInfo, password) == 224);
static_assert(offsetof(__tagQdUserInfo, userType) == 304);
static_assert(offsetof(__tagQdUserInfo, reserved308) == 308);
static_assert(offsetof(__tagQdUserInfo, rights) == 404);
static_assert(offsetof(__tagQdUserInfo, rights.SharedViews) == 452);
static_assert(offsetof(__tagQdUserInfo, rights.ManagementAccess) == 457);
static_assert(offsetof(__tagQdUserInfo, reserved458) == 458);
static_assert(std::is_standard_layout_v<__tagQdUserInfo> && std::is_trivially_copyable_v<__tagQdUserInfo>);

// Arrays of it step 163 bytes: no padding.
typedef struct __tagQdUserChannelRights {
    char guid[48];
    char channelGuid[48];
    char userGuid[48];
    uint8_t Access;
    uint8_t AviExport;
    uint8_t JpegExport;
    uint8_t DatabaseExport;
    uint8_t VideoLive;
    uint8_t VideoBrowse;
    uint8_t Ptz;
    uint8_t ManagePresets;
    uint8_t Outputs;
    uint8_t Presets;
    uint8_t Events;
    uint8_t SmartSearch;
    uint8_t Sequences;
    uint8_t StartRecording;
    uint8_t AudioLive;
    uint8_t AudioBrowse;
    uint8_t SpeakerLive;
    uint8_t SpeakerSpeak;
    uint8_t SubscriptionAlarm;
} QD_USER_CHANNEL_RIGHTS;
static_assert(sizeof(__tagQdUserChannelRights) == 163);
static_assert(alignof(__tagQdUserChannelRights) == 1);
static_assert(offsetof(__tagQdUserChannelRights, guid) == 0);
static_assert(offsetof(__tagQdUserChannelRights, channelGuid) == 48);
static_assert(offsetof(__tagQdUserChannelRights, userGuid) == 96);
static_assert(offsetof(__tagQdUserChannelRights, Access) == 144);
static_assert(offsetof(__tagQdUserChannelRights, AviExport) == 145);
static_assert(offsetof(__tagQdUserChannelRights, JpegExport) == 146);
static_assert(offsetof(__tagQdUserChannelRights, DatabaseExport) == 147);
static_assert(offsetof(__tagQdUserChannelRights, VideoLive) == 148);
static_assert(offsetof(__tagQdUserChannelRights, VideoBrowse) == 149);
static_assert(offsetof(__tagQdUserChannelRights, Ptz) == 150);
static_assert(offsetof(__tagQdUserChannelRights, ManagePresets) == 151);
static_assert(offsetof(__tagQdUserChannelRights, Outputs) == 152);
static_assert(offsetof(__tagQdUserChannelRights, Presets) == 153);
static_assert(offsetof(__tagQdUserChannelRights, Events) == 154);
static_assert(offsetof(__tagQdUserChannelRights, SmartSearch) == 155);
static_assert(offsetof(__tagQdUserChannelRights, Sequences) == 156);
static_assert(offsetof(__tagQdUserChannelRights, StartRecording) == 157);
static_assert(offsetof(__tagQdUserChannelRights, AudioLive) == 158);
static_assert(offsetof(__tagQdUserChannelRights, AudioBrowse) == 159);
static_assert(offsetof(__tagQdUserChannelRights, SpeakerLive) == 160);
static_assert(offsetof(__tagQdUserChannelRights, SpeakerSpeak) == 161);
static_assert(offsetof(__tagQdUserChannelRights, SubscriptionAlarm) == 162);
static_assert(std::is_standard_layout_v<__tagQdUserChannelRights> && std::is_trivially_copyable_v<__tagQdUserChannelRights>);

// ---------------------------------------------------------------------------
// View-group tree: view group -> groups -> views -> items -> carousel
// entries, each array reached through a pointer and a count of its parent.
// Copies and releases go from the deepest level up. Carousel arrays are
// allocated with new[] and freed with delete[].

typedef struct __tagQdCarouselItem {
    char Guid[48];
    char ItemInfoGuid[48];     // the item's contentGuid
    char ChannelGuid[48];
    int32_t ShowTime;          // dwell time, 10 to 3600 s
    int32_t nIndex;            // order, ascending
    char DisplayName[64];      // UTF-8
    int32_t VideoStreamType;
    uint8_t reserved220[4];
} QD_CAROUSEL_ITEM;
static_assert(sizeof(__tagQdCarouselItem) == 224);
static_assert(offsetof(__tagQdCarouselItem, Guid) == 0);
static_assert(offsetof(__tagQdCarouselItem, ItemInfoGuid) == 48);
static_assert(offsetof(__tagQdCarouselItem, ChannelGuid) == 96);
static_assert(offsetof(__tagQdCarouselItem, ShowTime) == 144);
static_assert(offsetof(__tagQdCarouselItem, nIndex) == 148);
static_assert(offsetof(__tagQdCarouselItem, DisplayName) == 152);
static_assert(offsetof(__tagQdCarouselItem, VideoStreamType) == 216);
static_assert(offsetof(__tagQdCarouselItem, reserved220) == 220);
static_assert(std::is_standard_layout_v<__tagQdCarouselItem> && std::is_trivially_copyable_v<__tagQdCarouselItem>);

// One cell of a view. The 1088 bytes from 312 are split as the stored item
// row has them: the web address or picture path, then a display name.
// 96-159 is free (the stored row keeps a display name there).
typedef struct __tagQdViewItemRecord {
    char guid[48];
    char viewGuid[48];
    uint8_t reserved96[64];
    int32_t itemNumber;        // cell index
    int32_t itemKind;          // QdViewItemKind
    char contentGuid[48];      // the carousel entries' ItemInfoGuid
    char contentItemGuid[48];  // the item's own GUID again
    char channelGuid[48];
    char itemText[1024];       // web address or picture path, UTF-8
    char itemDisplayName[64];
    __tagQdCarouselItem* carouselItems; // may be null
    int32_t carouselCount;
    __enumQdStreamType streamType;
    uint8_t reserved1416[16];
} QD_VIEW_ITEM_RECORD;
static_assert(sizeof(__tagQdViewItemRecord) == 1432);
static_assert(offsetof(__tagQdViewItemRecord, guid) == 0);
static_assert(offsetof(__tagQdViewItemRecord, viewGuid) == 48);
static_assert(offsetof(__tagQdViewItemRecord, reserved96) == 96);
static_assert(offsetof(__tagQdViewItemRecord, itemNumber) == 160);
static_assert(offsetof(__tagQdViewItemRecord, itemKind) == 164);
static_assert(offsetof(__tagQdViewItemRecord, contentGuid) == 168);
static_assert(offsetof(__tagQdViewItemRecord, contentItemGuid) == 216);
static_assert(offsetof(__tagQdViewItemRecord, channelGuid) == 264);
static_assert(offsetof(__tagQdViewItemRecord, itemText) == 312);
static_assert(offsetof(__tagQdViewItemRecord, itemDisplayName) == 1336);
static_assert(offsetof(__tagQdViewItemRecord, carouselItems) == 1400);
static_assert(offsetof(__tagQdViewItemRecord, carouselCount) == 1408);
static_assert(offsetof(__tagQdViewItemRecord, streamType) == 1412);
static_assert(offsetof(__tagQdViewItemRecord, reserved1416) == 1416);
static_assert(std::is_standard_layout_v<__tagQdViewItemRecord> && std::is_trivially_copyable_v<__tagQdViewItemRecord>);

typedef struct __tagQdViewRecord {
    char guid[48];
    char groupGuid[48];
    char name[64];             // UTF-8
    __enumQdViewLayoutType layoutType;
    __enumQdViewLayoutTypeProperty aspect;
    __tagQdViewItemRecord* items;
    int32_t itemCount;
    int32_t carouselTime;      // seconds
    int32_t carouselFlag;      // 0 off, 1 on
    uint8_t reserved188[12];
} QD_VIEW_RECORD;
static_assert(sizeof(__tagQdViewRecord) == 200);
static_assert(offsetof(__tagQdViewRecord, guid) == 0);
static_assert(offsetof(__tagQdViewRecord, groupGuid) == 48);
static_assert(offsetof(__tagQdViewRecord, name) == 96);
static_assert(offsetof(__tagQdViewRecord, layoutType) == 160);
static_assert(offsetof(__tagQdViewRecord, aspect) == 164);
static_assert(offsetof(__tagQdViewRecord, items) == 168);
static_assert(offsetof(__tagQdViewRecord, itemCount) == 176);
static_assert(offsetof(__tagQdViewRecord, carouselTime) == 180);
static_assert(offsetof(__tagQdViewRecord, carouselFlag) == 184);
static_assert(offsetof(__tagQdViewRecord, reserved188) == 188);
static_assert(std::is_standard_layout_v<__tagQdViewRecord> && std::is_trivially_copyable_v<__tagQdViewRecord>);

// One group of a view group. The 112 bytes from 96 are split as the stored
// group row has them: a name, then the parent group's GUID.
typedef struct __tagQdGroupRecord {
    char guid[48];
    char viewGroupGuid[48];
    char name[64];
    char parentGroupGuid[48];
    __tagQdViewRecord* views;
    int32_t viewCount;
    uint8_t reserved220[4];
} QD_GROUP_RECORD;
static_assert(sizeof(__tagQdGroupRecord) == 224);
static_assert(offsetof(__tagQdGroupRecord, guid) == 0);
static_assert(offsetof(__tagQdGroupRecord, viewGroupGuid) == 48);
static_assert(offsetof(__tagQdGroupRecord, name) == 96);
static_assert(offsetof(__tagQdGroupRecord, parentGroupGuid) == 160);
static_assert(offsetof(__tagQdGroupRecord, views) == 208);
static_assert(offsetof(__tagQdGroupRecord, viewCount) == 216);
static_assert(offsetof(__tagQdGroupRecord, reserved220) == 220);
static_assert(std::is_standard_layout_v<__tagQdGroupRecord> && std::is_trivially_copyable_v<__tagQdGroupRecord>);

// The holder of a view group's groups (array and count). The 224-byte group
// element is QD_GROUP_RECORD.
typedef struct __tagQdViewGroupData {
    __tagQdGroupRecord* groups;
    int32_t count;
    uint8_t reserved12[4];
} QD_VIEW_GROUP_DATA;
static_assert(sizeof(__tagQdViewGroupData) == 16);
static_assert(offsetof(__tagQdViewGroupData, groups) == 0);
static_assert(offsetof(__tagQdViewGroupData, count) == 8);
static_assert(offsetof(__tagQdViewGroupData, reserved12) == 12);
static_assert(std::is_standard_layout_v<__tagQdViewGroupData> && std::is_trivially_copyable_v<__tagQdViewGroupData>);

typedef struct __tagQdViewGroupInfo {
    char guid[48];
    char userGuid[48];         // owner
    uint8_t readOnly;
    char name[64];
    uint8_t reserved161[3];
    int32_t viewGroupType;     // QdViewGroupKind
    int32_t lastModifiedTime;  // seconds since 1970
    char lastModifiedUser[128];
} QD_VIEW_GROUP_INFO;
static_assert(sizeof(__tagQdViewGroupInfo) == 300);
static_assert(offsetof(__tagQdViewGroupInfo, guid) == 0);
static_assert(offsetof(__tagQdViewGroupInfo, userGuid) == 48);
static_assert(offsetof(__tagQdViewGroupInfo, readOnly) == 96);
static_assert(offsetof(__tagQdViewGroupInfo, name) == 97);
static_assert(offsetof(__tagQdViewGroupInfo, reserved161) == 161);
static_assert(offsetof(__tagQdViewGroupInfo, viewGroupType) == 164);
static_assert(offsetof(__tagQdViewGroupInfo, lastModifiedTime) == 168);
static_assert(offsetof(__tagQdViewGroupInfo, lastModifiedUser) == 172);
static_assert(std::is_standard_layout_v<__tagQdViewGroupInfo> && std::is_trivially_copyable_v<__tagQdViewGroupInfo>);

// The first 300 bytes are exactly a view-group info record.
typedef struct __tagQdViewGroup {
    __tagQdViewGroupInfo info;
    uint8_t reserved300[4];
    __tagQdViewGroupData data;
} QD_VIEW_GROUP;
static_assert(sizeof(__tagQdViewGroup) == 320);
static_assert(offsetof(__tagQdViewGroup, info) == 0);
static_assert(offsetof(__tagQdViewGroup, reserved300) == 300);
static_assert(offsetof(__tagQdViewGroup, data) == 304);
static_assert(offsetof(__tagQdViewGroup, data.groups) == 304);
static_assert(offsetof(__tagQdViewGroup, data.count) == 312);
static_assert(offsetof(__tagQdViewGroup, data.reserved12) == 316);
static_assert(std::is_standard_layout_v<__tagQdViewGroup> && std::is_trivially_copyable_v<__tagQdViewGroup>);

// ---------------------------------------------------------------------------
// Electronic maps

typedef struct __tagQdEMapInfo {
    char mapGuid[48];
    char userGuid[48];
    char parentMapGuid[48];    // empty for a top-level map; set for a hot region
    __enumQdEMapType mapType;
    char cityName[512];        // UTF-8
    char posX[32];             // picture X or longitude, 'g' 6 digits
    char posY[32];
    int32_t zoom;
    char imagePath[1024];      // local 8-bit encoding
    uint8_t* imageData;
    int32_t imageSize;         // buffer size in, bytes written out
    int32_t imageType;
    char mapName[128];
    int32_t editState;         // 0 insert, 1 replace, 2 delete
    uint8_t reserved1900[12];
} QD_EMAP_INFO;
static_assert(sizeof(__tagQdEMapInfo) == 1912);
static_assert(offsetof(__tagQdEMapInfo, mapGuid) == 0);
static_assert(offsetof(__tagQdEMapInfo, userGuid) == 48);
static_assert(offsetof(__tagQdEMapInfo, parentMapGuid) == 96);
static_assert(offsetof(__tagQdEMapInfo, mapType) == 144);
static_assert(offsetof(__tagQdEMapInfo, cityName) == 148);
static_assert(offsetof(__tagQdEMapInfo, posX) == 660);
static_assert(offsetof(__tagQdEMapInfo, posY) == 692);
static_assert(offsetof(__tagQdEMapInfo, zoom) == 724);
static_assert(offsetof(__tagQdEMapInfo, imagePath) == 728);
static_assert(offsetof(__tagQdEMapInfo, imageData) == 1752);
static_assert(offsetof(__tagQdEMapInfo, imageSize) == 1760);
static_assert(offsetof(__tagQdEMapInfo, imageType) == 1764);
static_assert(offsetof(__tagQdEMapInfo, mapName) == 1768);
static_assert(offsetof(__tagQdEMapInfo, editState) == 1896);
static_assert(offsetof(__tagQdEMapInfo, reserved1900) == 1900);
static_assert(std::is_standard_layout_v<__tagQdEMapInfo> && std::is_trivially_copyable_v<__tagQdEMapInfo>);

typedef struct __tagQdEMapItemParam {
    char itemGuid[48];
    char mapGuid[48];          // filled when saving
    char refGuid[48];          // a camera's channel GUID
    __enumQdEMapItemType itemType;
    char displayName[128];
    char description[1024];
    char posX[32];
    char posY[32];
    int32_t editState;         // 0 insert, 1 replace, 2 delete
} QD_EMAP_ITEM_PARAM;
static_assert(sizeof(__tagQdEMapItemParam) == 1368);
static_assert(offsetof(__tagQdEMapItemParam, itemGuid) == 0);
static_assert(offsetof(__tagQdEMapItemParam, mapGuid) == 48);
static_assert(offsetof(__tagQdEMapItemParam, refGuid) == 96);
static_assert(offsetof(__tagQdEMapItemParam, itemType) == 144);
static_assert(offsetof(__tagQdEMapItemParam, displayName) == 148);
static_assert(offsetof(__tagQdEMapItemParam, description) == 276);
static_assert(offsetof(__tagQdEMapItemParam, posX) == 1300);
static_assert(offsetof(__tagQdEMapItemParam, posY) == 1332);
static_assert(offsetof(__tagQdEMapItemParam, editState) == 1364);
static_assert(std::is_standard_layout_v<__tagQdEMapItemParam> && std::is_trivially_copyable_v<__tagQdEMapItemParam>);

// A user's maps and map items.
typedef struct __tagQdUserEMapInfo {
    uint8_t reserved0[48];
    char userGuid[48];
    int32_t mapCount;
    uint8_t reserved100[4];
    __tagQdEMapInfo* maps;
    int32_t itemCount;
    uint8_t reserved116[4];
    __tagQdEMapItemParam* items;
} QD_USER_EMAP_INFO;
static_assert(sizeof(__tagQdUserEMapInfo) == 128);
static_assert(offsetof(__tagQdUserEMapInfo, reserved0) == 0);
static_assert(offsetof(__tagQdUserEMapInfo, userGuid) == 48);
static_assert(offsetof(__tagQdUserEMapInfo, mapCount) == 96);
static_assert(offsetof(__tagQdUserEMapInfo, reserved100) == 100);
static_assert(offsetof(__tagQdUserEMapInfo, maps) == 104);
static_assert(offsetof(__tagQdUserEMapInfo, itemCount) == 112);
static_assert(offsetof(__tagQdUserEMapInfo, reserved116) == 116);
static_assert(offsetof(__tagQdUserEMapInfo, items) == 120);
static_assert(std::is_standard_layout_v<__tagQdUserEMapInfo> && std::is_trivially_copyable_v<__tagQdUserEMapInfo>);

// ---------------------------------------------------------------------------
// Storage, schedules, servers, archives, alarm search

typedef struct __tagQdSchedulesInfo {
    char Guid[48];
    char Name[64];             // built-in "ALWAYS"
    char Schedules[2048];      // week schedule text
    int32_t SchedulesType;     // 3 user profile, other built-in
} QD_SCHEDULES_INFO;
static_assert(sizeof(__tagQdSchedulesInfo) == 2164);
static_assert(offsetof(__tagQdSchedulesInfo, Guid) == 0);
static_assert(offsetof(__tagQdSchedulesInfo, Name) == 48);
static_assert(offsetof(__tagQdSchedulesInfo, Schedules) == 112);
static_assert(offsetof(__tagQdSchedulesInfo, SchedulesType) == 2160);
static_assert(std::is_standard_layout_v<__tagQdSchedulesInfo> && std::is_trivially_copyable_v<__tagQdSchedulesInfo>);

// One channel's storage settings, fields in the stored row's column order.
typedef struct __tagQdStorageInfo {
    char Channel_Guid[48];
    char DatabasePath[256];    // UTF-8
    char DatabasePathNonUNC[256];
    char ArchivePath[256];
    char ArchivePathNonUNC[256];
    int32_t DBRepairStrateqy;
    int32_t ArchiveDb;
    int32_t ArchiveWhenDBFull;
    int32_t ArchiveMaxAge;     // minutes
    int32_t DbSaveMode;        // 0 always, 1 never, 2 motion, 3 timer
    uint8_t EnableDbPreSecs;
    uint8_t EnableDbPostSecs;
    uint8_t reserved1094[2];
    int32_t DbPreSecs;
    int32_t DbPostSecs;
    int32_t AdminDbPreSecs;
    int32_t AdminDbPostSecs;
    int32_t DbLimitType;
    int32_t DbLimitCount;
    uint8_t SaveOnEvent;
    uint8_t SaveOnMotion;
    char SaveStartEvent[48];
    char SaveStopEvent[48];
    uint8_t reserved1218[2];
    __tagQdSchedulesInfo schedule;
    int32_t ManualRecordSecs;
    int32_t VideoStreamType;
    uint8_t reserved3392[16];
} QD_STORAGE_INFO;
static_assert(sizeof(__tagQdStorageInfo) == 3408);
static_assert(offsetof(__tagQdStorageInfo, Channel_Guid) == 0);
static_assert(offsetof(__tagQdStorageInfo, DatabasePath) == 48);
static_assert(offsetof(__tagQdStorageInfo, DatabasePathNonUNC) == 304);
static_assert(offsetof(__tagQdStorageInfo, ArchivePath) == 560);
static_assert(offsetof(__tagQdStorageInfo, ArchivePathNonUNC) == 816);
static_assert(offsetof(__tagQdStorageInfo, DBRepairStrateqy) == 1072);
static_assert(offsetof(__tagQdStorageInfo, ArchiveDb) == 1076);
static_assert(offsetof(__tagQdStorageInfo, ArchiveWhenDBFull) == 1080);
static_assert(offsetof(__tagQdStorageInfo, ArchiveMaxAge) == 1084);
static_assert(offsetof(__tagQdStorageInfo, DbSaveMode) == 1088);
static_assert(offsetof(__tagQdStorageInfo, EnableDbPreSecs) == 1092);
static_assert(offsetof(__tagQdStorageInfo, EnableDbPostSecs) == 1093);
static_assert(offsetof(__tagQdStorageInfo, reserved1094) == 1094);
static_assert(offsetof(__tagQdStorageInfo, DbPreSecs) == 1096);
static_assert(offsetof(__tagQdStorageInfo, DbPostSecs) == 1100);
static_assert(offsetof(__tagQdStorageInfo, AdminDbPreSecs) == 1104);
static_assert(offsetof(__tagQdStorageInfo, AdminDbPostSecs) == 1108);
static_assert(offsetof(__tagQdStorageInfo, DbLimitType) == 1112);
static_assert(offsetof(__tagQdStorageInfo, DbLimitCount) == 1116);
static_assert(offsetof(__tagQdStorageInfo, SaveOnEvent) == 1120);
static_assert(offsetof(__tagQdStorageInfo, SaveOnMotion) == 1121);
static_assert(offsetof(__tagQdStorageInfo, SaveStartEvent) == 1122);
static_assert(offsetof(__tagQdStorageInfo, SaveStopEvent) == 1170);
static_assert(offsetof(__tagQdStorageInfo, reserved1218) == 1218);
static_assert(offsetof(__tagQdStorageInfo, schedule) == 1220);
static_assert(offsetof(__tagQdStorageInfo, schedule.Name) == 1268);
static_assert(offsetof(__tagQdStorageInfo, schedule.Schedules) == 1332);
static_assert(offsetof(__tagQdStorageInfo, schedule.SchedulesType) == 3380);
static_assert(offsetof(__tagQdStorageInfo, ManualRecordSecs) == 3384);
static_assert(offsetof(__tagQdStorageInfo, VideoStreamType) == 3388);
static_assert(offsetof(__tagQdStorageInfo, reserved3392) == 3392);
static_assert(std::is_standard_layout_v<__tagQdStorageInfo> && std::is_trivially_copyable_v<__tagQdStorageInfo>);

// Peers copy it whole and read none of it; the fields follow the stored
// camera-schedule row, which fills the record exactly.
typedef struct __tagQdChannelScheduleInfo {
    char Guid[48];
    char Camera_Guid[48];
    int32_t OnlineSchedulingType;
    __tagQdSchedulesInfo onlineSchedule;
    int32_t SpeedupSchedulingType;
    __tagQdSchedulesInfo speedupSchedule;
} QD_CHANNEL_SCHEDULE_INFO;
static_assert(sizeof(__tagQdChannelScheduleInfo) == 4432);
static_assert(offsetof(__tagQdChannelScheduleInfo, Guid) == 0);
static_assert(offsetof(__tagQdChannelScheduleInfo, Camera_Guid) == 48);
static_assert(offsetof(__tagQdChannelScheduleInfo, OnlineSchedulingType) == 96);
static_assert(offsetof(__tagQdChannelScheduleInfo, onlineSchedule) == 100);
static_assert(offsetof(__tagQdChannelScheduleInfo, SpeedupSchedulingType) == 2264);
static_assert(offsetof(__tagQdChannelScheduleInfo, speedupSchedule) == 2268);
static_assert(std::is_standard_layout_v<__tagQdChannelScheduleInfo> && std::is_trivially_copyable_v<__tagQdChannelScheduleInfo>);

typedef struct __tagQdServerInfo {
    char Guid[48];
    char DisplayName[64];
    char PrivateAddress[32];
    int32_t PrivatePort;
    int32_t EnabledPublic;
    char PublicAddress[32];
    int32_t PublicPort;
    int32_t MaxClient;
} QD_SERVER_INFO;
static_assert(sizeof(__tagQdServerInfo) == 192);
static_assert(offsetof(__tagQdServerInfo, Guid) == 0);
static_assert(offsetof(__tagQdServerInfo, DisplayName) == 48);
static_assert(offsetof(__tagQdServerInfo, PrivateAddress) == 112);
static_assert(offsetof(__tagQdServerInfo, PrivatePort) == 144);
static_assert(offsetof(__tagQdServerInfo, EnabledPublic) == 148);
static_assert(offsetof(__tagQdServerInfo, PublicAddress) == 152);
static_assert(offsetof(__tagQdServerInfo, PublicPort) == 184);
static_assert(offsetof(__tagQdServerInfo, MaxClient) == 188);
static_assert(std::is_standard_layout_v<__tagQdServerInfo> && std::is_trivially_copyable_v<__tagQdServerInfo>);

// Peers copy it whole; the fields follow the stored archive row.
typedef struct __tagQdArchiveinfo {
    char Guid[48];
    char ArchiveTime[16];
} QD_ARCHIVE_INFO;
static_assert(sizeof(__tagQdArchiveinfo) == 64);
static_assert(offsetof(__tagQdArchiveinfo, Guid) == 0);
static_assert(offsetof(__tagQdArchiveinfo, ArchiveTime) == 48);
static_assert(std::is_standard_layout_v<__tagQdArchiveinfo> && std::is_trivially_copyable_v<__tagQdArchiveinfo>);

// Alarm history search. Only the channel array is read by the forwarding
// side; the leading fields follow the stored alarm search's parameters.
typedef struct __tagQdSearchAlarmParam {
    int32_t reserved0;
    int32_t AlarmMethod;
    int32_t AlarmLevel;
    char BeginTime[16];        // "yyyymmddhhmmss"
    char EndTime[16];
    int32_t FirstRow;
    int32_t LastRow;
    uint8_t reserved52[4];
    __tagQdChannelParam* channels;
    int32_t channelCount;
    uint8_t reserved68[4];
} QD_SEARCH_ALARM_PARAM;
static_assert(sizeof(__tagQdSearchAlarmParam) == 72);
static_assert(offsetof(__tagQdSearchAlarmParam, reserved0) == 0);
static_assert(offsetof(__tagQdSearchAlarmParam, AlarmMethod) == 4);
static_assert(offsetof(__tagQdSearchAlarmParam, AlarmLevel) == 8);
static_assert(offsetof(__tagQdSearchAlarmParam, BeginTime) == 12);
static_assert(offsetof(__tagQdSearchAlarmParam, EndTime) == 28);
static_assert(offsetof(__tagQdSearchAlarmParam, FirstRow) == 44);
static_assert(offsetof(__tagQdSearchAlarmParam, LastRow) == 48);
static_assert(offsetof(__tagQdSearchAlarmParam, reserved52) == 52);
static_assert(offsetof(__tagQdSearchAlarmParam, channels) == 56);
static_assert(offsetof(__tagQdSearchAlarmParam, channelCount) == 64);
static_assert(offsetof(__tagQdSearchAlarmParam, reserved68) == 68);
static_assert(std::is_standard_layout_v<__tagQdSearchAlarmParam> && std::is_trivially_copyable_v<__tagQdSearchAlarmParam>);

// The stored alarms an alarm history search found: the rows of this answer
// and the number of rows matching the search in all (for paging).
typedef struct __tagQdSearchAlarmResult {
    int32_t count;
    int32_t totalCount;
    __tagQdAlarmData* alarms;
} QD_SEARCH_ALARM_RESULT;
static_assert(sizeof(__tagQdSearchAlarmResult) == 16);
static_assert(offsetof(__tagQdSearchAlarmResult, count) == 0);
static_assert(offsetof(__tagQdSearchAlarmResult, totalCount) == 4);
static_assert(offsetof(__tagQdSearchAlarmResult, alarms) == 8);
static_assert(std::is_standard_layout_v<__tagQdSearchAlarmResult> && std::is_trivially_copyable_v<__tagQdSearchAlarmResult>);

// Connection-status report of the server SDK for a registered stream or
// transfer; passed on unread by the forwarding service.
typedef struct __tagQdConnectionStatusParam {
    int32_t status;            // 0 connected, 1 connection lost
    int32_t handle;            // the registration the report is for
    char channelGuid[48];
} QD_CONNECTION_STATUS_PARAM;
static_assert(sizeof(__tagQdConnectionStatusParam) == 56);
static_assert(offsetof(__tagQdConnectionStatusParam, status) == 0);
static_assert(offsetof(__tagQdConnectionStatusParam, handle) == 4);
static_assert(offsetof(__tagQdConnectionStatusParam, channelGuid) == 8);
static_assert(std::is_standard_layout_v<__tagQdConnectionStatusParam> && std::is_trivially_copyable_v<__tagQdConnectionStatusParam>);

// A database statement for the shared-data library's common command.
typedef struct __tagQdCommonCmdParam {
    char* command;             // zero-terminated statement text
} QD_COMMON_CMD_PARAM;
static_assert(sizeof(__tagQdCommonCmdParam) == 8);
static_assert(offsetof(__tagQdCommonCmdParam, command) == 0);
static_assert(std::is_standard_layout_v<__tagQdCommonCmdParam> && std::is_trivially_copyable_v<__tagQdCommonCmdParam>);

// ---------------------------------------------------------------------------
// Lists returned by the shared-data library and given back through the
// matching release call.

typedef struct __tagQdUserInfoList {
    int32_t count;
    uint8_t reserved4[4];
    __tagQdUserInfo* items;
} QD_USER_INFO_LIST;
static_assert(sizeof(__tagQdUserInfoList) == 16);
static_assert(offsetof(__tagQdUserInfoList, count) == 0);
static_assert(offsetof(__tagQdUserInfoList, items) == 8);
static_assert(std::is_standard_layout_v<__tagQdUserInfoList> && std::is_trivially_copyable_v<__tagQdUserInfoList>);

typedef struct __tagQdUserChannelRightsList {
    int32_t count;
    uint8_t reserved4[4];
    __tagQdUserChannelRights* items;
} QD_USER_CHANNEL_RIGHTS_LIST;
static_assert(sizeof(__tagQdUserChannelRightsList) == 16);
static_assert(offsetof(__tagQdUserChannelRightsList, count) == 0);
static_assert(offsetof(__tagQdUserChannelRightsList, items) == 8);
static_assert(std::is_standard_layout_v<__tagQdUserChannelRightsList> && std::is_trivially_copyable_v<__tagQdUserChannelRightsList>);

typedef struct __tagQdChannelParamList {
    int32_t count;
    uint8_t reserved4[4];
    __tagQdChannelParam* items;
} QD_CHANNEL_PARAM_LIST;
static_assert(sizeof(__tagQdChannelParamList) == 16);
static_assert(offsetof(__tagQdChannelParamList, count) == 0);
static_assert(offsetof(__tagQdChannelParamList, items) == 8);
static_assert(std::is_standard_layout_v<__tagQdChannelParamList> && std::is_trivially_copyable_v<__tagQdChannelParamList>);

typedef struct __tagQdDeviceParamList {
    int32_t count;
    uint8_t reserved4[4];
    __tagQdDeviceParam* items;
} QD_DEVICE_PARAM_LIST;
static_assert(sizeof(__tagQdDeviceParamList) == 16);
static_assert(offsetof(__tagQdDeviceParamList, count) == 0);
static_assert(offsetof(__tagQdDeviceParamList, items) == 8);
static_assert(std::is_standard_layout_v<__tagQdDeviceParamList> && std::is_trivially_copyable_v<__tagQdDeviceParamList>);

typedef struct __tagQdSchedulesInfoList {
    int32_t count;
    uint8_t reserved4[4];
    __tagQdSchedulesInfo* items;
} QD_SCHEDULES_INFO_LIST;
static_assert(sizeof(__tagQdSchedulesInfoList) == 16);
static_assert(offsetof(__tagQdSchedulesInfoList, count) == 0);
static_assert(offsetof(__tagQdSchedulesInfoList, items) == 8);
static_assert(std::is_standard_layout_v<__tagQdSchedulesInfoList> && std::is_trivially_copyable_v<__tagQdSchedulesInfoList>);

typedef struct __tagQdStorageInfoList {
    int32_t count;
    uint8_t reserved4[4];
    __tagQdStorageInfo* items;
} QD_STORAGE_INFO_LIST;
static_assert(sizeof(__tagQdStorageInfoList) == 16);
static_assert(offsetof(__tagQdStorageInfoList, count) == 0);
static_assert(offsetof(__tagQdStorageInfoList, items) == 8);
static_assert(std::is_standard_layout_v<__tagQdStorageInfoList> && std::is_trivially_copyable_v<__tagQdStorageInfoList>);

typedef struct __tagQdServerInfoList {
    int32_t count;
    uint8_t reserved4[4];
    __tagQdServerInfo* items;
} QD_SERVER_INFO_LIST;
static_assert(sizeof(__tagQdServerInfoList) == 16);
static_assert(offsetof(__tagQdServerInfoList, count) == 0);
static_assert(offsetof(__tagQdServerInfoList, items) == 8);
static_assert(std::is_standard_layout_v<__tagQdServerInfoList> && std::is_trivially_copyable_v<__tagQdServerInfoList>);
