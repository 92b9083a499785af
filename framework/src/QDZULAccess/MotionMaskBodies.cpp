/*
 * Converts motion detection, video cover and picture upload data to and from wire bytes. The five
 * area records share two templates, build and read, and differ in their place tables, body sizes
 * and whether reply byte 0 is stored in the record. The picture functions write their fields at
 * fixed offsets instead. Bodies are cleared before they are filled, so gaps between the places go
 * out as zero.
 */
#include "ConfigBodies.h"

#include "WireBytes.h"

namespace netaccess_zul {

namespace {

// These places cover bytes 1 to 203 without a gap: 1 to 3, 4 to 11, then 12 to 203.
constexpr FieldPlace kMotionPlaces[] = {
    {offsetof(QD_MOTION_DETECT_INFO, settings), 1, 3},
    {offsetof(QD_MOTION_DETECT_INFO, block), 4, 8},
    {offsetof(QD_MOTION_DETECT_INFO, areas), 12, 192},
};
// The third byte of the record is not exchanged; body byte 3 stays zero.
constexpr FieldPlace kCoverPlaces[] = {
    {offsetof(QD_VIDEOCOVER_PROPERTY, settings), 1, 2},
    {offsetof(QD_VIDEOCOVER_PROPERTY, block), 4, 8},
    {offsetof(QD_VIDEOCOVER_PROPERTY, areas), 12, 192},
};
// The recorder and extended layouts: the record's channel byte is filled
// from reply byte 0 but never sent (byte 0 is the call's channel).
constexpr FieldPlace kMotionExPlaces[] = {
    {offsetof(QD_MOTIONDETECTION_EX_PROPERTY, setting1), 1, 1},
    {offsetof(QD_MOTIONDETECTION_EX_PROPERTY, setting3), 3, 1},
    {offsetof(QD_MOTIONDETECTION_EX_PROPERTY, setting4), 4, 1},
    {offsetof(QD_MOTIONDETECTION_EX_PROPERTY, grid), 8, 128},
};
// Bytes 2, 3 and 5 to 7 have no place here: they are sent as zero and ignored on reading.
constexpr FieldPlace kNvrCoverPlaces[] = {
    {offsetof(QD_NVR_VIDEOCOVER_PROPERTY, setting1), 1, 1},
    {offsetof(QD_NVR_VIDEOCOVER_PROPERTY, setting4), 4, 1},
    {offsetof(QD_NVR_VIDEOCOVER_PROPERTY, areas), 8, 128},
};
// The record's 260-byte second block maps onto the start of the wire's
// 496 bytes at 608; the rest of those is zero on writing and not read.
constexpr FieldPlace kNvrMotionPlaces[] = {
    {offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, settings), 1, 8},
    {offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, grid), 16, 128},
    {offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, block1), 544, 64},
    {offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, block2), 608, 260},
    {offsetof(QD_NVR_MOTIONDETECTION_PROPERTY, closing), 1104, 2},
};

// The array has decayed to a pointer here, so size must be the real length of the body. Each table
// starts at byte 1, which is why PutFields does not overwrite the channel byte set before it.
template <typename Record, size_t N>
void build(int channel, const Record& record, char* body, int size, const FieldPlace (&places)[N])
{
    std::memset(body, 0, static_cast<size_t>(size));
    body[0] = ChannelByte(channel);
    PutFields(body, &record, places);
}

// Reads the places, and the record's channel byte from reply byte 0 when
// it has one.
template <typename Record, size_t N>
int read(const CReplyBody& reply, const char* function, Record& record, const FieldPlace (&places)[N],
         bool channelByte)
{
    return reply.ReadOne(function, FieldsEnd(places), record, [&](const char* body, Record& r) {
        TakeFields(&r, body, places);
        // Writes the first byte of the record, so channelByte may be true only for a record type
        // that begins with its channel byte. Motion and cover records pass false, since their
        // first byte would otherwise be overwritten.
        if (channelByte)
            std::memcpy(&r, body, 1);
    });
}

}  // namespace

