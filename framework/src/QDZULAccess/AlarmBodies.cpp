/*
 * Translates alarm scopes and alarm settings between host records and wire elements, in a camera
 * form and a recorder form. Tables of field places drive both writing and reading, so the two
 * directions share one layout; the camera's week schedule goes through separate helpers. The last
 * functions condense a scope or a camera setting into a few mask bytes and rebuild a setting from
 * such a summary.
 */
#include "ConfigBodies.h"

namespace netaccess_zul {

namespace {

constexpr int kCameraScheduleBase = 132;
constexpr int kCameraScopeRead = 8;
constexpr int kRecorderScopeRead = 9;
constexpr uint8_t kBit3 = 0x08;
constexpr uint8_t kBit4 = 0x10;

// Each entry gives the offset in the record, the offset on the wire and the length. A length can
// span several members: the entry at a1 copies six bytes, so the members behind a1 must keep their
// order and packing.
constexpr FieldPlace kCameraAlarmPlaces[] = {
    {offsetof(QD_ALARM_PROPERTY, alarm), 1, 3},       {offsetof(QD_ALARM_PROPERTY, a1), 8, 6},
    {offsetof(QD_ALARM_PROPERTY, a2), 32, 7},         {offsetof(QD_ALARM_PROPERTY, a3), 56, 2},
    {offsetof(QD_ALARM_PROPERTY, block), 60, 32},     {offsetof(QD_ALARM_PROPERTY, settings), 108, 2},
    {offsetof(QD_ALARM_PROPERTY, setting131), 131, 1},
};
// The record's 260-byte week block maps onto the start of the wire's 496
// bytes at 128; the rest of those is zero on writing and not read.
constexpr FieldPlace kRecorderAlarmPlaces[] = {
    {offsetof(QD_NVR_ALARM_PROPERTY, alarm), 1, 3},   {offsetof(QD_NVR_ALARM_PROPERTY, a1), 8, 6},
    {offsetof(QD_NVR_ALARM_PROPERTY, a2), 32, 7},     {offsetof(QD_NVR_ALARM_PROPERTY, a3), 56, 2},
    {offsetof(QD_NVR_ALARM_PROPERTY, block), 60, 32}, {offsetof(QD_NVR_ALARM_PROPERTY, settings), 108, 2},
    {offsetof(QD_NVR_ALARM_PROPERTY, week), 128, 260},
};
constexpr int kCameraAlarmRead = kCameraScheduleBase + kWeekScheduleWireSize;

// Byte 0, the channel, is not copied back to the record.
void readCameraAlarm(const char* element, QD_ALARM_PROPERTY& property)
{
    TakeFields(&property, element, kCameraAlarmPlaces);
    TakeWeekSchedule(property.schedule, element, kCameraScheduleBase);
}

void readRecorderAlarm(const char* element, QD_NVR_ALARM_PROPERTY& property)
{
    TakeFields(&property, element, kRecorderAlarmPlaces);
}

}  // namespace

int ReadCameraScope(const CReplyBody& reply, QD_ALARM_SCOPE& scope)
{
    // The trailing byte stays as it was.
    return reply.ReadOne("GetAlarmScope", kCameraScopeRead, scope,
                         [](const char* body, QD_ALARM_SCOPE& s) { std::memcpy(&s, body + 1, 7); });
}

// One byte longer than the camera's reply: after the leading byte it fills eight bytes of the
// record instead of seven.
int ReadRecorderScope(const CReplyBody& reply, QD_ALARM_SCOPE& scope)
{
    return reply.ReadOne("GetNvrAlarmScope", kRecorderScopeRead, scope,
                         [](const char* body, QD_ALARM_SCOPE& s) { std::memcpy(&s, body + 1, 8); });
}

void BuildCameraAlarm(int channel, const QD_ALARM_PROPERTY& property, char* element)
{
    // Clearing first makes the gaps between the listed fields, such as bytes 4 to 7, go out as
    // zero.
    std::memset(element, 0, kCameraAlarmSize);
    element[0] = ChannelByte(channel);
    PutFields(element, &property, kCameraAlarmPlaces);
    PutWeekSchedule(element, kCameraScheduleBase, property.schedule);
}

int ReadCameraAlarms(const CReplyBody& reply, QD_ALARM_PROPERTY* array, int max, int* count)
{
    return reply.ReadList("GetAlarmProperty", kCameraAlarmRead, array, max, count, readCameraAlarm);
}

void BuildRecorderAlarm(int channel, const QD_NVR_ALARM_PROPERTY& property, char* element)
{
    std::memset(element, 0, kRecorderAlarmSize);
    element[0] = ChannelByte(channel);
    PutFields(element, &property, kRecorderAlarmPlaces);
}

int ReadRecorderAlarms(const CReplyBody& reply, QD_NVR_ALARM_PROPERTY* array, int max, int* count)
{
    // The week block is the last field read, so an element must reach 128 + 260 = 388 bytes.
    return reply.ReadList("GetNvrAlarmProperty", FieldsEnd(kRecorderAlarmPlaces), array, max, count,
                          readRecorderAlarm);
}

// Turns three scope entries into two masks with one bit per entry. Entries whose first byte is 0
// are skipped. With {1, 0x18}, {0, 0x08} and {1, 0x08}, masks[0] becomes 1 + 4 = 5 and masks[1]
// becomes 1.
void AlarmScopeMasks(const QD_ALARM_SCOPE& scope, char masks[2])
{
    uint8_t bit3 = 0;
    uint8_t bit4 = 0;
    for (int k = 0; k < 3; ++k) {
        if (scope.entries[k][0] == 0)
            continue;
        uint8_t weight = static_cast<uint8_t>(1 << k);
        if (scope.entries[k][1] & kBit3)
            bit3 |= weight;
        if (scope.entries[k][1] & kBit4)
            bit4 |= weight;
    }
    masks[0] = static_cast<char>(bit3);
    masks[1] = static_cast<char>(bit4);
}

// The a bytes give plain flags, set if one of the three groups has the bit. The b bytes give the
// weight of one group, and a later group overwrites an earlier one: bit 3 in b1 and b3 leaves
// summary[3] at 4, not 5.
void AlarmSummary(const QD_ALARM_PROPERTY& property, unsigned char summary[6])
{
    std::memset(summary, 0, 6);
    summary[0] = property.s2;
    summary[1] = property.s1;
    const uint8_t a[3] = {property.a1, property.a2, property.a3};
    const uint8_t b[3] = {property.b1, property.b2, property.b3};
    for (int g = 0; g < 3; ++g) {
        unsigned char weight = static_cast<unsigned char>(1 << g);
        if (a[g] & kBit3)
            summary[2] = 1;
        if (b[g] & kBit3)
            summary[3] = weight;
        if (a[g] & kBit4)
            summary[4] = 1;
        if (b[g] & kBit4)
            summary[5] = weight;
    }
}

// Rebuilds a whole record, clearing what it held before. With summary[2] = 1 and summary[3] = 2,
// bit 3 is set in both b2 and a2; with summary[2] = 0 it is set in b2 alone.
void AlarmFromSummary(const unsigned char summary[6], QD_ALARM_PROPERTY& property)
{
    std::memset(&property, 0, sizeof(property));
    property.alarm = 1;
    property.s2 = summary[0];
    property.s1 = summary[1];
    uint8_t* a[3] = {&property.a1, &property.a2, &property.a3};
    uint8_t* b[3] = {&property.b1, &property.b2, &property.b3};
    auto mark = [&](unsigned char weight, bool withA, uint8_t bit) {
        // Weights other than 1, 2 and 4 name no single group and leave the record unmarked.
        int group = weight == 1 ? 0 : weight == 2 ? 1 : weight == 4 ? 2 : -1;
        if (group < 0)
            return;
        *b[group] |= bit;
        if (withA)
            *a[group] |= bit;
    };
    mark(summary[3], summary[2] != 0, kBit3);
    mark(summary[5], summary[4] != 0, kBit4);
}

}  // namespace netaccess_zul
