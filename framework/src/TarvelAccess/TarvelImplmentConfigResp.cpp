// Answers to the configuration requests: decoded into result records and
// handed to the caller's result callback.
#include "TarvelImplment.h"

#include <TarvelProtocol/TarvelProtocol.h>

#include <Logsmith/Logsmith.h>

#include <cstdlib>
#include <cstring>

namespace netaccess_tarvel {

namespace {

// A null element passes straight through, so lookups can be nested without checks: when "servers"
// is missing, the inner lookup of "server" gives null as well, and a loop started from that result
// runs zero times.
const TiXmlElement* Child(const TiXmlElement* element, const char* name)
{
    return element == nullptr ? nullptr : element->FirstChildElement(name);
}

// Counts direct children of that name only; deeper elements are not seen. A null parent gives
// zero.
int CountChildren(const TiXmlElement* parent, const char* name)
{
    int count = 0;
    for (const TiXmlElement* e = Child(parent, name); e != nullptr; e = e->NextSiblingElement(name))
        ++count;
    return count;
}

// An announced counter is believed only as far as the answer could hold
// that many elements; beyond that, the elements actually present count.
int BoundedCount(int announced, int present, TiXmlDocument* document)
{
    // A zero or negative counter yields no records even when elements are present, because the
    // callers size and bound their loops by this result.
    if (announced < 1)
        return 0;
    int xmlLength = tarvelprotocol::GetXmlLength(document);
    // With an XML length of 800 and 3 elements present, an announced 100 is accepted (800 / 8 =
    // 100), while 101 falls back to 3. An accepted counter may exceed the elements present; the
    // surplus records then stay zeroed but are still counted towards the callback.
    if (announced <= present || announced <= xmlLength / 8)
        return announced;
    return present;
}

// Allocates with calloc, so a record that no element fills reaches the callback as zero bytes; the
// memory goes back through std::free. Null means either a count below one or a failed allocation,
// and callers must then set their own count to zero so that count and pointer agree.
template <typename T>
T* ZeroedArray(int count)
{
    if (count < 1)
        return nullptr;
    return static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
}

} // namespace

// Common opening of the query handlers. It reads the service's code and the sequence number, then
// fetches the request waiting under that number. True means the answer could be read and the
// request is of kind or sibling; a handler that accepts just one kind passes it twice. On false
// the caller must not go on to FinishQueryAnswer.
bool TarvelImplment::BeginQueryAnswer(TiXmlDocument* answer, const char* handler, int kind, int sibling, int* code,
                                      unsigned int* seq, __TagMessgeParm* record)
{
    // Starts as a failure, so a decode that leaves it untouched is rejected below. Status tells
    // whether the answer could be read; the service's own verdict is in code, which is not tested
    // here and travels on to the callback.
    int status = -1;
    *code = tarvelprotocol::GetResponseErrorcodeDecode(answer, &status);
    *seq = tarvelprotocol::GetSeqnumberDecode(answer);
    if (status != 0) {
        Jw_Write_Log(600, handler, "GetResponseErrorcodeDecode error");
        return false;
    }
    *record = GetMsg(*seq);
    // A record of kind zero counts as not found, whatever kinds the caller accepts. The kind check
    // keeps an answer from reaching the callback of a different sort of request.
    if (record->kind == 0 || (record->kind != kind && record->kind != sibling)) {
        Jw_Write_Log(600, handler, "not found the seqnumber:%u in the msgq", *seq);
        return false;
    }
    return true;
}

// Common ending of the query handlers: hands the records to the caller's callback, then removes
// the pending request. The data stays the handler's property and is released soon after this
// returns, so a receiver that wants to keep any of it must copy it during the callback.
void TarvelImplment::FinishQueryAnswer(unsigned int seq, const __TagMessgeParm& record, int code,
                                       __tagQdCallbackData* data)
{
    {
        // The callback runs with m_cbmutex held, the same mutex DealWithSearchRecord takes around
        // its callback, so the two cannot run at once on one engine. The inner scope ends the lock
        // before DelMsg.
        ThreadLib::MutexGuard guard(m_cbmutex);
        if (record.cbfun != nullptr) {
            __tagQdDeviceOperResult result{code, static_cast<__enumQdDeviceReqType>(record.reqtype)};
            reinterpret_cast<QdResultCallback>(record.cbfun)(result, data, record.userdata);
        }
    }
    // The request is removed whether or not it had a callback, and not before the callback has
    // returned.
    DelMsg(seq);
}

// Reports at most one server: later "server" elements are ignored. Without such an element, or
// when the allocation fails, the callback still comes, with a null pointer and a count of zero.
int TarvelImplment::DealWithGetServerParam(TiXmlDocument* answer)
{
    int code = 0;
    unsigned int seq = 0;
    __TagMessgeParm record;
    if (!BeginQueryAnswer(answer, "DealWithGetServerParam", OPERATOR_GETSERVERINFO, OPERATOR_GETSERVERINFO, &code, &seq, &record))
        return 0;
    __tagQdCallbackData data;
    // Fields that this handler does not set, such as the second array and its count, must reach
    // the receiver as zero.
    qd::zeroFill(data);
    __tagQdServerInfo* server = nullptr;
    const TiXmlElement* first = Child(Child(tarvelprotocol::GetResponseElement(answer), "servers"), "server");
    if (first != nullptr) {
        server = ZeroedArray<__tagQdServerInfo>(1);
        if (server != nullptr) {
            *server = tarvelprotocol::GetServerParamDecode(first);
            data.records = server;
            data.count = 1;
        }
    }
    FinishQueryAnswer(seq, record, code, &data);
    Jw_Write_Log(600, "DealWithGetServerParam",
                 "TarvelImplment::DealWithGetServerParam callback success m_testnum:%u, seqnum:%u", m_testnum, seq);
    // Released after the callback has returned, since the receiver reads it through data.records.
    // A null pointer is fine for free.
    std::free(server);
    return 0;
}

// Serves two requests, the list of all devices and the list of a user's devices, since their
// answers are read the same way. Devices and channels go out together in one callback, as two
// separate arrays.
int TarvelImplment::DealWithGetDevice(TiXmlDocument* answer)
{
    int code = 0;
    unsigned int seq = 0;
    __TagMessgeParm record;
    if (!BeginQueryAnswer(answer, "DealWithGetDevice", OPERATOR_GETALLDEVICELIST, OPERATOR_GETUSERDEVICELIST, &code, &seq, &record))
        return 0;
    const TiXmlElement* response = tarvelprotocol::GetResponseElement(answer);
    int deviceCount = BoundedCount(tarvelprotocol::GetInt(Child(response, "DeviceCounter")),
                                   CountChildren(response, "Devices"), answer);
    __tagQdDeviceParam* devices = ZeroedArray<__tagQdDeviceParam>(deviceCount);
    // After a failed allocation the count must drop to zero, or the loop would write through a
    // null pointer and the receiver would be told of records that do not exist.
    if (devices == nullptr)
        deviceCount = 0;
    int index = 0;
    // The index advances with each "Devices" element, also when the body skips one through
    // continue. If the second of three has no "Device", records 0 and 2 are filled and record 1
    // stays zeroed.
    for (const TiXmlElement* e = Child(response, "Devices"); e != nullptr && index < deviceCount;
         e = e->NextSiblingElement("Devices"), ++index) {
        const TiXmlElement* device = Child(e, "Device");
        if (device == nullptr)
            continue;
        devices[index] = tarvelprotocol::GetDeviceParamDecode(device);
        // The receiver finds the value of port2 in port as well; the value decoded into port is
        // dropped.
        devices[index].port = devices[index].port2;
    }
    int channelCount = BoundedCount(tarvelprotocol::GetInt(Child(response, "ChannelCounter")),
                                    CountChildren(response, "Channels"), answer);
    __tagQdChannelParam* channels = ZeroedArray<__tagQdChannelParam>(channelCount);
    if (channels == nullptr)
        channelCount = 0;
    index = 0;
    // Stopping at channelCount keeps the writes inside the array when there are more elements than
    // announced: a counter of 2 with 5 elements decodes the first 2.
    for (const TiXmlElement* e = Child(response, "Channels"); e != nullptr && index < channelCount;
         e = e->NextSiblingElement("Channels"), ++index) {
        const TiXmlElement* channel = Child(Child(e, "Video"), "Channel");
        if (channel != nullptr)
            channels[index] = tarvelprotocol::GetChannelParamDecode(channel);
        // Must follow the channel decode, which assigns the whole record and would wipe a GUID
        // written earlier. The GUID is stored even when the element holds no video channel.
        const TiXmlElement* deviceGuid = Child(e, "DeviceGuid");
        if (deviceGuid != nullptr)
            qd::writeText(channels[index].deviceGuid, tarvelprotocol::GetString(deviceGuid));
    }
    __tagQdCallbackData data;
    qd::zeroFill(data);
    data.records = devices;
    data.count = deviceCount;
    data.records2 = channels;
    data.count2 = channelCount;
    FinishQueryAnswer(seq, record, code, &data);
    std::free(devices);
    std::free(channels);
    return 0;
}

// The record lives on this stack frame, so nothing is allocated, and the pointer in data is valid
// only until the callback returns.
int TarvelImplment::DealWithGetUser(TiXmlDocument* answer)
{
    int code = 0;
    unsigned int seq = 0;
    __TagMessgeParm record;
    if (!BeginQueryAnswer(answer, "DealWithGetUser", OPERATOR_GETUSERINFO, OPERATOR_GETUSERINFO, &code, &seq, &record))
        return 0;
    __tagQdUserInfo user = tarvelprotocol::GetUserInfoParamDecode(answer);
    __tagQdCallbackData data;
    qd::zeroFill(data);
    data.records = &user;
    data.count = 1;
    Jw_Write_Log(600, "DealWithGetUser", "QdGetUserParam QD_USER_INFO call back------");
    FinishQueryAnswer(seq, record, code, &data);
    // Cleared only now, because the callback reads this record through data.records.
    qd::zeroFill(user);
    return 0;
}

int TarvelImplment::DealWithGetChannelRightsInfo(TiXmlDocument* answer)
{
    int code = 0;
    unsigned int seq = 0;
    __TagMessgeParm record;
    if (!BeginQueryAnswer(answer, "DealWithGetChannelRightsInfo", OPERATOR_GETCHANNELRIGHTS, OPERATOR_GETCHANNELRIGHTS, &code, &seq, &record))
        return 0;
    const TiXmlElement* rightsElement = Child(tarvelprotocol::GetResponseElement(answer), "ChannelRights");
    // Stays zero if no counter is read, and BoundedCount then gives no records.
    int announced = 0;
    tarvelprotocol::GetIntValue(rightsElement, "ChannelRights", "ChannelCounter", &announced);
    const TiXmlElement* channelsElement = Child(rightsElement, "Channels");
    // The counter is looked up on "ChannelRights" itself, while the counted elements lie one level
    // deeper, under "Channels".
    int count = BoundedCount(announced, CountChildren(channelsElement, "Channel"), answer);
    __tagQdUserChannelRights* rights = ZeroedArray<__tagQdUserChannelRights>(count);
    if (rights == nullptr)
        count = 0;
    int index = 0;
    for (const TiXmlElement* e = Child(channelsElement, "Channel"); e != nullptr && index < count;
         e = e->NextSiblingElement("Channel"), ++index)
        rights[index] = tarvelprotocol::GetChannelRightsInfoParamDecode(e);
    __tagQdCallbackData data;
    qd::zeroFill(data);
    data.records = rights;
    data.count = count;
    FinishQueryAnswer(seq, record, code, &data);
    std::free(rights);
    return 0;
}

// Delivers the description of each view group as a flat array; the content of a single group is
// delivered by DealWithGetViewGroupData.
int TarvelImplment::DealWithGetViewGroup(TiXmlDocument* answer)
{
    int code = 0;
    unsigned int seq = 0;
    __TagMessgeParm record;
    if (!BeginQueryAnswer(answer, "DealWithGetViewGroup", OPERATOR_GETVIEWGROUPS, OPERATOR_GETVIEWGROUPS, &code, &seq, &record))
        return 0;
    const TiXmlElement* response = tarvelprotocol::GetResponseElement(answer);
    int announced = 0;
    tarvelprotocol::GetIntValue(response, "response", "ViewGroupInfoCounter", &announced);
    int count = BoundedCount(announced, CountChildren(response, "ViewGroupInfo"), answer);
    __tagQdViewGroupInfo* groups = ZeroedArray<__tagQdViewGroupInfo>(count);
    if (groups == nullptr)
        count = 0;
    int index = 0;
    for (const TiXmlElement* e = Child(response, "ViewGroupInfo"); e != nullptr && index < count;
         e = e->NextSiblingElement("ViewGroupInfo"), ++index)
        groups[index] = tarvelprotocol::GetViewGroupInfoParamDecode(e);
    __tagQdCallbackData data;
    qd::zeroFill(data);
    data.records = groups;
    data.count = count;
    Jw_Write_Log(600, "DealWithGetViewGroup", "GetViewGroupInfo----------------------call back");
    FinishQueryAnswer(seq, record, code, &data);
    std::free(groups);
    return 0;
}

// Builds one record from two decodes, the group's description and its content. Without a
// "ViewGroupInfo" element the callback gets a null pointer and a count of zero.
int TarvelImplment::DealWithGetViewGroupData(TiXmlDocument* answer)
{
    int code = 0;
    unsigned int seq = 0;
    __TagMessgeParm record;
    if (!BeginQueryAnswer(answer, "DealWithGetViewGroupData", OPERATOR_GETVIEWGROUPDATA, OPERATOR_GETVIEWGROUPDATA, &code, &seq, &record))
        return 0;
    const TiXmlElement* info = Child(tarvelprotocol::GetResponseElement(answer), "ViewGroupInfo");
    __tagQdViewGroup* tree = nullptr;
    __tagQdCallbackData data;
    qd::zeroFill(data);
    if (info != nullptr) {
        tree = ZeroedArray<__tagQdViewGroup>(1);
        if (tree != nullptr) {
            tree->info = tarvelprotocol::GetViewGroupInfoParamDecode(info);
            tree->data = tarvelprotocol::GetViewGroupDataParamDecode(answer);
            // Stamps the view group's GUID on each decoded entry, so an entry can be traced to its
            // group on its own. The length copied is that of the source field, so viewGroupGuid
            // must be at least as large as info.guid.
            for (int i = 0; tree->data.groups != nullptr && i < tree->data.count; ++i)
                std::memcpy(tree->data.groups[i].viewGroupGuid, tree->info.guid, sizeof(tree->info.guid));
            data.records = tree;
            data.count = 1;
        }
    }
    Jw_Write_Log(600, "DealWithGetViewGroupData", "GetViewGroupData----------------------call back");
    FinishQueryAnswer(seq, record, code, &data);
    Jw_Write_Log(600, "DealWithGetViewGroupData",
                 "TarvelImplment::DealWithGetViewGroupData callback success m_testnum:%u, seqnum:%u", m_testnum, seq);
    if (tree != nullptr) {
        // The nested data belongs to the protocol library and goes back first; once the outer
        // record is freed, its pointers could no longer be reached.
        tarvelprotocol::ReleaseViewGroupDataParam(&tree->data);
        std::free(tree);
    }
    return 0;
}

// Answers in two ways: DealWithRespResult deals with the request that was waiting, then a plugin
// event tells whether the save worked. The status starts at -1, so an unreadable answer raises the
// failure event.
int TarvelImplment::DealWithSetViewGroupData(TiXmlDocument* answer)
{
    Jw_Write_Log(600, "DealWithSetViewGroupData", "DealWithSetViewGroupData");
    int status = -1;
    tarvelprotocol::GetResponseErrorcodeDecode(answer, &status);
    DealWithRespResult(answer, OPERATOR_SETVIEWGROUPDATA, false);
    Jw_Write_Log(600, "DealWithSetViewGroupData", "DealWithSetViewGroupData Callback");
    RaiseEvent(status == 0 ? qd::plugin_event::ViewGroupSaved : qd::plugin_event::ViewGroupSaveFailed, nullptr,
               qd::plugin_event::ThirdPlain);
    return 0;
}

// Works like DealWithSetViewGroupData, with the request kind and the pair of events for the map.
int TarvelImplment::DealWithSetEMapInfo(TiXmlDocument* answer)
{
    Jw_Write_Log(600, "DealWithSetEMapInfo", "DealWithSetEMapInfo");
    int status = -1;
    tarvelprotocol::GetResponseErrorcodeDecode(answer, &status);
    DealWithRespResult(answer, OPERATOR_SETEMAPINFO, false);
    Jw_Write_Log(600, "DealWithSetEMapInfo", "DealWithSetEMapInfo Callback");
    RaiseEvent(status == 0 ? qd::plugin_event::EMapSaved : qd::plugin_event::EMapSaveFailed, nullptr,
               qd::plugin_event::ThirdPlain);
    return 0;
}

// A caller may be waiting for this answer, so unlike the handlers above it does not return early
// when BeginQueryAnswer refuses; every path must reach ReleaseWait.
int TarvelImplment::DealWithGetEMapInfo(TiXmlDocument* answer)
{
    int code = 0;
    unsigned int seq = 0;
    __TagMessgeParm record;
    if (BeginQueryAnswer(answer, "DealWithGetEMapInfo", OPERATOR_GETEMAPINFO, OPERATOR_GETEMAPINFO, &code, &seq, &record)) {
        __tagQdUserEMapInfo* maps = tarvelprotocol::GetEMapInfoRespDecode(answer);
        __tagQdCallbackData data;
        qd::zeroFill(data);
        data.records = maps;
        data.count = maps != nullptr ? 1 : 0;
        FinishQueryAnswer(seq, record, code, &data);
        // Allocated by the decoder, so it goes back through the library's own release function and
        // not through free.
        if (maps != nullptr)
            tarvelprotocol::EMapInfoDecodeRelease(maps);
    }
    // The number is valid here even after a refusal, because BeginQueryAnswer reads it ahead of
    // its checks.
    ReleaseWait(OPERATOR_GETEMAPINFO, seq, 0);
    return 0;
}

// Follows the same pattern as DealWithGetEMapInfo: a refused answer skips the callback but still
// ends the wait.
int TarvelImplment::DealWithSearchHistoryAlarm(TiXmlDocument* answer)
{
    int code = 0;
    unsigned int seq = 0;
    __TagMessgeParm record;
    if (BeginQueryAnswer(answer, "DealWithSearchHistoryAlarm", OPERATOR_SEARCHHISTORYALARM, OPERATOR_SEARCHHISTORYALARM, &code, &seq, &record)) {
        __tagQdSearchAlarmResult* alarms = tarvelprotocol::GetSearchHistoryAlarmRespDecode(answer);
        __tagQdCallbackData data;
        qd::zeroFill(data);
        data.records = alarms;
        // Counts the one result record, not the alarms inside it.
        data.count = alarms != nullptr ? 1 : 0;
        FinishQueryAnswer(seq, record, code, &data);
        if (alarms != nullptr)
            tarvelprotocol::ReleaseSearchAlarmParam(alarms);
    }
    ReleaseWait(OPERATOR_SEARCHHISTORYALARM, seq, 0);
    return 0;
}

} // namespace netaccess_tarvel
