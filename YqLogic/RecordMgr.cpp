/*
 * Keeps the recorded pieces of channels by guid and answers questions about what is recorded when.
 * search() starts the requests; the result callback leads through addRecord(), which builds a
 * list, to storeRecords(), which replaces the channel's list and alarm counts in the manager's own
 * thread. The look-ups rely on pieces in ascending time order and hand out pointers into the
 * lists. A caller with many questions brackets them with lock() and unlock(): the lists cannot be
 * replaced meanwhile, and views resolved once serve the whole pass.
 */
#include "RecordMgr.h"

#include "YqLogic.h"

#include <sharedata/CClient.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kResearchSeconds = 60;

QString guidOf(const char* field, size_t width)
{
    return QString::fromStdString(qd::readText(field, width));
}

QString guidOf(const QD_CHANNEL_PARAM* channel)
{
    return guidOf(channel->guid, sizeof(channel->guid));
}

// A piece covers [start, stop); an empty piece its start second.
unsigned int coveredUntil(const QdRecordElementParam& piece)
{
    // Without the extra second an empty piece at 100 would cover nothing; it reaches until 101, in
    // line with isTimeInRecord().
    return piece.data.StopTime > piece.data.StartTime ? piece.data.StopTime : piece.data.StartTime + 1;
}

} // namespace

RecordMgr::RecordMgr(QObject* parent) : TimeLineDataMgrBase(parent)
{
}

RecordMgr::~RecordMgr() = default;

void RecordMgr::setChannelPtrVector(std::vector<QD_CHANNEL_PARAM*>* channels)
{
    // The vector is not copied, so it must stay alive while it is used here. The selection is
    // dropped because it may point to a channel of the former vector.
    _channels = channels;
    _selectedChannel = nullptr;
}

void RecordMgr::setSelectedChannel(QD_CHANNEL_PARAM* channel)
{
    _selectedChannel = channel;
}

bool RecordMgr::searchRecord(const QDateTime* t)
{
    if (t == nullptr || !t->isValid())
        return false;
    _searchStart = t->addDays(-30);
    _searchEnd = *t;
    QD_SEARCH_RECORD_PARAM request;
    qd::zeroFill(request);
    request.startTime = static_cast<uint32_t>(_searchStart.toSecsSinceEpoch());
    request.stopTime = static_cast<uint32_t>(_searchEnd.toSecsSinceEpoch());
    request.value8 = 2;
    request.value12 = 1;
    request.recordMode = QD_RECORD_MODE_ALL;
    return search(&request);
}

bool RecordMgr::searchNvrRecord(const QDateTime* day, __enumQdRecordMode mode)
{
    if (day == nullptr || !day->isValid())
        return false;
    _searchStart = *day;
    _searchStart.setTime(QTime(0, 0, 0, 0));
    _searchEnd = *day;
    _searchEnd.setTime(QTime(23, 59, 59, 0));
    QD_SEARCH_RECORD_PARAM request;
    qd::zeroFill(request);
    request.startTime = static_cast<uint32_t>(_searchStart.toSecsSinceEpoch());
    request.stopTime = static_cast<uint32_t>(_searchEnd.toSecsSinceEpoch());
    request.value8 = 1;
    request.value12 = 1;
    request.recordMode = mode;
    return search(&request);
}

// True when at least one search was started. False therefore also covers the case that the
// channels count as searched already. Results arrive later through the callback.
bool RecordMgr::search(QD_SEARCH_RECORD_PARAM* request)
{
    bool started = false;
    CClient* client = CClient::GetInstence();
    if (_channels == nullptr || client == nullptr)
        return false;
    for (QD_CHANNEL_PARAM* channel : *_channels) {
        if (channel == nullptr)
            continue;
        const std::string guid = qd::readText(channel->guid);
        if (isChannelSearched(channel, request)) {
            qDebug("RecordMgr::searchRecord(),guid:%s,aready searched", guid.c_str());
            continue;
        }
        const int ret = client->SearchRecord(channel, request, searchRecordResultCallback, this);
        if (ret > 0)
            started = true;
        qDebug("RecordMgr::searchRecord(),guid:%s,startTime:%d,stopTime:%d,ret:%d", guid.c_str(),
               static_cast<int>(request->startTime), static_cast<int>(request->stopTime), ret);
    }
    return started;
}