void BuildMotion(int channel, const QD_MOTION_DETECT_INFO& info, char body[kCameraAreaBodySize])
{
    build(channel, info, body, kCameraAreaBodySize, kMotionPlaces);
}

int ReadMotion(const CReplyBody& reply, QD_MOTION_DETECT_INFO& info)
{
    return read(reply, "GetMDInfo", info, kMotionPlaces, false);
}

void BuildCover(int channel, const QD_VIDEOCOVER_PROPERTY& cover, char body[kCameraAreaBodySize])
{
    build(channel, cover, body, kCameraAreaBodySize, kCoverPlaces);
}

int ReadCover(const CReplyBody& reply, QD_VIDEOCOVER_PROPERTY& cover)
{
    return read(reply, "GetVideoCover", cover, kCoverPlaces, false);
}

void BuildMotionEx(int channel, const QD_MOTIONDETECTION_EX_PROPERTY& info, char body[kAreaGridBodySize])
{
    build(channel, info, body, kAreaGridBodySize, kMotionExPlaces);
}

int ReadMotionEx(const CReplyBody& reply, QD_MOTIONDETECTION_EX_PROPERTY& info)
{
    return read(reply, "GetMDInfoEx2", info, kMotionExPlaces, true);
}

void BuildNvrCover(int channel, const QD_NVR_VIDEOCOVER_PROPERTY& cover, char body[kAreaGridBodySize])
{
    build(channel, cover, body, kAreaGridBodySize, kNvrCoverPlaces);
}

int ReadNvrCover(const CReplyBody& reply, QD_NVR_VIDEOCOVER_PROPERTY& cover)
{
    return read(reply, "GetNvrVideoCover", cover, kNvrCoverPlaces, true);
}

void BuildNvrMotion(int channel, const QD_NVR_MOTIONDETECTION_PROPERTY& info, char body[kRecorderMotionSize])
{
    build(channel, info, body, kRecorderMotionSize, kNvrMotionPlaces);
}

int ReadNvrMotion(const CReplyBody& reply, QD_NVR_MOTIONDETECTION_PROPERTY& info)
{
    return read(reply, "GetNvrMDInfo", info, kNvrMotionPlaces, true);
}

int ReadPictureSetting(const CReplyBody& reply, char& setting)
{
    // The setting is in byte 1, so two bytes are needed although one is used.
    return reply.ReadOne("GetVideoCoverEx", 2, setting, [](const char* body, char& s) { s = body[1]; });
}

void BuildPictureAnnouncement(int channel, char setting, uint32_t fileLength, const char* name, size_t nameLength,
                              char body[kPictureBodySize])
{
    std::memset(body, 0, kPictureBodySize);
    body[0] = ChannelByte(channel);
    body[1] = setting;
    body[4] = 1;
    body[5] = 2;
    WriteAt<uint32_t>(body, 12, fileLength);
    // Names longer than kPictureNameMax are cut. A shorter one is followed by the zeros from the
    // memset, while one that fills the field gets no terminator within it. At least the copied
    // number of bytes must be readable at name.
    std::memcpy(body + 16, name, nameLength < kPictureNameMax ? nameLength : kPictureNameMax);
}

// Fills a 32-byte header that has the kind, mark and code at the offsets of ARG_CMD, but carries
// the chunk size, file length and bytes sent at 8, 12 and 16, where ARG_CMD has session, element
// size and count. The data flag goes into byte 7, just past the 16-bit code at 4 and 5 and the
// zero byte 6.
void BuildPictureHeader(bool data, uint32_t chunk, uint32_t fileLength, uint32_t sent, char header[32])
{
    std::memset(header, 0, 32);
    WriteAt<uint16_t>(header, 0, 13);
    WriteAt<uint16_t>(header, 2, 0x0101);
    WriteAt<uint16_t>(header, 4, kCmdPicturePacket);
    header[7] = data ? 1 : 0;
    WriteAt<uint32_t>(header, 8, chunk);
    WriteAt<uint32_t>(header, 12, fileLength);
    WriteAt<uint32_t>(header, 16, sent);
    header[24] = 2;
}

}  // namespace netaccess_zul
