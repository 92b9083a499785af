/*
 * Builds and reads the bodies of four system settings from tables that pair a record offset with a
 * body offset and a length. One table serves both directions of a setting, so a changed row alters
 * the request and the reply together. The public functions only choose the table, the body size
 * and the name given to ReadOne, while the two templates do the work.
 */
#include "ConfigBodies.h"

namespace netaccess_zul {

namespace {

// Regions are addressed as kRegion + i * kRegionSize in the record but 4 + 20 * i in the body, so
// the struct's own size may differ from 20.
constexpr size_t kRegion = offsetof(QD_ROI_PROPERTY, regions);
constexpr size_t kRegionSize = sizeof(QD_ROI_REGION);

// Region i at body byte 4 + 20 i: four values, then three bytes; byte 19 of
// each region stays zero.
constexpr FieldPlace kRoiPlaces[] = {
    {offsetof(QD_ROI_PROPERTY, settings), 1, 2},
    {kRegion + 0 * kRegionSize, 4, 16},
    {kRegion + 0 * kRegionSize + 16, 20, 3},
    {kRegion + 1 * kRegionSize, 24, 16},
    {kRegion + 1 * kRegionSize + 16, 40, 3},
    {kRegion + 2 * kRegionSize, 44, 16},
    {kRegion + 2 * kRegionSize + 16, 60, 3},
    {kRegion + 3 * kRegionSize, 64, 16},
    {kRegion + 3 * kRegionSize + 16, 80, 3},
    {kRegion + 4 * kRegionSize, 84, 16},
    {kRegion + 4 * kRegionSize + 16, 100, 3},
    {kRegion + 5 * kRegionSize, 104, 16},
    {kRegion + 5 * kRegionSize + 16, 120, 3},
    {kRegion + 6 * kRegionSize, 124, 16},
    {kRegion + 6 * kRegionSize + 16, 140, 3},
    {kRegion + 7 * kRegionSize, 144, 16},
    {kRegion + 7 * kRegionSize + 16, 160, 3},
};
// Bytes 2 and 3 have no row, so they go out as zero and are ignored on reading.
constexpr FieldPlace kLdcPlaces[] = {
    {offsetof(QD_LDC_PROPERTY, setting), 1, 1},
    {offsetof(QD_LDC_PROPERTY, values), 4, 12},
};
// The record's first two bytes travel as body bytes 1 and 2.
constexpr FieldPlace kVideoOutputPlaces[] = {{0, 1, 2}};
// The leading byte neither travels nor is filled.
constexpr FieldPlace kCommonSysPlaces[] = {
    {offsetof(QD_COMMON_SYS_PROPERTY, settings), 1, 3},
    {offsetof(QD_COMMON_SYS_PROPERTY, block), 4, 32},
    {offsetof(QD_COMMON_SYS_PROPERTY, closing), 36, 2},
};

// Every table starts at body byte 1 or later, so the fields never overwrite the channel. A new row
// must end within the body size passed in, as nothing here checks it.
template <typename Record, size_t N>
void build(int channel, const Record& record, char* body, int size, const FieldPlace (&places)[N])
{
    // Must come first: it clears the gaps between rows, which PutFields does not write.
    std::memset(body, 0, static_cast<size_t>(size));
    body[0] = ChannelByte(channel);
    PutFields(body, &record, places);
}

// Derives the required length from the table itself; for the regions the last row ends at 160 + 3
// = 163. Adding a row further out therefore also raises the length demanded of the reply.
template <typename Record, size_t N>
int read(const CReplyBody& reply, const char* function, Record& record, const FieldPlace (&places)[N])
{
    return reply.ReadOne(function, FieldsEnd(places), record,
                         [&](const char* body, Record& r) { TakeFields(&r, body, places); });
}

}  // namespace

void BuildRoi(int channel, const QD_ROI_PROPERTY& property, char body[kRoiBodySize])
{
    build(channel, property, body, kRoiBodySize, kRoiPlaces);
}

int ReadRoi(const CReplyBody& reply, QD_ROI_PROPERTY& property)
{
    return read(reply, "GetROIProperty", property, kRoiPlaces);
}

void BuildLdc(int channel, const QD_LDC_PROPERTY& property, char body[kLdcBodySize])
{
    build(channel, property, body, kLdcBodySize, kLdcPlaces);
}

int ReadLdc(const CReplyBody& reply, QD_LDC_PROPERTY& property)
{
    return read(reply, "GetLDCProperty", property, kLdcPlaces);
}

void BuildVideoOutput(int channel, const QD_VIDEO_OUTPUT_PROPERTY& property, char body[kVideoOutputBodySize])
{
    build(channel, property, body, kVideoOutputBodySize, kVideoOutputPlaces);
}

int ReadVideoOutput(const CReplyBody& reply, QD_VIDEO_OUTPUT_PROPERTY& property)
{
    return read(reply, "GetVideoOutputProperty", property, kVideoOutputPlaces);
}

void BuildCommonSys(int channel, const QD_COMMON_SYS_PROPERTY& property, char body[kCommonSysBodySize])
{
    build(channel, property, body, kCommonSysBodySize, kCommonSysPlaces);
}

int ReadCommonSys(const CReplyBody& reply, QD_COMMON_SYS_PROPERTY& property)
{
    return read(reply, "GetCommonSysProperty", property, kCommonSysPlaces);
}

}  // namespace netaccess_zul