bool RecordMgr::isChannelSearched(QD_CHANNEL_PARAM* channel, const QD_SEARCH_RECORD_PARAM* request)
{
    const QString guid = guidOf(channel);
    // Lists are stored by guid, so a channel without one is passed over by being called searched.
    if (guid.isEmpty())
        return true;
    auto it = _recordMap.find(guid);
    if (it == _recordMap.end() || it->second.empty())
        return false;
    // The unsigned difference is read as signed, so either order of the times works: a last stop
    // of 1000 and a request stop of 950 give -50, which is within 60 seconds and needs no new
    // search; a request stop of 1100 gives 100 and does.
    const auto difference =
        static_cast<int32_t>(request->stopTime - it->second.back().data.StopTime);
    return std::abs(static_cast<int64_t>(difference)) <= kResearchSeconds;
}

bool RecordMgr::isChannelInVector(const QString& guid) const
{
    if (_channels == nullptr)
        return false;
    for (const QD_CHANNEL_PARAM* channel : *_channels) {
        if (channel != nullptr && guidOf(channel) == guid)
            return true;
    }
    return false;
}

int searchRecordResultCallback(QD_RECORD_PARAM* result, void* user)
{
    qDebug("searchRecordResultCallback()");
    auto* mgr = static_cast<RecordMgr*>(user);
    // The raw pointer is used only if YqLogic accepts it as a valid manager, because a search may
    // outlast the manager that started it.
    if (!YqLogic::withValidRecordMgr(mgr, [result](RecordMgr* valid) { valid->addRecord(result); }))
        qDebug("RecordMgr invalid");
    return 0;
}

void RecordMgr::addRecord(QD_RECORD_PARAM* result)
{
    // A null result leaves the stored list alone, while a result without elements goes on and
    // replaces it with an empty list.
    if (result == nullptr) {
        qDebug("addRecord(),*searchresult NULL");
        return;
    }
    const std::string guid = qd::readText(result->ChannelGuid);
    auto list = std::make_shared<RecordList>();
    if (result->elements != nullptr && result->count >= 1) {
        // Every piece of a result belongs to its channel, so one look-up
        // names them all; a piece of another channel is left out.
        char name[sizeof(QD_CHANNEL_PARAM::name)] = {};
        if (CClient* client = CClient::GetInstence()) {
            __tagQdDeviceParam devices[2];
            __tagQdChannelParam channel;
            qd::zeroFill(devices[0]);
            qd::zeroFill(devices[1]);
            qd::zeroFill(channel);
            if (client->GetDeviceParam(guid.c_str(), devices, 2, &channel) > 0)
                std::memcpy(name, channel.name, sizeof(name));
        }
        list->reserve(static_cast<size_t>(result->count));
        for (int i = 0; i < result->count; ++i) {
            const QD_RECORD_ELEMENT_PARAM& element = result->elements[i];
            if (qd::readText(element.ChannelGuid) != guid)
                continue;
            list->emplace_back(element);
            std::memcpy(list->back().name, name, sizeof(name));
        }
    }
    qDebug("addRecord(),guid:%s,count:%d", guid.c_str(), static_cast<int>(list->size()));
    // Queued on the manager itself: a manager deleted before the GUI thread
    // takes the result drops it with the event.
    QString key = QString::fromStdString(guid);
    QMetaObject::invokeMethod(
        this, [this, key, list] { storeRecords(key, std::move(*list)); }, Qt::QueuedConnection);
}

void RecordMgr::storeRecords(const QString& guid, RecordList&& list)
{
    // Entry i is the number of alarm pieces among the first i, so there is one entry more than
    // pieces: normal, alarm, alarm gives 0, 0, 1, 2. alarmIn() compares two entries instead of
    // walking the pieces.
    AlarmCounts alarms;
    alarms.reserve(list.size() + 1);
    uint32_t count = 0;
    alarms.push_back(0);
    for (const QdRecordElementParam& piece : list) {
        count += piece.data.RecordMode == QD_RECORD_MODE_ALARM ? 1 : 0;
        alarms.push_back(count);
    }
    {
        // Both maps change under one lock, so a pass never sees counts that belong to another
        // list.
        std::lock_guard<std::mutex> guard(_mutex);
        _recordMap[guid] = std::move(list);
        _alarmCounts[guid] = std::move(alarms);
    }
    // Sent after unlocking, since a directly called slot that uses lock() would otherwise wait for
    // itself.
    emit recordDataChangeded(&_searchStart, &_searchEnd);
}

