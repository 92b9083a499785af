// Wire format of the device protocol: the two 32-byte packet headers, the
// request bodies of the login and stream channels, the command codes and the
// mapping of the device's codec numbers. All integers are little-endian and
// read in host (x86) order.
#pragma once

#include <qdnet/QdNetTypes.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace netaccess_zul {

constexpr int kPacketHeaderSize = 32;
constexpr int kReassemblyBufferSize = 2 * 1024 * 1024;
constexpr uint32_t kNoSession = 0xFFFFFFFFu;

constexpr uint16_t kKindCommand = 0;
constexpr uint16_t kKindMedia = 1;

constexpr uint16_t kMarkPlain = 0x0101;
constexpr uint16_t kMarkEncrypted = 0x0102;

// Codes of the requests and replies the login and stream channels carry.
constexpr int kCmdLogin = 0x0000;
constexpr int kCmdLogout = 0x0001;
constexpr int kCmdHeartbeat = 0x0006;
constexpr int kCmdAlarm = 0x0009;
constexpr int kCmdPlaybackOption = 0x0051;
constexpr int kCmdDownload = 0x0052;
constexpr int kCmdSerialNumber = 0x0101;
constexpr int kCmdLiveStream = 0x0102;
constexpr int kCmdProtocolPropertiesGet = 0x1037;
constexpr int kCmdFirmwareUpload = 0x2002;

// Events a channel reports to its owner (IAccessEvent::MessageNotify).
enum ChannelEvent {
    kEventDisconnected = 1,
    kEventLoginAccepted = 2,
    kEventLoginRefused = 3,
    kEventStreamRunning = 4,
    kEventStreamRefused = 5,
    kEventHeartbeat = 6,
    kEventAlarm = 7,
    kEventPlaybackEnded = 11,
    kEventDownloadEnded = 14,
    // Raised by a delivery stage.
    kEventDownloadDelivered = 12,
    kEventDownloadProgress = 13,
};

// Kinds of a _QD_STREAM_INFO.
enum StreamInfoKind {
    kVideoFrame = 0,
    kAudioFrame = 1,
    kStreamHeader = 2,
};

struct ARG_CMD {
    uint16_t kind;
    uint16_t mark;
    uint16_t code;
    uint16_t status;
    uint32_t sessionId;
    uint32_t elementSize;
    uint32_t count;
    uint8_t reserved20[12];
};
static_assert(sizeof(ARG_CMD) == 32);
static_assert(offsetof(ARG_CMD, sessionId) == 8);
static_assert(offsetof(ARG_CMD, elementSize) == 12);
static_assert(offsetof(ARG_CMD, count) == 16);

struct ARG_STREAM {
    uint16_t kind;
    uint8_t unused2;
    uint8_t frameTypeOverride;  // 1: report the frame with frame type 4
    uint32_t frameWord;         // bit 0 video, bits 1-5 frame type, bits 6-27 length
    uint8_t unused8;
    uint8_t codec;
    uint8_t unused10[6];
    uint32_t timeStamp;
    uint16_t width;
    uint16_t height;
    uint16_t frameRate;
    uint16_t sampleRate;
    uint8_t unused28[4];
};
static_assert(sizeof(ARG_STREAM) == 32);
static_assert(offsetof(ARG_STREAM, frameWord) == 4);
static_assert(offsetof(ARG_STREAM, codec) == 9);
static_assert(offsetof(ARG_STREAM, timeStamp) == 16);
static_assert(offsetof(ARG_STREAM, width) == 20);
static_assert(offsetof(ARG_STREAM, sampleRate) == 26);

// One element of the replies that open a live stream, playback or download.
struct STREAM_DESCRIPTION {
    uint8_t unused0;
    uint8_t streamClass;      // below 10 video, 10 or more audio
    uint8_t description[28];  // [0] codec; video: u16 width at 2, height at 4, rate at 6
    uint8_t unused30[2];
};
static_assert(sizeof(STREAM_DESCRIPTION) == 32);

struct PLAYBACK_OPTION {
    uint16_t type;
    uint8_t zero2[18];
    uint32_t value;
    uint8_t fileChannel;
    uint8_t zero25;
    uint16_t fileRecordType;
    uint32_t startTime;
    uint32_t endTime;
    uint8_t zero36[16];
};
static_assert(sizeof(PLAYBACK_OPTION) == 52);
static_assert(offsetof(PLAYBACK_OPTION, value) == 20);
static_assert(offsetof(PLAYBACK_OPTION, fileChannel) == 24);
static_assert(offsetof(PLAYBACK_OPTION, fileRecordType) == 26);
static_assert(offsetof(PLAYBACK_OPTION, startTime) == 28);
static_assert(offsetof(PLAYBACK_OPTION, endTime) == 32);

struct DOWNLOAD_REQUEST {
    uint32_t fileNumber;
    uint8_t fileChannel;
    uint8_t zero5;
    uint16_t fileRecordType;
    uint32_t startTime;
    uint32_t endTime;
};
static_assert(sizeof(DOWNLOAD_REQUEST) == 16);

struct LIVE_REQUEST {
    uint8_t channel;
    uint8_t streamType;
    uint8_t zero2[2];
};
static_assert(sizeof(LIVE_REQUEST) == 4);

// Playback option types.
enum PlaybackOptionType {
    kOptionStart = 0,
    kOptionFastReverse = 2,
    kOptionFastForward = 3,
    kOptionFrameReverse = 4,
    kOptionFrameForward = 5,
    kOptionSeek = 6,
    kOptionPauseOff = 7,
    kOptionPauseOn = 8,
};

constexpr int kLoginBodyPlain = 76;
constexpr int kLoginBodyEncrypted = 84;

uint16_t MapVideoCodec(uint8_t deviceCodec);
uint16_t MapAudioCodec(uint8_t deviceCodec);

uint16_t PacketMark(bool encryptedLogin);

// Body length of a received command packet, in 64 bits so that no element
// size and count from a device can wrap. An element size with count 0
// counts as one element, except under 0x1037 when keepProtocolException.
uint64_t CommandBodyLength(const ARG_CMD& header, bool keepProtocolException);
// The count the body length was computed from.
uint32_t EffectiveCount(const ARG_CMD& header, bool keepProtocolException);

uint32_t MediaFrameLength(const ARG_STREAM& header);

ARG_CMD MakeCommandHeader(int code, bool encryptedLogin, uint32_t sessionId, uint32_t elementSize,
                          uint32_t count);

// The frame description handed up with one media frame.
void FillFrameInfo(const ARG_STREAM& header, _QD_STREAM_INFO& info);

// The stream header (kind 2) built from `count` description elements.
void FillStreamHeader(const STREAM_DESCRIPTION* elements, uint32_t count, _QD_STREAM_INFO& info);

// Login request body: user name plain, password under the serial number,
// the serial number under itself.
std::vector<char> BuildLoginBody(const _QD_CLIENTINFO& record, const unsigned char serial[8]);

PLAYBACK_OPTION MakePlaybackStart(const QD_PLAYBACK_FILE_INFO& file);
DOWNLOAD_REQUEST MakeDownloadRequest(const QD_PLAYBACK_FILE_INFO& file);

}  // namespace netaccess_zul
