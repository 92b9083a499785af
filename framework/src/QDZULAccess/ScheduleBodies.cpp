/*
 * Converts recording and snapshot schedules between property records and device message bodies.
 * Small tables of field places drive the copying in both directions, so a build function and its
 * read function share one layout. The two plain variants handle their week separately through
 * PutWeekSchedule and TakeWeekSchedule, because the wire pads every period; the two Nvr variants
 * copy the week as one block listed in their table. Reading goes through CReplyBody::ReadOne,
 * which is given the number of bytes needed and a lambda that fills the record.
 */
#include "ConfigBodies.h"

namespace netaccess_zul {

namespace {

// The week starts at byte 28 of the body in all four layouts; the Nvr tables repeat the number
// literally, so change them together.
constexpr int kScheduleBase = 28;
constexpr int kCameraScheduleRead = kScheduleBase + kWeekScheduleWireSize;

// Each entry gives the offset in the record, the offset in the body and the number of bytes. Here
// six setting bytes occupy body bytes 4 to 9.
constexpr FieldPlace kRecordPlaces[] = {{offsetof(QD_REGULAR_RECORD_PROPERTY, settings), 4, 6}};
constexpr FieldPlace kNvrRecordPlaces[] = {
    {offsetof(QD_NVR_REGULAR_RECORD_PROPERTY, settings), 4, 6},
    {offsetof(QD_NVR_REGULAR_RECORD_PROPERTY, week), 28, 496},
};
constexpr FieldPlace kSnapPlaces[] = {
    {offsetof(QD_REGULAR_SNAP_PROPERTY, setting1), 1, 1},
    {offsetof(QD_REGULAR_SNAP_PROPERTY, settings), 4, 7},
};
// The record's 260-byte week block goes to the start of the wire's 496;
// bytes 288-539 stay zero on writing and are not read.
constexpr FieldPlace kNvrSnapPlaces[] = {
    {offsetof(QD_NVR_REGULAR_SNAP_PROPERTY, setting1), 1, 1},
    {offsetof(QD_NVR_REGULAR_SNAP_PROPERTY, settings), 4, 7},
    {offsetof(QD_NVR_REGULAR_SNAP_PROPERTY, week), 28, 260},
};

// Clears the body before writing the channel byte and the table's fields, so bytes that no entry
// covers are zero. The body arrives as a plain pointer, so size must match the caller's real
// buffer; N is deduced from the table.
template <typename Record, size_t N>
void build(int channel, const Record& record, char* body, int size, const FieldPlace (&places)[N])
{
    std::memset(body, 0, static_cast<size_t>(size));
    body[0] = ChannelByte(channel);
    PutFields(body, &record, places);
}

}  // namespace

// Six record bytes per period become two groups of three, each followed by a byte this function
// leaves alone. With base 28, day 1 and period 2 start at 28 + 48 + 16 = 92: the first group fills
// 92 to 94, the second 96 to 98. Bytes 95 and 99 keep what the caller put there, so the body must
// be cleared beforehand.
void PutWeekSchedule(char* body, size_t base, const WeekSchedule& schedule)
{
    for (int day = 0; day < 7; ++day) {
        for (int period = 0; period < 6; ++period) {
            char* wire = body + base + 48 * day + 8 * period;
            std::memcpy(wire, schedule[day][period], 3);
            std::memcpy(wire + 4, schedule[day][period] + 3, 3);
        }
    }
}

// Exact inverse of PutWeekSchedule: it skips the fourth byte of each group, so whatever the device
// sends there is lost.
void TakeWeekSchedule(WeekSchedule& schedule, const char* body, size_t base)
{
    for (int day = 0; day < 7; ++day) {
        for (int period = 0; period < 6; ++period) {
            const char* wire = body + base + 48 * day + 8 * period;
            std::memcpy(schedule[day][period], wire, 3);
            std::memcpy(schedule[day][period] + 3, wire + 4, 3);
        }
    }
}

void BuildRecordSchedule(int channel, const QD_REGULAR_RECORD_PROPERTY& property, char body[kCameraScheduleSize])
{
    build(channel, property, body, kCameraScheduleSize, kRecordPlaces);
    // Has to follow build, whose clearing would otherwise wipe the week.
    PutWeekSchedule(body, kScheduleBase, property.schedule);
}

int ReadRecordSchedule(const CReplyBody& reply, QD_REGULAR_RECORD_PROPERTY& property)
{
    // The required length reaches to the end of the week, since the lambda reads both the table's
    // fields and the schedule behind them.
    return reply.ReadOne("GetRegularRecordProperty", kCameraScheduleRead, property,
                         [](const char* body, QD_REGULAR_RECORD_PROPERTY& p) {
                             TakeFields(&p, body, kRecordPlaces);
                             TakeWeekSchedule(p.schedule, body, kScheduleBase);
                         });
}

void BuildNvrRecordSchedule(int channel, const QD_NVR_REGULAR_RECORD_PROPERTY& property,
                            char body[kRecorderScheduleSize])
{
    // The week is already in the table as 496 bytes from body byte 28, so no separate schedule
    // step follows.
    build(channel, property, body, kRecorderScheduleSize, kNvrRecordPlaces);
}

int ReadNvrRecordSchedule(const CReplyBody& reply, QD_NVR_REGULAR_RECORD_PROPERTY& property)
{
    // The required length is taken from the same table that drives the copying, so a change to the
    // places carries over to it.
    return reply.ReadOne(
        "GetNvrRegularRecordProperty", FieldsEnd(kNvrRecordPlaces), property,
        [](const char* body, QD_NVR_REGULAR_RECORD_PROPERTY& p) { TakeFields(&p, body, kNvrRecordPlaces); });
}

void BuildSnapSchedule(int channel, const QD_REGULAR_SNAP_PROPERTY& property, char body[kCameraScheduleSize])
{
    build(channel, property, body, kCameraScheduleSize, kSnapPlaces);
    // As with the recording schedule, the week goes in after build has cleared the body.
    PutWeekSchedule(body, kScheduleBase, property.schedule);
}

int ReadSnapSchedule(const CReplyBody& reply, QD_REGULAR_SNAP_PROPERTY& property)
{
    return reply.ReadOne("GetRegularSnapProperty", kCameraScheduleRead, property,
                         [](const char* body, QD_REGULAR_SNAP_PROPERTY& p) {
                             TakeFields(&p, body, kSnapPlaces);
                             TakeWeekSchedule(p.schedule, body, kScheduleBase);
                         });
}

void BuildNvrSnapSchedule(int channel, const QD_NVR_REGULAR_SNAP_PROPERTY& property, char body[kRecorderScheduleSize])
{
    build(channel, property, body, kRecorderScheduleSize, kNvrSnapPlaces);
}

int ReadNvrSnapSchedule(const CReplyBody& reply, QD_NVR_REGULAR_SNAP_PROPERTY& property)
{
    return reply.ReadOne(
        "GetNvrRegularSnapProperty", FieldsEnd(kNvrSnapPlaces), property,
        [](const char* body, QD_NVR_REGULAR_SNAP_PROPERTY& p) { TakeFields(&p, body, kNvrSnapPlaces); });
}

}  // namespace netaccess_zul
