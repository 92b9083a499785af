/*
 * Converts the network and time settings between their records and fixed wire bodies. Each build
 * function zeroes the body and then places the fields; each read function gives
 * CReplyBody::ReadOne a lambda that takes them back from the same offsets. The constants below
 * serve both directions, so a layout change made through them keeps build and read in step.
 */
#include "ConfigBodies.h"

#include "WireBytes.h"

#include <cstring>

namespace netaccess_zul {

namespace {

// Network body offsets of the text fields.
constexpr int kNetAddress = 4;
// The five texts lie back to back from offset 4: the second starts at 20, the fifth at 68, and
// they end at 83, right before the MAC at 84. Exactly 16 bytes are copied for each, with no
// terminator added.
constexpr int kNetTextWidth = 16;
constexpr int kNetMac = 84;
constexpr int kTimeValues = 2;
constexpr int kTimeBlock = 12;

}  // namespace

void BuildNetProperty(int channel, const QD_NET_PROPERTY& property, char body[kNetBodySize])
{
    // Byte 3 has no field, so this clearing is what makes it zero.
    std::memset(body, 0, kNetBodySize);
    body[0] = ChannelByte(channel);
    body[1] = static_cast<char>(property.byte1);
    body[2] = static_cast<char>(property.netFlags);
    std::memcpy(body + kNetAddress, property.address, kNetTextWidth);
    std::memcpy(body + kNetAddress + kNetTextWidth, property.address2, kNetTextWidth);
    std::memcpy(body + kNetAddress + 2 * kNetTextWidth, property.address3, kNetTextWidth);
    std::memcpy(body + kNetAddress + 3 * kNetTextWidth, property.address4, kNetTextWidth);
    std::memcpy(body + kNetAddress + 4 * kNetTextWidth, property.address5, kNetTextWidth);
    std::memcpy(body + kNetMac, property.mac, sizeof(property.mac));
}

int ReadNetProperty(const CReplyBody& reply, QD_NET_PROPERTY& property)
{
    // Byte 0, where the build puts the channel, is not taken into the record.
    return reply.ReadOne("GetNetParam", kNetRead, property, [](const char* body, QD_NET_PROPERTY& p) {
        p.byte1 = ReadAt<uint8_t>(body, 1);
        p.netFlags = ReadAt<uint8_t>(body, 2);
        std::memcpy(p.address, body + kNetAddress, kNetTextWidth);
        std::memcpy(p.address2, body + kNetAddress + kNetTextWidth, kNetTextWidth);
        std::memcpy(p.address3, body + kNetAddress + 2 * kNetTextWidth, kNetTextWidth);
        std::memcpy(p.address4, body + kNetAddress + 3 * kNetTextWidth, kNetTextWidth);
        std::memcpy(p.address5, body + kNetAddress + 4 * kNetTextWidth, kNetTextWidth);
        std::memcpy(p.mac, body + kNetMac, sizeof(p.mac));
    });
}

void BuildTimeInfo(const QD_TIME_INFO& time, char body[kTimeBodySize])
{
    std::memset(body, 0, kTimeBodySize);
    WriteAt<uint16_t>(body, 0, time.value0);
    // The values have bytes 2 to 11 to themselves; more than 10 bytes would be overwritten by the
    // block copied next.
    std::memcpy(body + kTimeValues, time.values, sizeof(time.values));
    std::memcpy(body + kTimeBlock, time.block, sizeof(time.block));
}

int ReadTimeInfo(const CReplyBody& reply, QD_TIME_INFO& time)
{
    return reply.ReadOne("GetTimeParam", kTimeBodySize, time, [](const char* body, QD_TIME_INFO& t) {
        t.value0 = ReadAt<uint16_t>(body, 0);
        std::memcpy(t.values, body + kTimeValues, sizeof(t.values));
        std::memcpy(t.block, body + kTimeBlock, sizeof(t.block));
    });
}

}  // namespace netaccess_zul
