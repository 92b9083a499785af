/*
 * Packs PTZ records into wire elements and unpacks them again, with a build and a read function
 * for each layout except the control command, which is only built. A cruise line embeds its points
 * by calling the cruise point functions once per slot. The list reads at the end hand the element
 * readers to CReplyBody::ReadList. The single element functions check no lengths, so callers must
 * supply enough bytes.
 */
#include "PtzBodies.h"

#include "WireBytes.h"

#include <cstring>

namespace netaccess_zul {

namespace {

// 32 points of 28 bytes take 896 bytes; from offset 68 they end at 964, the length a read needs.
// The remaining 16 bytes of a 980-byte element stay zero.
constexpr int kCruisePointsPerLine = 32;
// The name starts at 3, so it has 65 bytes before the points would overwrite it.
constexpr int kCruiseLinePointsOffset = 68;

}  // namespace

void BuildPtzControl(const QD_PTZ_OPTION& option, char body[kPtzControlSize])
{
    std::memset(body, 0, kPtzControlSize);
    // The control command counts channels from 1: channel 0 is sent as 1, and 255 wraps to 0.
    body[0] = static_cast<char>(static_cast<uint8_t>(option.channel + 1));
    body[1] = static_cast<char>(option.command);
    body[4] = static_cast<char>(option.parameter);
}

void BuildPtzProperty(int channel, const QD_PTZ_PROPERTY& property, char body[kPtzPropertySize])
{
    std::memset(body, 0, kPtzPropertySize);
    // No 1 is added here, unlike in the control command; only the low byte is kept, so 256 becomes
    // 0.
    body[0] = static_cast<char>(channel & 0xFF);
    body[1] = static_cast<char>(property.settings[0]);
    body[2] = static_cast<char>(property.settings[1]);
    // Byte 3 is skipped and stays zero, so the third setting goes to byte 4. The read leaves the
    // same gap.
    body[4] = static_cast<char>(property.settings[2]);
    body[5] = static_cast<char>(property.settings[3]);
}

void ReadPtzProperty(const char* body, QD_PTZ_PROPERTY& property)
{
    property.channel = ReadAt<uint8_t>(body, 0);
    property.settings[0] = ReadAt<uint8_t>(body, 1);
    property.settings[1] = ReadAt<uint8_t>(body, 2);
    property.settings[2] = ReadAt<uint8_t>(body, 4);
    property.settings[3] = ReadAt<uint8_t>(body, 5);
}

// Three single bytes come before the name. The 67 bytes a read takes therefore leave 64 for the
// name, and the rest of the 83-byte element is zero.
void BuildPreset(const QD_PRESET_POINT_PROPERTY& preset, char* element)
{
    std::memset(element, 0, kPresetElementSize);
    element[0] = static_cast<char>(preset.channel);
    element[1] = static_cast<char>(preset.bytes[0]);
    element[2] = static_cast<char>(preset.bytes[1]);
    std::memcpy(element + 3, preset.name, sizeof(preset.name));
}

void ReadPreset(const char* element, QD_PRESET_POINT_PROPERTY& preset)
{
    preset.channel = ReadAt<uint8_t>(element, 0);
    preset.bytes[0] = ReadAt<uint8_t>(element, 1);
    preset.bytes[1] = ReadAt<uint8_t>(element, 2);
    std::memcpy(preset.name, element + 3, sizeof(preset.name));
}

void BuildCruisePoint(const QD_CRUISE_POINT_PROPERTY& point, char* element)
{
    std::memset(element, 0, kCruisePointElementSize);
    std::memcpy(element, point.leading, sizeof(point.leading));
    std::memcpy(element + 4, point.settings, sizeof(point.settings));
    // The value fills bytes 8 to 11, which is why a read needs 12 of the 28 bytes.
    WriteAt<uint32_t>(element, 8, point.value);
}

void ReadCruisePoint(const char* element, QD_CRUISE_POINT_PROPERTY& point)
{
    std::memcpy(point.leading, element, sizeof(point.leading));
    std::memcpy(point.settings, element + 4, sizeof(point.settings));
    point.value = ReadAt<uint32_t>(element, 8);
}

void BuildCruiseLine(const QD_CRUISE_LINE_PROPERTY& line, char* element)
{
    std::memset(element, 0, kCruiseLineElementSize);
    std::memcpy(element, line.leading, sizeof(line.leading));
    std::memcpy(element + 3, line.name, sizeof(line.name));
    // Point 1 goes to offset 96 and point 31 to 936. Each call clears its own 28-byte slot, so it
    // cannot disturb a neighbour.
    for (int j = 0; j < kCruisePointsPerLine; ++j)
        BuildCruisePoint(line.points[j], element + kCruiseLinePointsOffset + kCruisePointElementSize * j);
}

void ReadCruiseLine(const char* element, QD_CRUISE_LINE_PROPERTY& line)
{
    std::memcpy(line.leading, element, sizeof(line.leading));
    std::memcpy(line.name, element + 3, sizeof(line.name));
    // Takes the 32 slots whether they are in use or not, as there is no point count here.
    for (int j = 0; j < kCruisePointsPerLine; ++j)
        ReadCruisePoint(element + kCruiseLinePointsOffset + kCruisePointElementSize * j, line.points[j]);
}

void BuildSerial(const QD_PTZ_SERIAL_PROPERTY& serial, char* element)
{
    std::memset(element, 0, kSerialElementSize);
    // The settings must fit in 8 bytes, because the value written next starts at byte 8.
    std::memcpy(element, serial.settings, sizeof(serial.settings));
    WriteAt<uint32_t>(element, 8, serial.value);
}

void ReadSerial(const char* element, QD_PTZ_SERIAL_PROPERTY& serial)
{
    std::memcpy(serial.settings, element, sizeof(serial.settings));
    serial.value = ReadAt<uint32_t>(element, 8);
}

int ReadPresets(const CReplyBody& reply, QD_PRESET_POINT_PROPERTY* array, int max, int* count)
{
    // Passes the read length of 67 and not the element size of 83, since no field is read from the
    // tail.
    return reply.ReadList("GetPresetPointProperty", kPresetElementRead, array, max, count, ReadPreset);
}

int ReadCruisePoints(const CReplyBody& reply, QD_CRUISE_POINT_PROPERTY* array, int max, int* count)
{
    return reply.ReadList("GetCruisePointProperty", kCruisePointElementRead, array, max, count, ReadCruisePoint);
}

int ReadCruiseLines(const CReplyBody& reply, QD_CRUISE_LINE_PROPERTY* array, int max, int* count)
{
    return reply.ReadList("GetCruiseLineProperty", kCruiseLineElementRead, array, max, count, ReadCruiseLine);
}

int ReadSerials(const CReplyBody& reply, QD_PTZ_SERIAL_PROPERTY* array, int max, int* count)
{
    return reply.ReadList("GetSerialProperty", kSerialElementRead, array, max, count, ReadSerial);
}

}  // namespace netaccess_zul
