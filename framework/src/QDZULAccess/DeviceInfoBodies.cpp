/*
 * Converts device information, reboot settings and P2P records between in-memory structs and the
 * byte bodies exchanged with the device. Device information uses one place table in both
 * directions, so building and reading agree on every offset, while the P2P record is copied whole.
 * Builders clear the body before filling it; readers hand ReadOne a length and a small copy
 * function.
 */
#include "ConfigBodies.h"

#include "WireBytes.h"

#include <cstring>

namespace netaccess_zul {

namespace {

// Device information body: each field and where it travels.
constexpr FieldPlace kDeviceInfoPlaces[] = {
    {offsetof(QD_DEV_INFO, deviceType), 0, 1},     {offsetof(QD_DEV_INFO, modelCode), 1, 1},
    {offsetof(QD_DEV_INFO, text1), 4, 64},         {offsetof(QD_DEV_INFO, text2), 68, 100},
    {offsetof(QD_DEV_INFO, text3), 168, 100},      {offsetof(QD_DEV_INFO, text4), 268, 100},
    {offsetof(QD_DEV_INFO, modelText), 368, 64},   {offsetof(QD_DEV_INFO, chipName), 432, 8},
    {offsetof(QD_DEV_INFO, nameA), 440, 8},        {offsetof(QD_DEV_INFO, sensorName), 448, 8},
    {offsetof(QD_DEV_INFO, nameB), 456, 8},
};

// P2P body: the record is laid out byte after byte, the wire the same way
// up to byte 601.
constexpr int kP2PRecordBytes = static_cast<int>(sizeof(QD_P2P_PROPERTY));
// The P2P record is copied as raw bytes, so changing its fields changes the wire layout. This
// check catches a change of total size, but not a swap of two fields of equal size.
static_assert(kP2PRecordBytes == kP2PRead);

}  // namespace

void BuildDeviceInfo(const QD_DEV_INFO& info, char body[kDeviceInfoSize])
{
    // Bytes 2 and 3 have no entry in the table, so this is what makes them zero.
    std::memset(body, 0, kDeviceInfoSize);
    PutFields(body, &info, kDeviceInfoPlaces);
}

int ReadDeviceInfo(const CReplyBody& reply, QD_DEV_INFO& info)
{
    return reply.ReadOne("GetDeviceInfo", kDeviceInfoSize, info,
                         [](const char* body, QD_DEV_INFO& i) { TakeFields(&i, body, kDeviceInfoPlaces); });
}

int ReadTimeReboot(const CReplyBody& reply, QD_SYSREBOOT_PROPERTY& property)
{
    return reply.ReadOne("GetTimeReboot", kTimeRebootSize, property,
                         [](const char* body, QD_SYSREBOOT_PROPERTY& p) { std::memcpy(p.settings, body, 3); });
}

void BuildP2P(const QD_P2P_PROPERTY& property, char body[kP2PBodySize])
{
    // The record covers the first kP2PRecordBytes bytes; any that follow keep this zero.
    std::memset(body, 0, kP2PBodySize);
    std::memcpy(body, &property, kP2PRecordBytes);
}

int ReadP2P(const CReplyBody& reply, QD_P2P_PROPERTY& property)
{
    return reply.ReadOne("GetP2P", kP2PRead, property,
                         [](const char* body, QD_P2P_PROPERTY& p) { std::memcpy(&p, body, kP2PRecordBytes); });
}

int ReadP2PInfo(const CReplyBody& reply, QD_P2P_INFO& info)
{
    return reply.ReadOne("GetP2PInfo", kP2PInfoRead, info, [](const char* body, QD_P2P_INFO& i) {
        i.state0 = ReadAt<uint8_t>(body, 0);
        i.state20 = ReadAt<uint8_t>(body, 20);
    });
}

}  // namespace netaccess_zul
