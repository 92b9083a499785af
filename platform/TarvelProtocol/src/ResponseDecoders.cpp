/*
 * Reads what a server sends back: XML answers, notification elements and the binary list of a
 * record search. Document-level decoders find their element under the response through
 * ResponseChild, while the others take an element the caller has found. Flat records return by
 * value; maps, alarms and search records return as heap objects that are null on failure. Those
 * objects and the view group tree have to be handed back to a release function once the caller is
 * done.
 */
#include <TarvelProtocol/ResponseDecoders.h>

#include <TarvelProtocol/Document.h>
#include <TarvelProtocol/Envelope.h>

#include "RecordCodec.h"
#include "RecordSets.h"
#include "RecordTables.h"
#include "ViewGroupTree.h"

#include <cstring>

namespace tarvelprotocol {

namespace {

void SetError(int* error, bool valid)
{
    if (error != nullptr)
        *error = valid ? 0 : -1;
}

// The layout has to belong to T, since Read sees only an address. A failed read still returns the
// record, with error set to -1.
template <typename T>
T DecodeRecord(const TiXmlElement* element, const RecordLayout& layout, int* error)
{
    T record;
    SetError(error, RecordCodec::Read(element, layout, &record));
    return record;
}

// A missing response and a missing child both come out as null, so the readers called on the
// result have one failure case to deal with.
const TiXmlElement* ResponseChild(TiXmlDocument* document, const char* name)
{
    const TiXmlElement* response = GetResponseElement(document);
    return response == nullptr ? nullptr : response->FirstChildElement(name);
}

} // namespace

// Separates two outcomes. The return value and error say whether a result code could be read at
// all; result holds the code the server gave. An answer refusing the stream with code 5 therefore
// still returns 0, with result set to 5. When no code can be read, result keeps its old value.
int GetRealPlayStartRespDecode(TiXmlDocument* document, int* result, int* error)
{
    int status = 0;
    int code = GetResponseErrorcodeDecode(document, &status);
    SetError(error, status == 0);
    if (status != 0)
        return -1;
    if (result != nullptr)
        *result = code;
    return 0;
}

__tagQdServerInfo GetServerParamDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdServerInfo>(element, RecordTables::ServerInfo(), error);
}

// Takes the first User element only, even where GetUserInfoRespEncode wrote several.
__tagQdUserInfo GetUserInfoParamDecode(TiXmlDocument* document, int* error)
{
    return DecodeRecord<__tagQdUserInfo>(ResponseChild(document, "User"), RecordTables::UserInfo(), error);
}

__tagQdUserChannelRights GetChannelRightsInfoParamDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdUserChannelRights>(element, RecordTables::UserChannelRights(), error);
}

__tagQdViewGroupInfo GetViewGroupInfoParamDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdViewGroupInfo>(element, RecordTables::ViewGroupInfo(), error);
}

__tagQdViewGroupData GetViewGroupDataParamDecode(TiXmlDocument* document, int* error)
{
    __tagQdViewGroupData data;
    // The tree starts empty so that ReleaseViewGroupDataParam has defined pointers to work on.
    qd::zeroFill(data);
    DecodeBudget budget;
    SetError(error, ViewGroupTree::Read(ResponseChild(document, "ViewGroupData"), &data, budget));
    return data;
}

void ReleaseViewGroupDataParam(__tagQdViewGroupData* data)
{
    ViewGroupTree::Release(data);
}

__tagQdUserEMapInfo* GetEMapInfoRespDecode(TiXmlDocument* document, int* error)
{
    auto* maps = new __tagQdUserEMapInfo();
    DecodeBudget budget;
    if (!RecordSets::ReadEMapSet(ResponseChild(document, "UserEMapInfo"), maps, budget)) {
        delete maps;
        SetError(error, false);
        return nullptr;
    }
    SetError(error, true);
    return maps;
}

__tagQdSearchAlarmResult* GetSearchHistoryAlarmRespDecode(TiXmlDocument* document, int* error)
{
    auto* alarms = new __tagQdSearchAlarmResult();
    DecodeBudget budget;
    if (!RecordSets::ReadAlarmResult(ResponseChild(document, "SearchAlarmResult"), alarms, budget)) {
        delete alarms;
        SetError(error, false);
        return nullptr;
    }
    SetError(error, true);
    return alarms;
}

void ReleaseSearchAlarmParam(__tagQdSearchAlarmResult* alarms)
{
    RecordSets::ReleaseAlarmResult(alarms);
    delete alarms;
}

// Reads the raw structs GetSearchRecordRespEncode appends: one head, then head.count elements.
// Both sides must agree on struct layout, padding and pointer size, as the bytes are copied
// unchanged.
__tagQdRecordParam* GetSearchRecordResultDecode(const char* bytes, int length, int* error)
{
    // Failure is set up front so that the early returns below need no call of their own.
    SetError(error, false);
    if (bytes == nullptr || length < static_cast<int>(sizeof(__tagQdRecordParam)))
        return nullptr;
    __tagQdRecordParam head;
    // Copied out instead of cast, because the incoming bytes need not be aligned for the struct.
    std::memcpy(&head, bytes, sizeof(head));
    size_t available = static_cast<size_t>(length) - sizeof(head);
    // Dividing the space avoids an overflow that multiplying the count could cause. If 2.5
    // elements' worth of bytes remain, the division gives 2, so a count of 3 is refused. Extra
    // bytes after the last element are tolerated.
    if (head.count < 0 || static_cast<size_t>(head.count) > available / sizeof(__tagQdRecordElementParam))
        return nullptr;
    auto* records = new __tagQdRecordParam(head);
    // The copied head still holds the pointer value from the wire; without this reset a count of
    // zero would leave it for ReleaseRecordParam to delete.
    records->elements = nullptr;
    if (head.count > 0) {
        records->elements = new __tagQdRecordElementParam[static_cast<size_t>(head.count)];
        std::memcpy(records->elements, bytes + sizeof(head),
                    static_cast<size_t>(head.count) * sizeof(__tagQdRecordElementParam));
        // Pointers mean nothing across the wire.
        for (int i = 0; i < head.count; ++i)
            records->elements[i].PictureInfo.PictureData = nullptr;
    }
    SetError(error, true);
    return records;
}

void ReleaseRecordParam(__tagQdRecordParam* records)
{
    if (records == nullptr)
        return;
    // The array was made with new[], hence delete[], and it goes before the struct that points to
    // it.
    delete[] records->elements;
    delete records;
}

__tagQdAlarmData GetAlarmDataDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdAlarmData>(element, RecordTables::AlarmData(), error);
}

__tagQdRecordingStatus GetRecordStatusDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdRecordingStatus>(element, RecordTables::RecordingStatus(), error);
}

__tagQdOnlineStatus GetMessageParamDecode(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdOnlineStatus>(element, RecordTables::OnlineStatus(), error);
}

// Disabled and deleted channels share one record layout, so the caller has to tell the two events
// apart by the element it passes in.
__tagQdMessageParam GetMessageParamDecodeChannelDisable(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdMessageParam>(element, RecordTables::MessageParam(), error);
}

__tagQdMessageParam GetMessageParamDecodeChannelDelete(const TiXmlElement* element, int* error)
{
    return DecodeRecord<__tagQdMessageParam>(element, RecordTables::MessageParam(), error);
}

} // namespace tarvelprotocol
