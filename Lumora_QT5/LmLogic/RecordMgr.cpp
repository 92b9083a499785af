/*
 * Keeps the pieces of the latest search result for each channel guid, together with the alarm
 * spans derived from them. searchRecord() starts the searches; their callback checks that the
 * manager still lives and passes the result to addRecord(), which rewrites both entries of the
 * channel and signals. Questions look the lists up by guid or, between lock() and unlock(), use
 * pointers gathered once. Apart from isChannelSearched() the query methods take no lock
 * themselves, so while results may arrive on another thread the caller has to hold lock().
 */
#include "RecordMgr.h"

#include <RecordPieceFinder.h>

#include <sharedata/CClient.h>

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr int32_t kResearchSeconds = 60;

// The managers alive in the process. A result is stored only while its
// manager is listed, and a manager leaves the list under the same lock, so
// a result in flight either finishes before the manager dies or finds it
// gone. Recursive: a receiver of the change signal may search again and be
// answered within the call.
std::recursive_mutex& liveMutex()
{
    // Made on first use, so a manager constructed during static initialization finds it ready.
    static std::recursive_mutex mutex;
    return mutex;
}

std::set<const RecordMgr*>& liveManagers()
{
    static std::set<const RecordMgr*> managers;
    return managers;
}

// Both maps are keyed by this text, so a lookup has to convert a guid the same way addRecord()
// does.
QString keyOf(const char* guid, size_t width)
{
    return QString::fromStdString(qd::readText(guid, width));
}

// A piece covers [start, stop); an empty piece its start second.
unsigned int coveredUntil(const __tagQdRecordElementParam& piece)
{
    // Start 100 with stop 160 gives 160; start 100 with stop 100, or with an earlier stop, gives
    // 101.
    return piece.StopTime > piece.StartTime ? piece.StopTime : piece.StartTime + 1;
}

} // namespace

RecordMgr::RecordMgr(QObject* parent) : TimeLineDataMgrBase(parent)
{
    std::lock_guard<std::recursive_mutex> guard(liveMutex());
    liveManagers().insert(this);
}

RecordMgr::~RecordMgr()
{
    std::lock_guard<std::recursive_mutex> guard(liveMutex());
    liveManagers().erase(this);
}

void RecordMgr::setChannelPtrVector(std::vector<__tagQdChannelParam*>* channels)
{
    _channels = channels;
    // setSelectedChannel() has to follow this call, since an earlier selection is lost here.
    _selectedChannel = nullptr;
}

void RecordMgr::setSelectedChannel(__tagQdChannelParam* channel)
{
    _selectedChannel = channel;
}

bool RecordMgr::searchRecord(const QDateTime* t)
{
    if (_channels == nullptr || t == nullptr || !t->isValid())
        return false;
    __tagQdSearchRecordParam request;
    // Fields not set below go out as zero.
    qd::zeroFill(request);
    // addDays() keeps the clock time, so for a local time the window is an hour longer or shorter
    // than 2,592,000 seconds when a daylight-saving change falls inside it.
    request.startTime = static_cast<uint32_t>(t->addDays(-30).toSecsSinceEpoch());
    request.stopTime = static_cast<uint32_t>(t->toSecsSinceEpoch());
    request.value8 = 2;
    bool started = false;
    for (__tagQdChannelParam* channel : *_channels) {
        if (channel == nullptr)
            continue;
        const std::string guid = qd::readText(channel->guid);
        if (isChannelSearched(channel, &request)) {
            qDebug("RecordMgr::searchRecord(),guid:%s,aready searched", guid.c_str());
            continue;
        }
        CClient* client = CClient::GetInstence();
        if (client == nullptr)
            continue;
        // isChannelSearched() has released _mutex by now, so a result delivered within this call
        // can be stored by addRecord(). Only a positive return counts as a started search.
        const int ret = client->SearchRecord(channel, &request, &RecordMgr::searchRecordResultCallback, this);
        if (ret > 0)
            started = true;
        qDebug("RecordMgr::searchRecord(),guid:%s,startTime:%d,stopTime:%d,ret:%d", guid.c_str(),
               static_cast<int>(request.startTime), static_cast<int>(request.stopTime), ret);
    }
    // False also when each channel was already searched or there is no client.
    return started;
}

