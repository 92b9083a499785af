/*
 * Runs one asynchronous search per channel and shows the found pieces between two marker rows. The
 * callback checks that the model still lives and lets setRecords() collect pieces in _arrived;
 * channelEnded() counts the channels, and the last one emits setRecordsFinished(), whose slot
 * moves the pieces to _records inside a model reset. _mutex guards the counters and this
 * hand-over; the callback takes the live-models mutex before it, an order to keep.
 */
#include "RecordFindModel.h"

#include <sharedata/CClient.h>

#include <QIcon>

#include <cstring>
#include <set>

namespace {

const char* const kHead = "__rec_list_head__";
const char* const kTail = "__rec_list_tail__";
const char* const kFinding = "__rec_list_finding__";
const char* const kEmpty = "__rec_list_empty__";

bool isMarker(const QString& text)
{
    return text == kHead || text == kTail || text == kFinding || text == kEmpty;
}

// The models alive, so that a result arriving after its model was deleted
// (a log-out during a search) is dropped; a model is deleted only while no
// result is being stored into it.
std::mutex& liveModelsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<const RecordFindModel*>& liveModels()
{
    static std::set<const RecordFindModel*> models;
    return models;
}

} // namespace

RecordFindModel::RecordFindModel(bool showDetail, QObject* parent)
    : QAbstractListModel(parent), _showDetail(showDetail)
{
    // The signal may come from a search thread; the automatic connection then queues the slot into
    // the thread the model belongs to.
    connect(this, &RecordFindModel::setRecordsFinished, this, &RecordFindModel::onSetRecordsFinished);
    std::lock_guard<std::mutex> live(liveModelsMutex());
    liveModels().insert(this);
}

RecordFindModel::~RecordFindModel()
{
    {
        // Waits for a callback that is storing into this model; a later one no longer finds it in
        // the set and does nothing.
        std::lock_guard<std::mutex> live(liveModelsMutex());
        liveModels().erase(this);
    }
    std::lock_guard<std::mutex> guard(_mutex);
    _records.clear();
    _arrived.clear();
}

void RecordFindModel::searchRecords(const QD_CHANNEL_PARAM* channel, const QD_SEARCH_RECORD_PARAM* request)
{
    std::vector<QD_CHANNEL_PARAM> channels;
    if (channel != nullptr)
        channels.push_back(*channel);
    searchRecords(&channels, request);
}

void RecordFindModel::searchRecords(const std::vector<QD_CHANNEL_PARAM>* channels,
                                    const QD_SEARCH_RECORD_PARAM* request)
{
    if (channels == nullptr || request == nullptr)
        return;
    beginResetModel();
    {
        // The counters are set before the first search starts, since a result may arrive in
        // another thread before the loop is through.
        std::lock_guard<std::mutex> guard(_mutex);
        _searchCount = static_cast<int>(channels->size());
        _finishedCount = 0;
    }
    // With no channel nothing will call channelEnded(), so the search is shown as ended at once.
    _finishedShown = channels->empty();
    endResetModel();
    CClient* client = CClient::GetInstence();
    for (const QD_CHANNEL_PARAM& source : *channels) {
        QD_CHANNEL_PARAM channel = source;
        QD_SEARCH_RECORD_PARAM search = *request;
        const int ret = client != nullptr ? client->SearchRecord(&channel, &search, searchRecordsResultCallback, this)
                                          : -1;
        // A search that did not start ends at once, or the model would wait
        // for it for ever.
        if (ret <= 0)
            channelEnded();
        qDebug("RecordFindModel::SearchRecord() ret:%d, guid:%s,startTime:%d,stopTime:%d", ret,
               qd::readText(channel.guid).c_str(), static_cast<int>(request->startTime),
               static_cast<int>(request->stopTime));
    }
}

int searchRecordsResultCallback(QD_RECORD_PARAM* result, void* user)
{
    auto* model = static_cast<RecordFindModel*>(user);
    // Held until setRecords() has returned, which keeps the destructor waiting meanwhile.
    std::lock_guard<std::mutex> live(liveModelsMutex());
    if (model == nullptr || liveModels().count(model) == 0)
        return 0;
    if (result == nullptr)
        model->setRecords(nullptr, 0);
    else
        model->setRecords(result->elements, result->count);
    return 0;
}

