/*
 * Thumbnail requests collect in _list under _mutex, and a worker thread that runs only while there
 * is work takes them out in batches. run() pauses, takeBatch() moves one channel's requests into a
 * local batch with buffers, and loadBatch() fills them over a device connection and emits
 * picLoaded. That signal blocks the worker until onPicLoaded() has run in the loader's own thread,
 * so the batch can live on the worker's stack. _hasTask, _stopping and _workerActive, guarded by
 * the same mutex, decide whether the worker goes on, ends or must be started.
 */
#include "RecordPicLoader.h"

#include "RecordFindModel.h"

#include <qd/QdClientSDK.h>
#include <sharedata/CClient.h>

#include <QCoreApplication>

#include <atomic>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<int> g_downloadAttempts{0};

constexpr unsigned long kGatherMs = 200;

// Bounded by the field, so a GUID that fills it without a NUL is not read past its end.
bool sameChannel(const QD_RECORD_ELEMENT_PARAM& record, const char* guid)
{
    return std::strncmp(record.ChannelGuid, guid, sizeof(record.ChannelGuid)) == 0;
}

} // namespace

// One batch: the records handed to the SDK, newest first, each with a
// buffer of the size its piece announced.
struct RecordPicLoader::Batch {
    std::vector<QD_RECORD_ELEMENT_PARAM> records;
    std::vector<std::unique_ptr<uint8_t[]>> buffers;
    std::vector<int32_t> room;
    char channelGuid[49] = {};
};

RecordPicLoader::RecordPicLoader(QObject* parent) : QThread(parent)
{
    qRegisterMetaType<QD_RECORD_ELEMENT_PARAM*>("QD_RECORD_ELEMENT_PARAM*");
    // The blocking form keeps the batch alive while the slot reads it; it would deadlock if the
    // signal were emitted from the loader's own thread.
    connect(this, &RecordPicLoader::picLoaded, this, &RecordPicLoader::onPicLoaded, Qt::BlockingQueuedConnection);
}

RecordPicLoader::~RecordPicLoader()
{
    stopDownload();
    wait();
    std::lock_guard<std::mutex> guard(_mutex);
    _list.clear();
}

void RecordPicLoader::setModel(QAbstractItemModel* model)
{
    _model = model;
    std::lock_guard<std::mutex> guard(_mutex);
    _modelKey = model;
}

void RecordPicLoader::addDownloadTask(const QD_RECORD_ELEMENT_PARAM& record)
{
    bool startWorker = false;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _hasTask = true;
        std::memcpy(_channelGuid, record.ChannelGuid, sizeof(_channelGuid));
        _list.push_back(record);
        _list.back().PictureInfo.PictureData = nullptr;
        if (_list.size() > MAX_LIST_NUM)
            _list.pop_front();
        // Decided under the same lock as run()'s exit, so a new request is either seen by the
        // running worker or starts another; none falls between. During a stop it is only queued.
        if (!_workerActive && !_stopping) {
            _workerActive = true;
            startWorker = true;
        }
    }
    if (!startWorker)
        return;
    // A worker that decided to end may still be leaving run(): let it go
    // before starting again.
    wait();
    start(QThread::InheritPriority);
}

void RecordPicLoader::stopDownload()
{
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _hasTask = false;
        _stopping = true;
    }
    // A plain wait() would deadlock: the worker may be blocked in picLoaded until this thread
    // handles its events. The lock is released first, because run() and onPicLoaded() need it.
    while (isRunning()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        wait(5);
    }
    std::lock_guard<std::mutex> guard(_mutex);
    _stopping = false;
    _workerActive = false;
    // Requests that stayed queued are served once the next one comes.
}

void RecordPicLoader::run()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(_mutex);
            if (!_hasTask || _stopping) {
                _workerActive = false;
                return;
            }
            // Noted before the pause and the download, so a setModel() during either makes
            // onPicLoaded() see a different address.
            _batchModel = _modelKey;
        }
        QThread::msleep(kGatherMs);
        Batch batch;
        if (takeBatch(batch))
            loadBatch(batch);
    }
}