bool RecordMgr::isChannelSearched(const __tagQdChannelParam* channel, __tagQdSearchRecordParam* request)
{
    if (channel == nullptr || request == nullptr)
        return true;
    const QString guid = keyOf(channel->guid, sizeof(channel->guid));
    // A channel without a guid counts as searched: its pieces could not be told apart from those
    // of other such channels, and searchRecord() skips it.
    if (guid.isEmpty())
        return true;
    std::lock_guard<std::mutex> guard(_mutex);
    auto it = _recordMap.find(guid);
    // A stored result without pieces does not count, so such a channel is searched again at each
    // request.
    if (it == _recordMap.end() || it->second.empty())
        return false;
    // If the last piece stops at 1000, a request up to 1060 gives 60 and counts as searched, while
    // 1061 gives 61 and starts a new search. A request up to 900 wraps in the unsigned subtraction
    // and reads as -100 after the cast, so it counts as searched too.
    const auto difference = static_cast<int32_t>(request->stopTime - it->second.back().data.StopTime);
    return difference <= kResearchSeconds;
}

int RecordMgr::searchRecordResultCallback(__tagQdRecordParam* result, void* user)
{
    qDebug("searchRecordResultCallback()");
    auto* mgr = static_cast<RecordMgr*>(user);
    std::lock_guard<std::recursive_mutex> guard(liveMutex());
    // Until it is found in the list the pointer is only compared, so the address of a deleted
    // manager is not followed.
    if (mgr == nullptr || liveManagers().count(mgr) == 0) {
        qDebug("RecordMgr invalid");
        return 0;
    }
    mgr->addRecord(result);
    return 0;
}

bool RecordMgr::isInstanceValid(RecordMgr* p)
{
    // A plain identity test; the list of live managers is not consulted.
    return p != nullptr && p == this;
}

void RecordMgr::addRecord(__tagQdRecordParam* result)
{
    if (result == nullptr) {
        qDebug("addRecord(),*searchresult NULL");
        return;
    }
    const std::string guid = qd::readText(result->ChannelGuid);
    const int count = result->count;
    bool appended = false;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        // Every piece is kept under the result's channel, whatever channel
        // the piece itself names.
        const QString key = QString::fromStdString(guid);
        RecordList& list = _recordMap[key];
        AlarmSpans& alarms = _alarmSpans[key];
        // A result replaces what the channel had rather than adding to it. One without pieces
        // leaves both entries empty and sends no signal.
        list.clear();
        alarms.clear();
        if (result->elements != nullptr && count >= 1) {
            list.reserve(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                list.emplace_back(result->elements[i]);
                const __tagQdRecordElementParam& piece = result->elements[i];
                // The spans keep the order of the pieces, and the binary search in alarmIn()
                // depends on that order being ascending.
                if (piece.RecordMode == QD_RECORD_MODE_ALARM)
                    alarms.push_back(AlarmSpan{piece.StartTime, coveredUntil(piece)});
            }
            appended = true;
        }
    }
    // Emitted after _mutex is released: the mutex is not recursive, and a receiver may call lock()
    // or start a search at once.
    if (appended)
        emit recordDataChangeded();
    qDebug("addRecord(),guid:%s,count:%d", guid.c_str(), count);
}

QdRecordElementParam* RecordMgr::find(std::vector<QdRecordElementParam>& list, unsigned int t, FindType type)
{
    // The cast carries the bare number over, so the values of FindType have to stay equal to those
    // of RecordPieceFinder::Choice.
    return RecordPieceFinder::find(list, t, static_cast<RecordPieceFinder::Choice>(type));
}

QdRecordElementParam* RecordMgr::find(const char* channelGuid, unsigned int t, FindType type)
{
    RecordList* list = listOf(channelGuid);
    return list != nullptr ? find(*list, t, type) : nullptr;
}

bool RecordMgr::isChannelInVector(const char* channelGuid, std::vector<__tagQdChannelParam*>* channels)
{
    if (channelGuid == nullptr || channels == nullptr)
        return false;
    for (const __tagQdChannelParam* channel : *channels) {
        // Stops at the terminator or at the array size, whichever comes first, so a guid filling
        // its whole array is compared without reading beyond it.
        if (channel != nullptr && std::strncmp(channel->guid, channelGuid, sizeof(channel->guid)) == 0)
            return true;
    }
    return false;
}

