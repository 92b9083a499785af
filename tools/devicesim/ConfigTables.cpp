/*
 * Lists the commands in groups by subject and finds the row for a code and request size. Rows of
 * form Record or List are reads and carry their own code as read code. Ack rows have reply size 0
 * and name the read they change: 0x1005 writes what 0x1004 answers, while 0x2000 names 0 and
 * changes none. Some codes have two rows for two layouts, as 0x1008 has with 204 and 1124 bytes,
 * so a code alone does not settle the row. The tables are constant, so lookups share no changing
 * state.
 */
#include "ConfigTables.h"

#include <cstddef>

namespace devicesim {

namespace {

using F = ReplyForm;

// User accounts.
const ConfigCommand kAccounts[] = {
    {0x0002, 76, F::Ack, 0x0005, 0, false},
    {0x0003, 76, F::Ack, 0x0005, 0, false},
    {0x0004, 76, F::Ack, 0x0005, 0, false},
    {0x0005, 0, F::List, 0x0005, 76, false},
};

// Image, channel scope, encoding.
const ConfigCommand kImageEncoding[] = {
    {0x1004, 36, F::Record, 0x1004, 36, true},   {0x1005, 36, F::Ack, 0x1004, 0, true},
    {0x1100, 0, F::Record, 0x1100, 68, false},   {0x1102, 1027, F::Record, 0x1102, 1027, true},
    {0x1002, 32, F::List, 0x1002, 32, true},     {0x1003, 32, F::Ack, 0x1002, 0, true},
};

// Network and time.
const ConfigCommand kNetworkTime[] = {
    {0x1006, 118, F::Record, 0x1006, 118, true}, {0x1007, 118, F::Ack, 0x1006, 0, true},
    {0x1000, 0, F::Record, 0x1000, 212, false},  {0x1001, 212, F::Ack, 0x1000, 0, false},
};

// Motion detection and privacy masks (camera and recorder layouts share codes).
const ConfigCommand kMotionMasks[] = {
    {0x1008, 204, F::Record, 0x1008, 204, true},  {0x1008, 1124, F::Record, 0x1008, 1124, true},
    {0x1009, 204, F::Ack, 0x1008, 0, true},       {0x1009, 1124, F::Ack, 0x1008, 0, true},
    {0x100A, 552, F::Record, 0x100A, 552, true},  {0x100B, 552, F::Ack, 0x100A, 0, true},
    {0x1021, 204, F::Record, 0x1021, 204, true},  {0x1021, 552, F::Record, 0x1021, 552, true},
    {0x1020, 204, F::Ack, 0x1021, 0, true},       {0x1020, 552, F::Ack, 0x1021, 0, true},
    {0x1045, 172, F::Record, 0x1045, 172, true},  {0x1044, 172, F::Ack, 0x1045, 0, true},
};

// Reboot, reset, logs.
const ConfigCommand kRebootLogs[] = {
    {0x2000, 0, F::Ack, 0, 0, false},           {0x2001, 0, F::Ack, 0, 0, false},
    {0x2001, 24, F::Ack, 0, 0, false},          {0x0040, 24, F::Record, 0x0040, 16, false},
    {0x0041, 24, F::List, 0x0041, 116, false},  {0x0042, 24, F::Ack, 0, 0, false},
};

// E-mail, FTP, DDNS.
const ConfigCommand kMailFtpDdns[] = {
    {0x1010, 1372, F::Record, 0x1010, 1372, true}, {0x1011, 1372, F::Ack, 0x1010, 0, true},
    {0x1012, 488, F::Record, 0x1012, 488, true},   {0x1013, 488, F::Ack, 0x1012, 0, true},
    {0x1019, 208, F::List, 0x1019, 208, true},     {0x1018, 208, F::Ack, 0x1019, 0, true},
};

// Storage.
const ConfigCommand kStorage[] = {
    {0x1015, 24, F::List, 0x1015, 24, true},  {0x1014, 24, F::Ack, 0x1015, 0, true},
    {0x0055, 20, F::Ack, 0, 0, true},         {0x1201, 28, F::List, 0x1201, 28, true},
};

// On-screen display and audio.
const ConfigCommand kOsdAudio[] = {
    {0x1023, 228, F::Record, 0x1023, 228, true}, {0x1022, 228, F::Ack, 0x1023, 0, true},
    {0x1017, 24, F::Record, 0x1017, 24, true},   {0x1016, 24, F::Ack, 0x1017, 0, true},
};

// Device information, timed reboot, P2P (the device information default
// comes from the device's settings).
const ConfigCommand kDeviceInfo[] = {
    {0x2003, 0, F::Record, 0x2003, 464, false}, {0x2004, 464, F::Ack, 0x2003, 0, false},
    {0x1025, 0, F::Record, 0x1025, 3, false},   {0x1024, 3, F::Ack, 0x1025, 0, false},
    {0x1027, 0, F::Record, 0x1027, 620, false}, {0x1026, 620, F::Ack, 0x1027, 0, false},
    {0x1202, 0, F::Record, 0x1202, 21, false},
};

// Protocol properties.
const ConfigCommand kAgreement[] = {
    {0x1037, 148, F::List, 0x1037, 148, true},
    {0x1036, 148, F::Ack, 0x1037, 0, true},
};

// Alarm scope and properties.
const ConfigCommand kAlarm[] = {
    {0x1104, 24, F::Record, 0x1104, 24, true}, {0x1104, 25, F::Record, 0x1104, 25, true},
    {0x1039, 484, F::List, 0x1039, 484, true}, {0x1039, 640, F::List, 0x1039, 640, true},
    {0x1038, 484, F::Ack, 0x1039, 0, true},    {0x1038, 640, F::Ack, 0x1039, 0, true},
};

// Record and snapshot schedules.
const ConfigCommand kSchedules[] = {
    {0x1033, 380, F::Record, 0x1033, 380, true}, {0x1033, 540, F::Record, 0x1033, 540, true},
    {0x1032, 380, F::Ack, 0x1033, 0, true},      {0x1032, 540, F::Ack, 0x1033, 0, true},
    {0x1035, 380, F::Record, 0x1035, 380, true}, {0x1035, 540, F::Record, 0x1035, 540, true},
    {0x1034, 380, F::Ack, 0x1035, 0, true},      {0x1034, 540, F::Ack, 0x1035, 0, true},
};

// Regions of interest, lens correction, video output, common system.
const ConfigCommand kSystem[] = {
    {0x1043, 180, F::Record, 0x1043, 180, true}, {0x1042, 180, F::Ack, 0x1043, 0, true},
    {0x1041, 32, F::Record, 0x1041, 32, true},   {0x1040, 32, F::Ack, 0x1041, 0, true},
    {0x1047, 20, F::Record, 0x1047, 20, true},   {0x1046, 20, F::Ack, 0x1047, 0, true},
    {0x2010, 52, F::Record, 0x2010, 52, true},   {0x2011, 52, F::Ack, 0x2010, 0, true},
};

// Channel properties.
const ConfigCommand kChannelProperties[] = {
    {0x1049, 108, F::List, 0x1049, 108, true},
    {0x1048, 108, F::Ack, 0x1049, 0, true},
};

// A view of one group: a pointer to its rows and their count. The groups differ in length and so
// in array type, and this gives them one type to loop over. It does not own the rows.
struct Table {
    const ConfigCommand* rows;
    size_t size;
};

// Takes the array by reference so that N is deduced from it. A row added to a group is counted
// without further change, and a plain pointer, whose length is unknown, does not compile here.
template <size_t N>
Table table(const ConfigCommand (&rows)[N])
{
    return Table{rows, N};
}

}  // namespace

// Walks the groups in order and returns at once on a row that matches both code and size. For
// 0x1008 with 1124 bytes it passes the 204 row and returns the second; with 500 bytes neither fits
// and the 204 row comes back. The requestSize of the result can therefore differ from elementSize,
// and a caller that depends on the size has to compare them. The pointer leads into a constant
// table, so it stays valid and must not be freed.
const ConfigCommand* FindConfigCommand(uint16_t code, uint32_t elementSize)
{
    // A group is searched only if it is listed here, so a new one has to be added to this array as
    // well. The order of the groups would matter only for a code found in more than one, and at
    // present each code keeps to a single group.
    const Table tables[] = {table(kAccounts),  table(kImageEncoding), table(kNetworkTime), table(kMotionMasks),
                            table(kRebootLogs), table(kMailFtpDdns),  table(kStorage),     table(kOsdAudio),
                            table(kDeviceInfo), table(kAgreement),    table(kAlarm),       table(kSchedules),
                            table(kSystem),     table(kChannelProperties)};
    // The fallback: the first row seen with this code, whatever its size.
    const ConfigCommand* first = nullptr;
    for (const Table& t : tables) {
        for (size_t i = 0; i < t.size; ++i) {
            const ConfigCommand& row = t.rows[i];
            if (row.code != code)
                continue;
            // An exact size wins over a fallback noted earlier. The first such row ends the
            // search, so a second row with the same code and size would never be reached.
            if (row.requestSize == elementSize)
                return &row;
            // Without this check the last row would become the fallback: 0x1039 with an unlisted
            // size would get the 640 row instead of the 484 one.
            if (first == nullptr)
                first = &row;
        }
    }
    // Still null when no row carried the code.
    return first;
}

}  // namespace devicesim
