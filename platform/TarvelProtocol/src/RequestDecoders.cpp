/*
 * Turns parsed request documents and elements back into the plain records and values that a server
 * acts on. Some decoders take the whole document and find the request element themselves; the
 * others take an element the caller has already located. Flat records come back by value through a
 * layout table, while playback, view group, map and alarm search results can hold further memory
 * and are paired with a release function. Outcomes go to the optional error pointer, which
 * SetError fills with 0 or -1, so callers check it before using the value.
 */
#include <TarvelProtocol/RequestDecoders.h>

#include <TarvelProtocol/Document.h>

#include "RecordCodec.h"
#include "RecordSets.h"
#include "RecordTables.h"
#include "ViewGroupTree.h"

namespace tarvelprotocol {

namespace {

// A null error pointer means the caller does not want the outcome; decoding goes on the same way
// without it.
void SetError(int* error, bool valid)
{
    if (error != nullptr)
        *error = valid ? 0 : -1;
}

// T and layout are not tied together by the type system: the layout must describe exactly the
// fields of T, because Read receives only an address. The record is returned even when Read fails,
// so the error is what tells a caller whether its fields count.
template <typename T>
T DecodeRecord(const TiXmlElement* element, const RecordLayout& layout, int* error)
{
    T record;
    SetError(error, RecordCodec::Read(element, layout, &record));
    return record;
}

// A missing request element and a missing child both give -1. A child that is present but empty
// counts as found and gives 0.
std::string RequestText(TiXmlDocument* document, const char* name, int* error)
{
    const TiXmlElement* request = GetRequestElement(document);
    const TiXmlElement* child = request == nullptr ? nullptr : request->FirstChildElement(name);
    SetError(error, child != nullptr);
    return GetString(child);
}

} // namespace

std::string GetRealPlayStartReqChannelGuidDecode(TiXmlDocument* document, int* error)
{
    return RequestText(document, "ChannelGuid", error);
}

int GetRealPlayStartReqStreamTypeDecode(TiXmlDocument* document, int* error)
{
    const TiXmlElement* request = GetRequestElement(document);
    // GetInt reports the error itself here, so a missing request or StreamType reaches it as a
    // null element.
    return GetInt(request == nullptr ? nullptr : request->FirstChildElement("StreamType"), error);
}

std::string GetPlayBackReqPlayGuidDecode(TiXmlDocument* document, int* error)
{
    return RequestText(document, "PlayGuid", error);
}

__tagQdPtzParam GetPtzReqDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdPtzParam>(element, RecordTables::PtzParam(), error);
}

__tagQdRecordElementParam GetPictureParamDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdRecordElementParam>(element, RecordTables::RecordElementParam(), error);
}

// Takes the parent and looks up PlaybackCtrl inside it, the element name
// GetPlaybackControlReqEncode writes. The neighbouring record decoders expect the record's own
// element instead.
__tagQdPlayBackCtrl GetPlayBackCtrlParamDecode(const TiXmlElement* envelope, int* error)
{
    const TiXmlElement* element = envelope == nullptr ? nullptr : envelope->FirstChildElement("PlaybackCtrl");
    return DecodeRecord<__tagQdPlayBackCtrl>(element, RecordTables::PlayBackCtrl(), error);
}

__tagQdPlayBackParam GetPlayBackParamDecode(const TiXmlElement*, const TiXmlElement* playbackParam, int* error)
{
    __tagQdPlayBackParam playback;
    DecodeBudget budget;
    SetError(error, RecordSets::ReadPlayback(playbackParam, &playback, budget));
    return playback;
}

// Pairs with GetPlayBackParamDecode: the struct came back by value, so only what it points to is
// released.
void ReleasePlaybackParam(__tagQdPlayBackParam* playback)
{
    RecordSets::ReleasePlayback(playback);
}

__tagQdDeviceParam GetDeviceParamDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdDeviceParam>(element, RecordTables::DeviceParam(), error);
}