QDateTime RecordMgr::aDateTimeHavingRecord(const char* channelGuid)
{
    if (_recordMap.empty())
        return QDateTime();
    if (channelGuid != nullptr) {
        RecordList* list = listOf(channelGuid);
        return list != nullptr && !list->empty() ? list->back().startTime() : QDateTime();
    }
    // Without a guid, the first channel of the view in key order that has pieces decides, not the
    // latest recording. If the first one's last piece starts at 100 and the second one's at 900,
    // the answer is 100.
    for (auto& entry : _recordMap) {
        if (!entry.second.empty() && isChannelInVector(entry.first.toUtf8().constData(), _channels))
            return entry.second.back().startTime();
    }
    return QDateTime();
}

QDateTime RecordMgr::findRecordTime(const QDateTime& t, FindType type)
{
    if (_selectedChannel == nullptr)
        return QDateTime();
    const std::string guid = qd::readText(_selectedChannel->guid);
    const QdRecordElementParam* piece = find(guid.c_str(), static_cast<unsigned int>(t.toSecsSinceEpoch()), type);
    return piece != nullptr ? piece->startTime() : QDateTime();
}

RecordMgr::RecordList* RecordMgr::listOf(const char* channelGuid)
{
    if (channelGuid == nullptr)
        return nullptr;
    // Uses find() rather than operator[], so asking about an unknown channel adds no empty entry.
    // The array size is named explicitly because a const char* no longer carries it.
    auto it = _recordMap.find(keyOf(channelGuid, sizeof(__tagQdChannelParam::guid)));
    return it != _recordMap.end() ? &it->second : nullptr;
}

RecordMgr::RecordList* RecordMgr::selectedList()
{
    // The pointer from lock() is used even when null: the lookup was made there and found no
    // selection or no list.
    if (_inPass)
        return _passSelected;
    if (_selectedChannel == nullptr)
        return nullptr;
    return listOf(_selectedChannel->guid);
}

const RecordMgr::AlarmSpans* RecordMgr::alarmsOf(const char* channelGuid) const
{
    if (channelGuid == nullptr)
        return nullptr;
    auto it = _alarmSpans.find(keyOf(channelGuid, sizeof(__tagQdChannelParam::guid)));
    return it != _alarmSpans.end() ? &it->second : nullptr;
}

const RecordMgr::AlarmSpans* RecordMgr::selectedAlarms() const
{
    if (_inPass)
        return _passSelectedAlarms;
    return _selectedChannel != nullptr ? alarmsOf(_selectedChannel->guid) : nullptr;
}

bool RecordMgr::alarmIn(const AlarmSpans* spans, unsigned int begin, unsigned int end)
{
    if (spans == nullptr || begin >= end)
        return false;
    // The alarm pieces are ascending: the first that covers a second at or
    // after begin overlaps when it starts before end.
    auto it = std::upper_bound(spans->begin(), spans->end(), begin,
                               [](unsigned int t, const AlarmSpan& span) { return t < span.until; });
    // With alarms [100, 160) and [300, 301), begin 160 passes over the first, since 160 < 160
    // fails. The second then overlaps for end 301 but not for end 300.
    return it != spans->end() && it->start < end;
}

bool RecordMgr::alarmInTimeRange(unsigned int begin, unsigned int end, bool selectedOnly)
{
    // Without channels in the view the answer is no, even if a channel is selected.
    if (_channels == nullptr || _channels->empty())
        return false;
    if (selectedOnly)
        return alarmIn(selectedAlarms(), begin, end);
    // lock() has already filtered these lists by channel, which spares the guid comparisons for
    // each question of the pass.
    if (_inPass) {
        for (const AlarmSpans* spans : _passAlarms) {
            if (alarmIn(spans, begin, end))
                return true;
        }
        return false;
    }
    for (const auto& entry : _alarmSpans) {
        if (isChannelInVector(entry.first.toUtf8().constData(), _channels) && alarmIn(&entry.second, begin, end))
            return true;
    }
    return false;
}

