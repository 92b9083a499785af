// The field table of every record that travels as XML. PROTOCOL.md lists
// the same tables; element names are the records' member names.
#pragma once

#include "RecordSpec.h"

namespace tarvelprotocol {

class RecordTables {
public:
    static const RecordSpec& ServerInfo();
    // Without the password: user records never carry one on the wire.
    static const RecordSpec& UserInfo();
    static const RecordSpec& UserChannelRights();
    static const RecordSpec& ViewGroupInfo();
    static const RecordSpec& GroupRecord();
    static const RecordSpec& ViewRecord();
    static const RecordSpec& ViewItemRecord();
    static const RecordSpec& CarouselItem();
    static const RecordSpec& DeviceParam();
    static const RecordSpec& ChannelParam();
    static const RecordSpec& StorageInfo();
    static const RecordSpec& ChannelScheduleInfo();
    static const RecordSpec& ArchiveInfo();
    static const RecordSpec& SearchRecordParam();
    static const RecordSpec& RecordElementParam();
    static const RecordSpec& PlayBackParam();
    static const RecordSpec& PlayBackCtrl();
    static const RecordSpec& PtzParam();
    static const RecordSpec& EMapInfo();
    static const RecordSpec& EMapItemParam();
    static const RecordSpec& UserEMapInfo();
    static const RecordSpec& SearchAlarmParam();
    static const RecordSpec& SearchAlarmResult();
    static const RecordSpec& AlarmData();
    static const RecordSpec& RecordingStatus();
    static const RecordSpec& OnlineStatus();
    static const RecordSpec& MessageParam();
};

} // namespace tarvelprotocol
