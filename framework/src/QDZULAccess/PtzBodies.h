// Wire bodies of the PTZ commands: control, settings, preset points, cruise
// points, cruise lines and the serial port. Every body and element is
// zero-filled before its fields go in.
#pragma once

#include "CReplyBody.h"

#include <qdnet/QdNetTypes.h>

namespace netaccess_zul {

constexpr int kCmdPtzControl = 0x0020;
constexpr int kCmdPresetSet = 0x0023;
constexpr int kCmdPresetGet = 0x0024;
constexpr int kCmdCruiseLineSet = 0x0025;
constexpr int kCmdCruiseLineGet = 0x0026;
constexpr int kCmdCruisePointSet = 0x0027;
constexpr int kCmdCruisePointGet = 0x0028;
constexpr int kCmdSerialGet = 0x0029;
constexpr int kCmdSerialSet = 0x002A;
constexpr int kCmdPtzPropertySet = 0x1030;
constexpr int kCmdPtzPropertyGet = 0x1031;

constexpr int kPtzControlSize = 20;
constexpr int kPtzPropertySize = 24;
constexpr int kPresetElementSize = 83;
constexpr int kCruisePointElementSize = 28;
constexpr int kCruiseLineElementSize = 980;
constexpr int kSerialElementSize = 28;

// Bytes a read takes from the settings body and from each list element.
constexpr int kPtzPropertyRead = 6;
constexpr int kPresetElementRead = 67;
constexpr int kCruisePointElementRead = 12;
constexpr int kCruiseLineElementRead = 964;
constexpr int kSerialElementRead = 12;

void BuildPtzControl(const QD_PTZ_OPTION& option, char body[kPtzControlSize]);

void BuildPtzProperty(int channel, const QD_PTZ_PROPERTY& property, char body[kPtzPropertySize]);
void ReadPtzProperty(const char* body, QD_PTZ_PROPERTY& property);

void BuildPreset(const QD_PRESET_POINT_PROPERTY& preset, char* element);
void ReadPreset(const char* element, QD_PRESET_POINT_PROPERTY& preset);

void BuildCruisePoint(const QD_CRUISE_POINT_PROPERTY& point, char* element);
void ReadCruisePoint(const char* element, QD_CRUISE_POINT_PROPERTY& point);

void BuildCruiseLine(const QD_CRUISE_LINE_PROPERTY& line, char* element);
void ReadCruiseLine(const char* element, QD_CRUISE_LINE_PROPERTY& line);

void BuildSerial(const QD_PTZ_SERIAL_PROPERTY& serial, char* element);
void ReadSerial(const char* element, QD_PTZ_SERIAL_PROPERTY& serial);

// The list reads of the replies, by the rule of CReplyBody.
int ReadPresets(const CReplyBody& reply, QD_PRESET_POINT_PROPERTY* array, int max, int* count);
int ReadCruisePoints(const CReplyBody& reply, QD_CRUISE_POINT_PROPERTY* array, int max, int* count);
int ReadCruiseLines(const CReplyBody& reply, QD_CRUISE_LINE_PROPERTY* array, int max, int* count);
int ReadSerials(const CReplyBody& reply, QD_PTZ_SERIAL_PROPERTY* array, int max, int* count);

}  // namespace netaccess_zul
