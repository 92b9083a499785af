// Records that carry arrays of other records: the map set, the alarm search
// and its result, the playback request (PROTOCOL.md, "Records with lists").
// Each is one element holding its own fields and one list element per array.
#pragma once

#include "DecodeBudget.h"
#include "XmlWriter.h"

#include <qd/QdRecords.h>

class TiXmlElement;

namespace tarvelprotocol {

class RecordSets {
public:
    // The device and channel lists of the device writes and device-list
    // answers: <DeviceCounter>, <Devices><Device/></Devices> per device,
    // <ChannelCounter>, <Channels><Video><Channel/></Video><DeviceGuid/>
    // </Channels> per channel.
    static bool WriteDeviceLists(XmlWriter& writer, const __tagQdDeviceParam* devices, int deviceCount,
                                 const __tagQdChannelParam* channels, int channelCount);

    // <UserEMapInfo> with <Maps> and <Items> when withLists.
    static bool WriteEMapSet(XmlWriter& writer, const __tagQdUserEMapInfo& maps, bool withLists);
    static bool ReadEMapSet(const TiXmlElement* element, __tagQdUserEMapInfo* maps, DecodeBudget& budget);
    static void ReleaseEMapSet(__tagQdUserEMapInfo* maps);

    // <SearchAlarmParam> with <Channels>.
    static bool WriteAlarmSearch(XmlWriter& writer, const __tagQdSearchAlarmParam& search);
    static bool ReadAlarmSearch(const TiXmlElement* element, __tagQdSearchAlarmParam* search, DecodeBudget& budget);
    static void ReleaseAlarmSearch(__tagQdSearchAlarmParam* search);

    // <SearchAlarmResult> with <Alarms>; the count is the number of alarms.
    static bool WriteAlarmResult(XmlWriter& writer, const __tagQdSearchAlarmResult& result);
    static bool ReadAlarmResult(const TiXmlElement* element, __tagQdSearchAlarmResult* result, DecodeBudget& budget);
    static void ReleaseAlarmResult(__tagQdSearchAlarmResult* result);

    // <PlaybackParam> with <Elements>; the element count is the number of
    // elements.
    static bool WritePlayback(XmlWriter& writer, const __tagQdPlayBackParam& playback);
    static bool ReadPlayback(const TiXmlElement* element, __tagQdPlayBackParam* playback, DecodeBudget& budget);
    static void ReleasePlayback(__tagQdPlayBackParam* playback);
};

} // namespace tarvelprotocol
