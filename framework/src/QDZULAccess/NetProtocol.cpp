/*
 * Encodes and decodes the packets of the device protocol. For incoming packets it works out body
 * lengths and turns media headers and stream descriptions into _QD_STREAM_INFO; for outgoing ones
 * it builds the command header and the login, playback and download bodies. Structs are zeroed
 * before they are filled, so fields not set here have a defined value. The functions share no
 * state, and the caller does the sending and receiving.
 */
#include "NetProtocol.h"

#include "DesCipher.h"

#include <cstring>

namespace netaccess_zul {

// An unlisted codec is not reported as an error: device codes 0 and 2 both give 96.
uint16_t MapVideoCodec(uint8_t deviceCodec)
{
    switch (deviceCodec) {
    case 1:
        return 150;
    case 3:
        return 26;
    default:
        return 96;
    }
}

uint16_t MapAudioCodec(uint8_t deviceCodec)
{
    switch (deviceCodec) {
    case 0x11:
        return 2;
    case 0x13:
        return 20;
    case 0x14:
        return 19;
    default:
        return 1;
    }
}

uint16_t PacketMark(bool encryptedLogin)
{
    return encryptedLogin ? kMarkEncrypted : kMarkPlain;
}

// With element size 32 and count 0 the result is 1, so the body is 32 bytes long. With element
// size 0 the count is returned unchanged and the body length is 0.
uint32_t EffectiveCount(const ARG_CMD& header, bool keepProtocolException)
{
    if (header.elementSize != 0 && header.count == 0) {
        if (keepProtocolException && header.code == kCmdProtocolPropertiesGet)
            return 0;
        return 1;
    }
    return header.count;
}

uint64_t CommandBodyLength(const ARG_CMD& header, bool keepProtocolException)
{
    // The cast has to come before the multiplication: 0x10000 times 0x10000 would wrap to 0 in 32
    // bits.
    return static_cast<uint64_t>(header.elementSize) * EffectiveCount(header, keepProtocolException);
}

uint32_t MediaFrameLength(const ARG_STREAM& header)
{
    // The mask keeps 22 bits, so the result is at most 4194303. A frameWord of 0x10003 means
    // video, frame type 1 and length 1024.
    return (header.frameWord >> 6) & 0x3FFFFFu;
}

ARG_CMD MakeCommandHeader(int code, bool encryptedLogin, uint32_t sessionId, uint32_t elementSize,
                          uint32_t count)
{
    ARG_CMD header;
    std::memset(&header, 0, sizeof(header));
    header.kind = kKindCommand;
    header.mark = PacketMark(encryptedLogin);
    header.code = static_cast<uint16_t>(code);
    header.sessionId = sessionId;
    header.elementSize = elementSize;
    header.count = count;
    return header;
}

void FillFrameInfo(const ARG_STREAM& header, _QD_STREAM_INFO& info)
{
    // Only one of the two codec fields is set below; the other keeps this zero.
    std::memset(&info, 0, sizeof(info));
    bool video = (header.frameWord & 1u) != 0;
    uint16_t frameType = static_cast<uint16_t>((header.frameWord >> 1) & 0x1Fu);
    if (video)
        info.videoCodec = MapVideoCodec(header.codec);
    else
        info.audioCodec = MapAudioCodec(header.codec);
    info.frameRate = header.frameRate;
    info.sampleRate = header.sampleRate;
    info.width = header.width;
    info.height = header.height;
    // The override changes frameType alone; rawFrameType still holds the type from frameWord.
    info.frameType = header.frameTypeOverride == 1 ? 4 : frameType;
    info.rawFrameType = frameType;
    info.kind = video ? 0 : 1;
    info.value18 = 4;
    info.timeStamp = header.timeStamp;
}

void FillStreamHeader(const STREAM_DESCRIPTION* elements, uint32_t count, _QD_STREAM_INFO& info)
{
    std::memset(&info, 0, sizeof(info));
    info.kind = 2;
    info.value18 = 4;
    // Video and audio elements fill different fields, so one of each combine into one header. If
    // two elements are of the same class, the later one wins. A count of 0 leaves only kind and
    // value18 set.
    for (uint32_t i = 0; i < count; ++i) {
        const STREAM_DESCRIPTION& element = elements[i];
        if (element.streamClass < 10) {
            uint16_t width, height, rate;
            std::memcpy(&width, element.description + 2, 2);
            std::memcpy(&height, element.description + 4, 2);
            std::memcpy(&rate, element.description + 6, 2);
            info.videoCodec = MapVideoCodec(element.description[0]);
            info.width = width;
            info.height = height;
            // A device that gives rate 0 is reported as 25 frames per second.
            info.frameRate = rate == 0 ? 25 : rate;
        } else {
            info.audioCodec = MapAudioCodec(element.description[0]);
            info.sampleRate = 8000;
        }
    }
}

std::vector<char> BuildLoginBody(const _QD_CLIENTINFO& record, const unsigned char serial[8])
{
    bool encrypted = record.encryptedLogin != 0;
    std::vector<char> body(encrypted ? kLoginBodyEncrypted : kLoginBodyPlain, 0);
    char key[8];
    // DES_Encode takes non-const pointers, so the key, password and serial number are copied into
    // local buffers first. The password is always encrypted as 32 bytes, that is four blocks,
    // including whatever follows its terminator.
    std::memcpy(key, serial, 8);
    char password[32];
    std::memcpy(password, record.password, sizeof(password));
    std::memcpy(body.data(), record.userName, 32);
    DES_Encode(body.data() + 32, password, key, 32);
    char serialIn[8];
    std::memcpy(serialIn, serial, 8);
    // The serial number takes the last 8 bytes of either body: 68 to 75 of 76, or 76 to 83 of 84.
    // The gap after the password, which ends at byte 63, stays zero.
    DES_Encode(body.data() + (encrypted ? 76 : 68), serialIn, key, 8);
    return body;
}

PLAYBACK_OPTION MakePlaybackStart(const QD_PLAYBACK_FILE_INFO& file)
{
    PLAYBACK_OPTION option;
    // Also clears the zero fields of the struct, which are part of its 52 bytes.
    std::memset(&option, 0, sizeof(option));
    option.type = kOptionStart;
    option.value = static_cast<uint32_t>(file.fileNumber);
    option.fileChannel = file.channel;
    option.fileRecordType = file.recordType;
    option.startTime = static_cast<uint32_t>(file.startTime);
    option.endTime = static_cast<uint32_t>(file.stopTime);
    return option;
}

// Carries the same file fields as MakePlaybackStart, but in a 16-byte layout without an option
// type.
DOWNLOAD_REQUEST MakeDownloadRequest(const QD_PLAYBACK_FILE_INFO& file)
{
    DOWNLOAD_REQUEST request;
    std::memset(&request, 0, sizeof(request));
    request.fileNumber = static_cast<uint32_t>(file.fileNumber);
    request.fileChannel = file.channel;
    request.fileRecordType = file.recordType;
    request.startTime = static_cast<uint32_t>(file.startTime);
    request.endTime = static_cast<uint32_t>(file.stopTime);
    return request;
}

}  // namespace netaccess_zul
