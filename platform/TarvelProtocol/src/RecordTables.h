// The field table of every record that travels as XML. PROTOCOL.md lists
// the same tables; element names are the records' member names.
#pragma once

#include "RecordLayout.h"

namespace tarvelprotocol {

class RecordTables {
public:
    static const RecordLayout& ServerInfo();
    // Without the password: user records never carry one on the wire.
    static const RecordLayout& UserInfo();
    static const RecordLayout& UserChannelRights();
    static const RecordLayout& ViewGroupInfo();
    static const RecordLayout& GroupRecord();
    static const RecordLayout& ViewRecord();
    static const RecordLayout& ViewItemRecord();
    static const RecordLayout& CarouselItem();
    static const RecordLayout& DeviceParam();
    static const RecordLayout& ChannelParam();
    static const RecordLayout& StorageInfo();
    static const RecordLayout& ChannelScheduleInfo();
    static const RecordLayout& ArchiveInfo();
    static const RecordLayout& SearchRecordParam();
    static const RecordLayout& RecordElementParam();
    static const RecordLayout& PlayBackParam();
    static const RecordLayout& PlayBackCtrl();
    static const RecordLayout& PtzParam();
    static const RecordLayout& EMapInfo();
    static const RecordLayout& EMapItemParam();
    static const RecordLayout& UserEMapInfo();
    static const RecordLayout& SearchAlarmParam();
    static const RecordLayout& SearchAlarmResult();
    static const RecordLayout& AlarmData();
    static const RecordLayout& RecordingStatus();
    static const RecordLayout& OnlineStatus();
    static const RecordLayout& MessageParam();
};

} // namespace tarvelprotocol