bool RecordPicLoader::takeBatch(Batch& batch)
{
    std::lock_guard<std::mutex> guard(_mutex);
    if (_stopping)
        return false;
    if (_list.empty()) {
        _hasTask = false;
        return false;
    }
    // The batch is the newest request's channel: its device serves them.
    // Requests of other channels wait for a later batch.
    std::memcpy(batch.channelGuid, _list.back().ChannelGuid, sizeof(_list.back().ChannelGuid));
    // Walks from newest to oldest; erase() returns the element behind the removed one, so the next
    // --it lands on the one before it. With A1, B1, A2 queued, the batch gets A2, A1 and B1 stays.
    for (auto it = _list.end(); it != _list.begin();) {
        --it;
        if (!sameChannel(*it, batch.channelGuid))
            continue;
        batch.records.push_back(*it);
        it = _list.erase(it);
    }
    _hasTask = !_list.empty();
    if (!_list.empty())
        std::memcpy(_channelGuid, _list.back().ChannelGuid, sizeof(_channelGuid));
    for (QD_RECORD_ELEMENT_PARAM& record : batch.records) {
        const int32_t size = record.PictureInfo.PictureSize;
        std::unique_ptr<uint8_t[]> buffer;
        // A failed allocation or a size of zero or less leaves a null pointer and size 0; the
        // entry stays in the batch, so the indexes of records, buffers and room still match.
        if (size > 0)
            buffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]());
        record.PictureInfo.PictureData = buffer.get();
        record.PictureInfo.PictureSize = buffer ? size : 0;
        batch.room.push_back(record.PictureInfo.PictureSize);
        batch.buffers.push_back(std::move(buffer));
    }
    return true;
}

void RecordPicLoader::loadBatch(Batch& batch)
{
    CClient* client = CClient::GetInstence();
    if (client == nullptr)
        return;
    __tagQdDeviceParam devices[2];
    __tagQdChannelParam channel;
    qd::zeroFill(devices[0]);
    qd::zeroFill(devices[1]);
    qd::zeroFill(channel);
    const int found = client->GetDeviceParam(batch.channelGuid, devices, 2, &channel);
    if (found <= 0)
        return;
    const clock_t began = clock();
    const int connection = QdSdkConnectDevice(devices, found);
    if (connection > 0) {
        const int count = static_cast<int>(batch.records.size());
        // On -1 nothing is emitted; the requests have already left the queue, so those pictures
        // come only when asked for again.
        if (QdSdkDownloadPicture2(connection, batch.records.data(), count) != -1) {
            // A size reported beyond the buffer given is cut to the buffer.
            for (size_t i = 0; i < batch.records.size(); ++i) {
                int32_t& size = batch.records[i].PictureInfo.PictureSize;
                if (size > batch.room[i])
                    size = batch.room[i];
                batch.records[i].PictureInfo.PictureData = batch.buffers[i].get();
            }
            emit picLoaded(batch.records.data(), count);
        }
        QdSdkDisConnectDevice(connection);
        qDebug("Download()%d", ++g_downloadAttempts);
    }
    qDebug("download pic time : %f", static_cast<double>(clock() - began));
}

void RecordPicLoader::onPicLoaded(QD_RECORD_ELEMENT_PARAM* recordParam, int nCount)
{
    const void* batchModel = nullptr;
    {
        std::lock_guard<std::mutex> guard(_mutex);
        batchModel = _batchModel;
    }
    // A model changed (or gone) while the batch loaded drops the batch.
    if (recordParam == nullptr || nCount <= 0 || batchModel == nullptr || _model.isNull() ||
        batchModel != static_cast<const void*>(_model.data()))
        return;
    auto* model = qobject_cast<RecordFindModel*>(_model.data());
    if (model == nullptr)
        return;
    for (int i = 0; i < nCount; ++i) {
        const QD_RECORD_ELEMENT_PARAM& record = recordParam[i];
        if (record.PictureInfo.PictureSize < 1) {
            qDebug("bufSize < 0,pic no find.");
            continue;
        }
        // The bytes belong to the batch and are freed once this slot returns and the worker goes
        // on.
        model->setRecordPicBuffer(record.Index, reinterpret_cast<const char*>(record.PictureInfo.PictureData),
                                  record.PictureInfo.PictureSize);
    }
}
