// Reboot, reset and logs, and the list commands of the command channel:
// recorder DDNS, storage, alarm properties, channel properties; also the
// recorder recording schedule write.
#include "CLoginAccess.h"
#include "ConfigBodies.h"

#include <Logsmith/Logsmith.h>

#include <vector>

namespace netaccess_zul {

// A result of 0 means the device answered the command with status 0, not that it has finished
// restarting. A result of -1 also covers a time-out, so it does not prove that the device ignored
// the command.
int CLoginAccess::Reboot()
{
    return WriteRecord("Reboot", kCmdReboot, nullptr, 0, kLineWriteTimeout);
}

int CLoginAccess::RestoreDefault()
{
    return WriteRecord("RestoreDefault", kCmdRestore, nullptr, 0, kLineWriteTimeout);
}

// Sends the same command code as RestoreDefault; the option body is the whole difference between
// the two requests.
int CLoginAccess::RestoreDefaultEx(int optionByte, unsigned long optionValue)
{
    char body[kRestoreOptionSize];
    BuildRestoreOption(optionByte, optionValue, body);
    return WriteRecord("RestoreDefaultEx", kCmdRestore, body, kRestoreOptionSize, kLineWriteTimeout);
}

// Both pointers are needed up front: the criteria are read to build the request, and the summary
// is written by the reader when the reply comes.
int CLoginAccess::GetLogInfo(QD_LOG_GREP_INFO* criteria, QD_LOG_INFO* summary)
{
    if (criteria == nullptr || summary == nullptr)
        return -1;
    char body[kLogCriteriaSize];
    BuildLogCriteria(*criteria, body);
    return ReadRecord("GetLogInfo", kCmdLogSummary, body, kLogCriteriaSize,
                      [&](const CReplyBody& reply) { return ReadLogSummary(reply, *summary); });
}

// Builds its request exactly as GetLogInfo does; the command code and the reader decide that
// entries come back instead of a summary. The array and its capacity max are left to
// ReadLogEntries.
int CLoginAccess::GetLogFile(QD_LOG_GREP_INFO* criteria, QD_LOG_EVENT_INFO* array, int max, int* count)
{
    if (criteria == nullptr || count == nullptr)
        return -1;
    char body[kLogCriteriaSize];
    BuildLogCriteria(*criteria, body);
    return ReadRecord("GetLogFile", kCmdLogEntries, body, kLogCriteriaSize,
                      [&](const CReplyBody& reply) { return ReadLogEntries(reply, array, max, count); });
}

// The criteria pass through the same builder as in the two log reads, so a change to
// BuildLogCriteria also changes what gets deleted.
int CLoginAccess::DeleteLogFile(QD_LOG_GREP_INFO* criteria)
{
    if (criteria == nullptr)
        return -1;
    char body[kLogCriteriaSize];
    BuildLogCriteria(*criteria, body);
    return WriteRecord("DeleteLogFile", kCmdLogDelete, body, kLogCriteriaSize);
}

int CLoginAccess::GetDvrDDNS(int channel, int selector, QD_DDNS_PROPERTY* array, int max, int* count)
{
    if (count == nullptr)
        return -1;
    char body[kDdnsElementSize] = {};
    body[0] = ChannelByte(channel);
    // The selector sits in byte 2 here, not in byte 1 as in the alarm reads; byte 1 stays zero.
    // Its low eight bits are sent, so 258 goes out as 2.
    body[2] = static_cast<char>(selector & 0xFF);
    return ReadRecord("GetDvrDDNS", kCmdDdnsGet, body, kDdnsElementSize,
                      [&](const CReplyBody& reply) { return ReadDdnsList(reply, array, max, count); });
}

// WriteList checks count and records, so there is no test here: a negative count, or null records
// with a positive count, gives -1 with nothing sent, while a count of 0 still sends an empty list.
// The lambda carries channel along because WriteList hands its builder just a record and the
// element to fill, so all the records go to the one channel.
int CLoginAccess::SetDvrDDNS(int channel, QD_DDNS_PROPERTY* records, int count)
{
    return WriteList(
        "SetDvrDDNS", kCmdDdnsSet, records, count, kDdnsElementSize,
        [channel](const QD_DDNS_PROPERTY& record, char* element) { BuildDdns(channel, record, element); },
        kLineWriteTimeout);
}

int CLoginAccess::GetStorageProperty(int channel, int first, unsigned char second, QD_STORAGE_PROPERTY* array,
                                     int max, int* count)
{
    if (count == nullptr)
        return -1;
    char body[kStorageElementSize] = {};
    body[0] = ChannelByte(channel);
    body[1] = static_cast<char>(first & 0xFF);
    // The two selectors are not adjacent: first is byte 1 and second is byte 5, and the bytes
    // between them stay zero from the initializer.
    body[5] = static_cast<char>(second);
    return ReadRecord(
        "GetStorageProperty", kCmdStorageGet, body, kStorageElementSize,
        [&](const CReplyBody& reply) { return ReadStorages(reply, array, max, count); }, kLineReadTimeout);
}

// One request carries the whole list, so there is a single status for all the records; a -1 does
// not tell which record was refused.
int CLoginAccess::SetStorageProperty(int channel, QD_STORAGE_PROPERTY* records, int count)
{
    return WriteList(
        "SetStorageProperty", kCmdStorageSet, records, count, kStorageElementSize,
        [channel](const QD_STORAGE_PROPERTY& record, char* element) { BuildStorage(channel, record, element); },
        kLineWriteTimeout);
}

int CLoginAccess::StorageOption(int channel, QD_STORAGE_OPTION* option)
{
    if (option == nullptr)
        return -1;
    char body[kStorageOptionSize];
    BuildStorageOption(channel, *option, body);
    return WriteRecord("StorageOption", kCmdStorageOption, body, kStorageOptionSize);
}

int CLoginAccess::GetStorageInfo(int channel, int first, unsigned char second, QD_STORAGE_INFO_* array, int max,
                                 int* count)
{
    if (count == nullptr)
        return -1;
    char body[kStorageInfoSize] = {};
    body[0] = ChannelByte(channel);
    body[1] = static_cast<char>(first & 0xFF);
    // The second selector is at byte 12 in this layout, against byte 5 in GetStorageProperty, so
    // the two request bodies cannot be shared.
    body[12] = static_cast<char>(second);
    return ReadRecord("GetStorageInfo", kCmdStorageInfo, body, kStorageInfoSize,
                      [&](const CReplyBody& reply) { return ReadStorageInfos(reply, array, max, count); });
}

// GetNvrAlarmProperty sends the same command code. The element size and the reader are what
// differ, so this call suits a device that answers with camera-layout elements.
int CLoginAccess::GetAlarmProperty(int channel, int selector, QD_ALARM_PROPERTY* array, int max, int* count)
{
    if (count == nullptr)
        return -1;
    std::vector<char> body(kCameraAlarmSize, 0);
    body[0] = ChannelByte(channel);
    body[1] = static_cast<char>(selector & 0xFF);
    return ReadRecord("GetAlarmProperty", kCmdAlarmGet, body.data(), kCameraAlarmSize,
                      [&](const CReplyBody& reply) { return ReadCameraAlarms(reply, array, max, count); });
}

// Shares its command code with SetNvrAlarmProperty; the element size and the builder must stay a
// matching pair, since WriteList spaces the elements by that size.
int CLoginAccess::SetAlarmProperty(int channel, QD_ALARM_PROPERTY* records, int count)
{
    return WriteList("SetAlarmProperty", kCmdAlarmSet, records, count, kCameraAlarmSize,
                     [channel](const QD_ALARM_PROPERTY& record, char* element) {
                         BuildCameraAlarm(channel, record, element);
                     });
}

// The recorder counterpart of GetAlarmProperty: the channel and selector bytes are in the same
// places, but the zero-filled request is kRecorderAlarmSize long and the reply is taken apart by
// ReadRecorderAlarms.
int CLoginAccess::GetNvrAlarmProperty(int channel, int selector, QD_NVR_ALARM_PROPERTY* array, int max, int* count)
{
    if (count == nullptr)
        return -1;
    std::vector<char> body(kRecorderAlarmSize, 0);
    body[0] = ChannelByte(channel);
    body[1] = static_cast<char>(selector & 0xFF);
    return ReadRecord("GetNvrAlarmProperty", kCmdAlarmGet, body.data(), kRecorderAlarmSize,
                      [&](const CReplyBody& reply) { return ReadRecorderAlarms(reply, array, max, count); });
}

int CLoginAccess::SetNvrAlarmProperty(int channel, QD_NVR_ALARM_PROPERTY* records, int count)
{
    return WriteList("SetNvrAlarmProperty", kCmdAlarmSet, records, count, kRecorderAlarmSize,
                     [channel](const QD_NVR_ALARM_PROPERTY& record, char* element) {
                         BuildRecorderAlarm(channel, record, element);
                     });
}

int CLoginAccess::SetNvrRegularRecordProperty(int channel, QD_NVR_REGULAR_RECORD_PROPERTY* property)
{
    if (property == nullptr)
        return -1;
    std::vector<char> body(kRecorderScheduleSize);
    BuildNvrRecordSchedule(channel, *property, body.data());
    // This call line also names the body length.
    Jw_Write_Log(600, "SetNvrRegularRecordProperty", "*********%s call**********%d\n", "SetNvrRegularRecordProperty",
                 kRecorderScheduleSize);
    // Sent with SendRequest directly, because WriteRecord would log the plain call line in
    // addition to the one above.
    return SendRequest("SetNvrRegularRecordProperty", kCmdRecordScheduleSet, body.data(), kRecorderScheduleSize, 1);
}

int CLoginAccess::GetChannelProperty(int channel, QD_CHANNEL_PROPERTY_* array, int max, int* count)
{
    if (count == nullptr)
        return -1;
    char body[kChannelPropertySize] = {};
    body[0] = ChannelByte(channel);
    return ReadRecord("GetChannelProperty", kCmdChannelPropertyGet, body, kChannelPropertySize,
                      [&](const CReplyBody& reply) { return ReadChannelProperties(reply, array, max, count); });
}

// There is no channel argument, so one request can hold records for several channels.
// BuildChannelProperty is passed as it is and therefore has to keep the (record, element)
// parameters that WriteList calls it with.
int CLoginAccess::SetChannelProperty(QD_CHANNEL_PROPERTY_* records, int count)
{
    // Each element's channel byte is its record's.
    return WriteList("SetChannelProperty", kCmdChannelPropertySet, records, count, kChannelPropertySize,
                     BuildChannelProperty);
}

}  // namespace netaccess_zul
