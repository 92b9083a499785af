/*
 * Carries records that hold arrays to XML and back, and frees what reading allocated. A write
 * checks the lists it is about to send before the first element goes out, then writes the plain
 * fields through the record's table and the arrays as list elements beside them. A read zero-fills
 * the record and takes its plain fields first, then has ElementList::Read set each pointer and
 * count against the caller's DecodeBudget. After a successful read the caller owns the arrays and
 * gives them back through the matching Release method; a failed read leaves none to free.
 */
#include "RecordSets.h"

#include "ElementList.h"
#include "RecordCodec.h"
#include "RecordTables.h"

#include <tinyxml.h>

namespace tarvelprotocol {

// No element is opened around the lists, so they land in whatever element the caller has open. Two
// devices and one channel give DeviceCounter 2, two Devices elements, ChannelCounter 1 and one
// Channels element.
bool RecordSets::WriteDeviceLists(XmlWriter& writer, const __tagQdDeviceParam* devices, int deviceCount,
                                  const __tagQdChannelParam* channels, int channelCount)
{
    // Both lists are checked here so that a bad channel list is refused while the writer is still
    // untouched, not after the devices have gone out.
    if (!ElementList::Valid(devices, deviceCount) || !ElementList::Valid(channels, channelCount))
        return false;
    writer.Number("DeviceCounter", deviceCount);
    for (int i = 0; i < deviceCount; ++i) {
        writer.Open("Devices");
        RecordCodec::Write(writer, "Device", RecordTables::DeviceParam(), &devices[i]);
        writer.Close();
    }
    writer.Number("ChannelCounter", channelCount);
    for (int i = 0; i < channelCount; ++i) {
        writer.Open("Channels");
        writer.Open("Video");
        RecordCodec::Write(writer, "Channel", RecordTables::ChannelParam(), &channels[i]);
        writer.Close();
        // This repeats the deviceGuid field of the Channel element, but beside Video instead of
        // inside it.
        writer.Text("DeviceGuid", qd::readText(channels[i].deviceGuid));
        writer.Close();
    }
    return true;
}

bool RecordSets::WriteEMapSet(XmlWriter& writer, const __tagQdUserEMapInfo& maps, bool withLists)
{
    // Without lists the pointers and counts are not looked at, so they need not be valid then.
    if (withLists && (!ElementList::Valid(maps.maps, maps.mapCount) || !ElementList::Valid(maps.items, maps.itemCount)))
        return false;
    writer.Open("UserEMapInfo");
    RecordCodec::WriteFields(writer, RecordTables::UserEMapInfo(), &maps);
    if (withLists) {
        // Map records travel without their pictures; those have packets of
        // their own.
        ElementList::Write(writer, "Maps", "Map", RecordTables::EMapInfo(), maps.maps, maps.mapCount);
        ElementList::Write(writer, "Items", "Item", RecordTables::EMapItemParam(), maps.items, maps.itemCount);
    }
    writer.Close();
    return true;
}

bool RecordSets::ReadEMapSet(const TiXmlElement* element, __tagQdUserEMapInfo* maps, DecodeBudget& budget)
{
    // The zero-fill drops pointers the record held before, so release a used record before reading
    // into it again.
    bool valid = RecordCodec::Read(element, RecordTables::UserEMapInfo(), maps);
    if (!valid)
        return false;
    // The && stops at the first failure: if Maps fails, Items is not read and maps->items is still
    // null, which delete[] accepts.
    valid = ElementList::Read(element->FirstChildElement("Maps"), "Map", RecordTables::EMapInfo(), budget, &maps->maps,
                              &maps->mapCount)
        && ElementList::Read(element->FirstChildElement("Items"), "Item", RecordTables::EMapItemParam(), budget,
                             &maps->items, &maps->itemCount);
    if (!valid)
        ReleaseEMapSet(maps);
    return valid;
}

// Uses delete[], so it fits arrays made by a read, not arrays a caller lent to a write. The reset
// makes a second call harmless.
void RecordSets::ReleaseEMapSet(__tagQdUserEMapInfo* maps)
{
    if (maps == nullptr)
        return;
    delete[] maps->maps;
    maps->maps = nullptr;
    maps->mapCount = 0;
    delete[] maps->items;
    maps->items = nullptr;
    maps->itemCount = 0;
}

bool RecordSets::WriteAlarmSearch(XmlWriter& writer, const __tagQdSearchAlarmParam& search)
{
    if (!ElementList::Valid(search.channels, search.channelCount))
        return false;
    writer.Open("SearchAlarmParam");
    // channelCount has no table entry; the reader gets it from the Channels list.
    RecordCodec::WriteFields(writer, RecordTables::SearchAlarmParam(), &search);
    ElementList::Write(writer, "Channels", "Channel", RecordTables::ChannelParam(), search.channels,
                       search.channelCount);
    writer.Close();
    return true;
}

bool RecordSets::ReadAlarmSearch(const TiXmlElement* element, __tagQdSearchAlarmParam* search, DecodeBudget& budget)
{
    if (!RecordCodec::Read(element, RecordTables::SearchAlarmParam(), search))
        return false;
    bool valid = ElementList::Read(element->FirstChildElement("Channels"), "Channel", RecordTables::ChannelParam(),
                                   budget, &search->channels, &search->channelCount);
    if (!valid)
        ReleaseAlarmSearch(search);
    return valid;
}

void RecordSets::ReleaseAlarmSearch(__tagQdSearchAlarmParam* search)
{
    if (search == nullptr)
        return;
    delete[] search->channels;
    search->channels = nullptr;
    search->channelCount = 0;
}

bool RecordSets::WriteAlarmResult(XmlWriter& writer, const __tagQdSearchAlarmResult& result)
{
    if (!ElementList::Valid(result.alarms, result.count))
        return false;
    writer.Open("SearchAlarmResult");
    // totalCount travels here as a plain field and is not compared with count, so a total of 250
    // can go with 20 alarms.
    RecordCodec::WriteFields(writer, RecordTables::SearchAlarmResult(), &result);
    ElementList::Write(writer, "Alarms", "AlarmData", RecordTables::AlarmData(), result.alarms, result.count);
    writer.Close();
    return true;
}

bool RecordSets::ReadAlarmResult(const TiXmlElement* element, __tagQdSearchAlarmResult* result, DecodeBudget& budget)
{
    if (!RecordCodec::Read(element, RecordTables::SearchAlarmResult(), result))
        return false;
    bool valid = ElementList::Read(element->FirstChildElement("Alarms"), "AlarmData", RecordTables::AlarmData(),
                                   budget, &result->alarms, &result->count);
    if (!valid)
        ReleaseAlarmResult(result);
    return valid;
}

void RecordSets::ReleaseAlarmResult(__tagQdSearchAlarmResult* result)
{
    if (result == nullptr)
        return;
    delete[] result->alarms;
    result->alarms = nullptr;
    result->count = 0;
}

bool RecordSets::WritePlayback(XmlWriter& writer, const __tagQdPlayBackParam& playback)
{
    if (!ElementList::Valid(playback.elements, playback.elementCount))
        return false;
    writer.Open("PlaybackParam");
    RecordCodec::WriteFields(writer, RecordTables::PlayBackParam(), &playback);
    ElementList::Write(writer, "Elements", "Element", RecordTables::RecordElementParam(), playback.elements,
                       playback.elementCount);
    writer.Close();
    return true;
}

bool RecordSets::ReadPlayback(const TiXmlElement* element, __tagQdPlayBackParam* playback, DecodeBudget& budget)
{
    if (!RecordCodec::Read(element, RecordTables::PlayBackParam(), playback))
        return false;
    bool valid = ElementList::Read(element->FirstChildElement("Elements"), "Element",
                                   RecordTables::RecordElementParam(), budget, &playback->elements,
                                   &playback->elementCount);
    // Also frees a list that was partly accepted before the failure, if its pointer was already
    // set.
    if (!valid)
        ReleasePlayback(playback);
    return valid;
}

// Frees the element array only; the record itself stays the caller's.
void RecordSets::ReleasePlayback(__tagQdPlayBackParam* playback)
{
    if (playback == nullptr)
        return;
    delete[] playback->elements;
    playback->elements = nullptr;
    playback->elementCount = 0;
}

} // namespace tarvelprotocol
