/*
 * Converts between host values and device values and supplies a few helpers for time, output and
 * file names. The conversions are pure lookups that keep no state, and input they do not know gets
 * a fallback value instead of an error. The clock, the time zone and standard output are the only
 * outside state used.
 */
#include "ZulTools.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace netaccess_zul {

int GetTimeZone()
{
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return static_cast<int>(-local.tm_gmtoff);
}

int writelog(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // Printed through "%s", so percent signs in the finished text are not read as a format again.
    return std::printf("%s", line);
}

int DeviceRecordType(int recordMode)
{
    return recordMode == QD_RECORD_MODE_ALARM ? 1 : 2;
}

__enumQdRecordMode HostRecordMode(int recordType)
{
    return recordType == 1 ? QD_RECORD_MODE_ALARM : QD_RECORD_MODE_NORMAL;
}

// The step is the power of two of the speed: "8/1" gives 3 and "1/8" gives -3.
int SpeedStep(const char (&speed)[8])
{
    static const struct {
        const char* text;
        int step;
    } kSteps[] = {{"1/16", -4}, {"1/8", -3}, {"1/4", -2}, {"1/2", -1}, {"1/1", 0},
                  {"2/1", 1},   {"4/1", 2},  {"8/1", 3},  {"16/1", 4}};
    std::string text = qd::readText(speed);
    for (const auto& entry : kSteps) {
        if (text == entry.text)
            return entry.step;
    }
    return 0;
}

int PtzCommandCode(int kind, int command)
{
    // Keeps the index inside the 22 entries of both tables. Command 7 gives 20 for kind 1 and 26
    // for any other kind.
    if (command < 1 || command > 21)
        return 0;
    // Indexed by command 1..21.
    static const int kFirstTable[22] = {0, 0, 0, 0, 0, 0, 0, 20, 21, 22, 23, 24,
                                        25, 10, 11, 12, 13, 14, 16, 15, 17, 0};
    static const int kSecondTable[22] = {0, 0, 0, 0, 0, 0, 0, 26, 26, 27, 27, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return kind == 1 ? kFirstTable[command] : kSecondTable[command];
}

__enumQdDeviceType DeviceTypeOfClass(int deviceClass)
{
    switch (deviceClass) {
    case 500:
        return QD_DEVICE_TYPE_IPC;
    case 501:
    case 510:
        return QD_DEVICE_TYPE_FISHEYE;
    case 700:
        return QD_DEVICE_TYPE_NVR;
    case 800:
        return QD_DEVICE_TYPE_DVR;
    case 1000:
    case 1300:
        return QD_DEVICE_TYPE_XVR;
    default:
        return QD_DEVICE_TYPE_NONE;
    }
}

std::string SafeFileComponent(const std::string& text)
{
    std::string name;
    for (char c : text) {
        // Unsigned, because bytes from 0x80 up could be negative as char and would then be taken
        // for control characters.
        auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            name += '_';
        else
            name += c;
    }
    // Separators are already replaced here: "../a" became ".._a" and ends as "_a".
    size_t firstKept = name.find_first_not_of('.');
    if (firstKept == std::string::npos)
        return "record";
    return name.substr(firstKept);
}

}  // namespace netaccess_zul