bool RecordMgr::alarmInTimeRange(unsigned int begin, unsigned int end, const char* channelGuid)
{
    // Answers for the named channel whether or not it belongs to the view.
    return alarmIn(alarmsOf(channelGuid), begin, end);
}

bool RecordMgr::pieceAt(RecordList* list, unsigned int t, __enumQdRecordType& type, __enumQdRecordMode& mode)
{
    // Outside the span of the list no piece can hold t; the time line asks
    // about many such seconds when zoomed out.
    if (list == nullptr || list->empty() || t < list->front().data.StartTime || t > list->back().data.StopTime)
        return false;
    // The check above lets a t equal to the last StopTime through; find() decides whether a piece
    // holds that second.
    const QdRecordElementParam* piece = find(*list, t, FindContaining);
    if (piece == nullptr)
        return false;
    // Written only on success; when false is returned the caller's variables keep their values.
    type = piece->data.RecordType;
    mode = piece->data.RecordMode;
    return true;
}

bool RecordMgr::recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int t,
                                     bool selectedOnly)
{
    if (_channels == nullptr || _channels->empty())
        return false;
    if (selectedOnly)
        return pieceAt(selectedList(), t, type, mode);
    if (_inPass) {
        // lock() gathers the lists in key order, the same order as the loop below. Where two
        // channels have a piece at t, the one with the smaller key supplies type and mode.
        for (RecordList* list : _passLists) {
            if (pieceAt(list, t, type, mode))
                return true;
        }
        return false;
    }
    for (auto& entry : _recordMap) {
        if (!isChannelInVector(entry.first.toUtf8().constData(), _channels))
            continue;
        if (pieceAt(&entry.second, t, type, mode))
            return true;
    }
    return false;
}

bool RecordMgr::recordTypeAtThisTime(__enumQdRecordType& type, __enumQdRecordMode& mode, unsigned int t,
                                     const char* channelGuid)
{
    return pieceAt(listOf(channelGuid), t, type, mode);
}

bool RecordMgr::hasRecordInTimeRange(const QDateTime& begin, const QDateTime& end)
{
    const qint64 b = begin.toSecsSinceEpoch();
    const qint64 e = end.toSecsSinceEpoch();
    for (const auto& entry : _recordMap) {
        const RecordList& list = entry.second;
        if (list.empty())
            continue;
        // Compares the range with the stretch from the first piece to the last, in 64 bits so that
        // a time before 1970 stays negative. With pieces 100 to 200 and 500 to 600, the range 300
        // to 400 gives true although it lies between them; a range ending at 100 gives false.
        if (e > static_cast<qint64>(list.front().data.StartTime) && b < static_cast<qint64>(list.back().data.StopTime))
            return true;
    }
    return false;
}

void RecordMgr::lock()
{
    // Held until unlock(), which has to be called on the same thread. Meanwhile addRecord() waits,
    // so the pointers gathered below stay valid. The mutex is not recursive: neither a second
    // lock() nor searchRecord() or isChannelSearched() may be called during the pass.
    _mutex.lock();
    _passSelected = _selectedChannel != nullptr ? listOf(_selectedChannel->guid) : nullptr;
    _passLists.clear();
    for (auto& entry : _recordMap) {
        if (!entry.second.empty() && isChannelInVector(entry.first.toUtf8().constData(), _channels))
            _passLists.push_back(&entry.second);
    }
    _passSelectedAlarms = _selectedChannel != nullptr ? alarmsOf(_selectedChannel->guid) : nullptr;
    _passAlarms.clear();
    for (const auto& entry : _alarmSpans) {
        if (!entry.second.empty() && isChannelInVector(entry.first.toUtf8().constData(), _channels))
            _passAlarms.push_back(&entry.second);
    }
    _inPass = true;
}

void RecordMgr::unlock()
{
    // The pass pointers are dropped before the mutex is released, because the next stored result
    // may rewrite the lists they point to.
    _inPass = false;
    _passSelected = nullptr;
    _passLists.clear();
    _passSelectedAlarms = nullptr;
    _passAlarms.clear();
    _mutex.unlock();
}