__tagQdChannelParam GetChannelParamDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdChannelParam>(element, RecordTables::ChannelParam(), error);
}

__tagQdStorageInfo GetStorageParamDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdStorageInfo>(element, RecordTables::StorageInfo(), error);
}

__tagQdChannelScheduleInfo GetScheduleParamDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdChannelScheduleInfo>(element, RecordTables::ChannelScheduleInfo(), error);
}

__tagQdArchiveinfo GetArchiveParamDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdArchiveinfo>(element, RecordTables::ArchiveInfo(), error);
}

__tagQdSearchRecordParam GetSearchRecordDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdSearchRecordParam>(element, RecordTables::SearchRecordParam(), error);
}

__tagQdViewGroup GetSetViewGroupData(TiXmlDocument* document, int* error)
{
    __tagQdViewGroup group;
    // Zeroed first so that the early return, and a group without a tree, hand back a group whose
    // data is empty.
    qd::zeroFill(group);
    const TiXmlElement* request = GetRequestElement(document);
    const TiXmlElement* element = request == nullptr ? nullptr : request->FirstChildElement("ViewGroup");
    if (element == nullptr) {
        SetError(error, false);
        return group;
    }
    // The info fields sit directly in the ViewGroup element, whereas the tree has its own
    // ViewGroupData child.
    bool valid = RecordCodec::Read(element, RecordTables::ViewGroupInfo(), &group.info);
    DecodeBudget budget;
    const TiXmlElement* holder = element->FirstChildElement("ViewGroupData");
    // The tree is optional. Read stands before the && so that it runs even when the info was bad;
    // either failure makes the whole group invalid.
    if (holder != nullptr)
        valid = ViewGroupTree::Read(holder, &group.data, budget) && valid;
    // A failed decode releases the tree here, even one that was read well beside bad info, so the
    // caller gets no tree to own after an error.
    if (!valid)
        ViewGroupTree::Release(&group.data);
    SetError(error, valid);
    return group;
}

void ReleaseSetViewGroupData(__tagQdViewGroup* group)
{
    if (group != nullptr)
        ViewGroupTree::Release(&group->data);
}

// Returns a heap object the caller gives back through EMapInfoDecodeRelease, or null with error
// -1.
__tagQdUserEMapInfo* GetSetEMapInfoReqDecode(TiXmlDocument* document, int* error)
{
    const TiXmlElement* request = GetRequestElement(document);
    const TiXmlElement* element = request == nullptr ? nullptr : request->FirstChildElement("UserEMapInfo");
    auto* maps = new __tagQdUserEMapInfo();
    DecodeBudget budget;
    if (!RecordSets::ReadEMapSet(element, maps, budget)) {
        delete maps;
        SetError(error, false);
        return nullptr;
    }
    SetError(error, true);
    return maps;
}

// The contents go first because they are reached through the object that is deleted next. The set
// from GetEMapInfoRespDecode is built the same way and can be released here too.
void EMapInfoDecodeRelease(__tagQdUserEMapInfo* maps)
{
    RecordSets::ReleaseEMapSet(maps);
    delete maps;
}

__tagQdSearchAlarmParam* GetSearchHistoryAlarmReqDecode(TiXmlDocument* document, int* error)
{
    const TiXmlElement* request = GetRequestElement(document);
    const TiXmlElement* element = request == nullptr ? nullptr : request->FirstChildElement("SearchAlarmParam");
    auto* search = new __tagQdSearchAlarmParam();
    DecodeBudget budget;
    if (!RecordSets::ReadAlarmSearch(element, search, budget)) {
        delete search;
        SetError(error, false);
        return nullptr;
    }
    SetError(error, true);
    return search;
}

// An overload with the same name takes the search result; the pointer type alone selects between
// them.
void ReleaseSearchAlarmParam(__tagQdSearchAlarmParam* search)
{
    RecordSets::ReleaseAlarmSearch(search);
    delete search;
}

} // namespace tarvelprotocol