// Needs pieces in ascending order without overlap. FindFirst and FindLast ignore t unless it is 0,
// which finds nothing. The other types use a binary search in which isTimeInRecord() tells the
// half to keep. The result points into the list and is valid until that list changes.
QdRecordElementParam* RecordMgr::find(std::vector<QdRecordElementParam>& list, unsigned int t, FindType type)
{
    if (list.empty() || t == 0)
        return nullptr;
    const int n = static_cast<int>(list.size());
    if (type == FindFirst)
        return &list.front();
    if (type == FindLast)
        return &list.back();
    if (type == FindNext && list.front().isTimeInRecord(t) == -1)
        return &list.front();
    if (type == FindPrevious && list.back().isTimeInRecord(t) == 1)
        return &list.back();
    int lo = 0;
    int hi = n - 1;
    int found = -1;
    // With pieces 10-20, 20-30 and 40-50 and t = 35, mid 1 gives 1 and mid 2 gives -1. The loop
    // ends with lo = 2, so FindPrevious gives 20-30 and FindNext 40-50.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int where = list[static_cast<size_t>(mid)].isTimeInRecord(t);
        if (where == 1) {
            lo = mid + 1;
        } else if (where == -1) {
            hi = mid - 1;
        } else {
            found = mid;
            break;
        }
    }
    // At the ends of the list the neighbour is the piece itself: the first has no previous one and
    // the last no next one.
    if (found >= 0) {
        if (type == FindContaining)
            return &list[static_cast<size_t>(found)];
        if (type == FindPrevious)
            return &list[static_cast<size_t>(found > 0 ? found - 1 : 0)];
        return &list[static_cast<size_t>(found < n - 1 ? found + 1 : found)];
    }
    // t lies in no piece: lo is the first piece after it.
    if (type == FindContaining)
        return nullptr;
    if (type == FindPrevious)
        return &list[static_cast<size_t>(lo > 0 ? lo - 1 : 0)];
    return &list[static_cast<size_t>(lo < n ? lo : n - 1)];
}

QdRecordElementParam* RecordMgr::find(const char* channelGuid, unsigned int t, FindType type)
{
    ListView view = listOf(channelGuid);
    return view.list != nullptr ? find(*view.list, t, type) : nullptr;
}

QDateTime RecordMgr::findRecordTime(const QDateTime& t, FindType type)
{
    if (_selectedChannel == nullptr || !t.isValid())
        return QDateTime();
    const std::string guid = qd::readText(_selectedChannel->guid);
    const QdRecordElementParam* piece = find(guid.c_str(), static_cast<unsigned int>(t.toSecsSinceEpoch()), type);
    return piece != nullptr ? piece->startTime() : QDateTime();
}

QDateTime RecordMgr::aDateTimeHavingRecord(const char* channelGuid)
{
    if (channelGuid != nullptr) {
        auto it = _recordMap.find(QString::fromUtf8(channelGuid));
        if (it == _recordMap.end() || it->second.empty())
            return QDateTime();
        return it->second.back().startTime();
    }
    // Without a guid, the first channel in the map's order that is in the current set and has
    // pieces decides.
    for (const auto& entry : _recordMap) {
        if (!entry.second.empty() && isChannelInVector(entry.first))
            return entry.second.back().startTime();
    }
    return QDateTime();
}

RecordMgr::ListView RecordMgr::listOf(const char* channelGuid)
{
    ListView view;
    if (channelGuid == nullptr)
        return view;
    // A guid field may fill its 48 bytes without a terminator, so the length is limited.
    const QString guid = QString::fromUtf8(channelGuid, static_cast<int>(strnlen(channelGuid, 48)));
    auto it = _recordMap.find(guid);
    if (it == _recordMap.end())
        return view;
    auto counts = _alarmCounts.find(guid);
    view.list = &it->second;
    view.alarms = counts != _alarmCounts.end() ? &counts->second : nullptr;
    return view;
}

RecordMgr::ListView RecordMgr::selectedList()
{
    // During a pass the view resolved by lock() is given, so a selection made meanwhile takes
    // effect with the next pass.
    if (_inPass)
        return _passSelected;
    if (_selectedChannel == nullptr)
        return ListView();
    char guid[49] = {};
    std::memcpy(guid, _selectedChannel->guid, 48);
    return listOf(guid);
}

std::vector<RecordMgr::ListView> RecordMgr::viewLists()
{
    if (_inPass)
        return _passChannels;
    std::vector<ListView> views;
    for (auto& entry : _recordMap) {
        if (!isChannelInVector(entry.first))
            continue;
        auto counts = _alarmCounts.find(entry.first);
        views.push_back(ListView{&entry.second, counts != _alarmCounts.end() ? &counts->second : nullptr});
    }
    return views;
}

bool RecordMgr::pieceAt(const ListView& view, unsigned int time, __enumQdRecordType& type, __enumQdRecordMode& mode)
{
    if (view.list == nullptr)
        return false;
    const QdRecordElementParam* piece = find(*view.list, time, FindContaining);
    if (piece == nullptr)
        return false;
    type = piece->data.RecordType;
    mode = piece->data.RecordMode;
    return true;
}