void RecordFindModel::setRecords(QD_RECORD_ELEMENT_PARAM* elements, int count)
{
    // An empty result skips the loop but must still reach channelEnded(), or the count would never
    // be complete. The guard ends with this block because channelEnded() locks the same
    // non-recursive mutex.
    if (elements != nullptr && count >= 1) {
        CClient* client = CClient::GetInstence();
        std::lock_guard<std::mutex> guard(_mutex);
        for (int i = 0; i < count; ++i) {
            const QD_RECORD_ELEMENT_PARAM& element = elements[i];
            // A piece without a time, or ending before it starts, cannot be
            // shown or exported.
            if (element.StartTime == 0 || element.StopTime == 0 || element.StopTime < element.StartTime)
                continue;
            QdRecordElementParam holder(element);
            // Numbered by list row, where row 0 is the head: with 2 pieces shown and 3 waiting,
            // the next one gets 6.
            holder.data.Index = static_cast<int>(_records.size() + _arrived.size()) + 1;
            holder.model = this;
            if (client != nullptr) {
                __tagQdDeviceParam devices[2];
                __tagQdChannelParam channel;
                qd::zeroFill(devices[0]);
                qd::zeroFill(devices[1]);
                qd::zeroFill(channel);
                // One byte longer than the field, so the guid is terminated even when it fills the
                // field.
                char guid[sizeof(element.ChannelGuid) + 1] = {};
                std::memcpy(guid, element.ChannelGuid, sizeof(element.ChannelGuid));
                if (client->GetDeviceParam(guid, devices, 2, &channel) > 0)
                    std::memcpy(holder.name, channel.name, sizeof(holder.name));
            }
            _arrived.push_back(std::move(holder));
        }
    }
    channelEnded();
}

// Called once per channel, from its result or its failed start. With three channels of which one
// fails to start, the count goes 1, 2, 3 and only the third call emits. The signal is sent after
// unlocking, because in the model's own thread the slot runs directly and takes the mutex itself.
void RecordFindModel::channelEnded()
{
    bool finished = false;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        ++_finishedCount;
        finished = _finishedCount == _searchCount;
    }
    if (finished)
        emit setRecordsFinished();
}

// Can be true before the rows show it, as the queued slot may not have run yet.
bool RecordFindModel::isFindFinished() const
{
    std::lock_guard<std::mutex> guard(_mutex);
    return _finishedCount == _searchCount;
}

void RecordFindModel::onSetRecordsFinished()
{
    beginResetModel();
    {
        std::lock_guard<std::mutex> guard(_mutex);
        for (QdRecordElementParam& piece : _arrived)
            _records.push_back(std::move(piece));
        _arrived.clear();
    }
    _finishedShown = true;
    endResetModel();
    qDebug("onSetRecordsFinished()");
}

void RecordFindModel::setRecordPicBuffer(int recordRow, const char* buffer, int length)
{
    if (buffer == nullptr || length <= 0 || recordRow < 1 || recordRow > static_cast<int>(_records.size()))
        return;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        QdRecordElementParam& piece = _records[static_cast<size_t>(recordRow - 1)];
        // A thumbnail already there stays; the new bytes are dropped.
        if (piece.data.PictureInfo.PictureData != nullptr)
            return;
        // Allocated as uint8_t[] because the piece frees it with delete[].
        auto* bytes = new uint8_t[static_cast<size_t>(length)];
        std::memcpy(bytes, buffer, static_cast<size_t>(length));
        piece.data.PictureInfo.PictureData = bytes;
        piece.data.PictureInfo.PictureSize = length;
        piece.data.Index = recordRow;
    }
    const QModelIndex changed = index(recordRow, 0);
    emit dataChanged(changed, changed);
}

void RecordFindModel::showDetail(bool show)
{
    _showDetail = show;
    beginResetModel();
    endResetModel();
}

int RecordFindModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Five pieces give 7 rows: the head at 0, the pieces at 1 to 5 and the tail at 6.
    return _records.empty() ? 1 : static_cast<int>(_records.size()) + 2;
}

QModelIndex RecordFindModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const bool piece = !_records.empty() && row >= 1 && row <= static_cast<int>(_records.size());
    // The pointer leads into _records, so it holds no longer than until the next reset, when the
    // vector may grow and move its pieces.
    void* pointer = piece ? const_cast<QdRecordElementParam*>(&_records[static_cast<size_t>(row - 1)]) : nullptr;
    return createIndex(row, column, pointer);
}

QString RecordFindModel::markerText(int row) const
{
    if (_records.empty())
        return _finishedShown ? kEmpty : kFinding;
    if (row == 0)
        return kHead;
    if (row == static_cast<int>(_records.size()) + 1)
        return kTail;
    return QString();
}

QVariant RecordFindModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::DecorationRole)
        return QIcon();
    if (role != Qt::DisplayRole)
        return QVariant();
    const QString marker = markerText(index.row());
    if (!marker.isEmpty())
        return marker;
    // An empty marker text means a row from 1 to the number of pieces, so the subtraction stays in
    // range.
    const QdRecordElementParam& piece = _records[static_cast<size_t>(index.row() - 1)];
    return QString::fromStdString(qd::readText(piece.data.FileName));
}

Qt::ItemFlags RecordFindModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isMarker(data(index, Qt::DisplayRole).toString()))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
