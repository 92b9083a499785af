// Small free functions of the plug-in: the time zone, the standard-output
// line writer, and the tables that turn host values into device values.
#pragma once

#include <qd/QdEnums.h>
#include <qd/QdRecords.h>

#include <string>

namespace netaccess_zul {

// Seconds west of UTC of the local time zone (-28800 for UTC+8). Taken
// from the local time's offset: the time-of-day call's zone is always 0 here.
int GetTimeZone();

// Formats into 1024 bytes and prints the text to standard output.
int writelog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Record type asked of the device for a host record mode, and the host
// record mode of a found file's record type.
int DeviceRecordType(int recordMode);
__enumQdRecordMode HostRecordMode(int recordType);

// Speed step -4..4 of a playback speed text ("1/16" .. "16/1"); 0 for any
// other text. The field is read within its 8 bytes.
int SpeedStep(const char (&speed)[8]);

// Device PTZ command code of a host PTZ request; 0 for a command without one.
int PtzCommandCode(int kind, int command);

// Device type of the class a device reports in a search reply.
__enumQdDeviceType DeviceTypeOfClass(int deviceClass);

// One file-name component made from device-supplied text: no path
// separators, no control characters, no leading dots; "record" when
// nothing is left.
std::string SafeFileComponent(const std::string& text);

}  // namespace netaccess_zul