// Pieces 10-20 normal, 20-30 alarm and 40-50 normal have the counts 0, 0, 1, 1. For [25, 45) lo is
// 1 and hi is 3, and 1 > 0 reports the alarm. For [30, 45) lo is 2, since the alarm piece ends at
// 30, and 1 > 1 is false.
bool RecordMgr::alarmIn(const ListView& view, unsigned int begin, unsigned int end)
{
    if (view.list == nullptr || view.alarms == nullptr || begin >= end)
        return false;
    const RecordList& list = *view.list;
    // Pieces are ascending: those overlapping [begin, end) lie between the
    // first that covers a second at or after begin and the first that starts
    // at or after end.
    auto first = std::partition_point(list.begin(), list.end(),
                                      [begin](const QdRecordElementParam& p) { return coveredUntil(p) <= begin; });
    auto last = std::partition_point(first, list.end(),
                                     [end](const QdRecordElementParam& p) { return p.data.StartTime < end; });
    const size_t lo = static_cast<size_t>(first - list.begin());
    const size_t hi = static_cast<size_t>(last - list.begin());
    const AlarmCounts& counts = *view.alarms;
    // hi can equal the number of pieces, which is still inside counts thanks to its extra entry.
    return hi > lo && hi < counts.size() && counts[hi] > counts[lo];
}

bool RecordMgr::recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int time,
                                     bool currentOnly)
{
    if (_channels == nullptr || _channels->empty())
        return false;
    if (currentOnly)
        return pieceAt(selectedList(), time, type, mode);
    if (_inPass) {
        // Goes over the pass's vector itself, because viewLists() would copy it on each call. The
        // first channel with a piece at this time decides.
        for (const ListView& view : _passChannels) {
            if (pieceAt(view, time, type, mode))
                return true;
        }
        return false;
    }
    for (const ListView& view : viewLists()) {
        if (pieceAt(view, time, type, mode))
            return true;
    }
    return false;
}

bool RecordMgr::recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int time,
                                     const char* channelGuid)
{
    if (channelGuid == nullptr)
        return false;
    if (!_inPass)
        return pieceAt(listOf(channelGuid), time, type, mode);
    // The list of the last guid asked is remembered for the pass, so consecutive questions about
    // one channel cost a single map look-up.
    if (!_passGuidValid || std::strncmp(_passGuid, channelGuid, sizeof(_passGuid)) != 0) {
        std::memset(_passGuid, 0, sizeof(_passGuid));
        std::memcpy(_passGuid, channelGuid, strnlen(channelGuid, sizeof(_passGuid) - 1));
        _passGuidList = listOf(_passGuid);
        _passGuidValid = true;
    }
    return pieceAt(_passGuidList, time, type, mode);
}

bool RecordMgr::hasRecordInTimeRange(const QDateTime& begin, const QDateTime& end)
{
    const qint64 b = begin.toSecsSinceEpoch();
    const qint64 e = end.toSecsSinceEpoch();
    for (const auto& entry : _recordMap) {
        const RecordList& list = entry.second;
        if (list.empty())
            continue;
        // Tests the span from the first piece's start to the last one's stop; a range that merely
        // touches either end does not count.
        if (!(e <= static_cast<qint64>(list.front().data.StartTime) ||
              b >= static_cast<qint64>(list.back().data.StopTime)))
            return true;
    }
    return false;
}

bool RecordMgr::alarmInTimeRange(unsigned int begin, unsigned int end, bool currentOnly)
{
    if (_channels == nullptr || _channels->empty())
        return false;
    if (currentOnly)
        return alarmIn(selectedList(), begin, end);
    if (_inPass) {
        for (const ListView& view : _passChannels) {
            if (alarmIn(view, begin, end))
                return true;
        }
        return false;
    }
    for (const ListView& view : viewLists()) {
        if (alarmIn(view, begin, end))
            return true;
    }
    return false;
}

bool RecordMgr::alarmInTimeRange(unsigned int begin, unsigned int end, const char* channelGuid)
{
    return alarmIn(listOf(channelGuid), begin, end);
}

void RecordMgr::lock()
{
    // Held until unlock(), which the same thread must call; storeRecords() waits meanwhile.
    _mutex.lock();
    // Must be false while the views are resolved, or selectedList() and viewLists() would return
    // those kept from an earlier pass, whose lists may have been replaced.
    _inPass = false;
    _passSelected = selectedList();
    _passChannels = viewLists();
    _passGuidValid = false;
    _passGuidList = ListView();
    _inPass = true;
}

void RecordMgr::unlock()
{
    // The pass ends before the mutex is released, because afterwards storeRecords() may replace
    // the lists that the views point to.
    _inPass = false;
    _passChannels.clear();
    _mutex.unlock();
}
