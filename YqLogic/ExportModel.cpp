#include "ExportModel.h"

#include "DeviceConversions.h"
#include "RecordGaps.h"
#include "SafeFileName.h"

#include <qd/QdClientSDK.h>
#include <qd/QdEvents.h>
#include <sharedata/CClient.h>
#include <sharedata/CSystemInfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kPieceSeconds = 1800;
constexpr int kColumns = 7;
constexpr int kTimerMs = 1000;
constexpr int kNextAfterErrorMs = 200;
constexpr int kMaxNameSuffix = 9999;

int lookUpDevices(const char* channelGuid, YQ::_EXPORT_TASK& task, int room)
{
    CClient* client = CClient::GetInstence();
    if (client == nullptr || channelGuid == nullptr)
        return 0;
    char guid[49] = {};
    std::memcpy(guid, channelGuid, strnlen(channelGuid, 48));
    return client->GetDeviceParam(guid, task.DeviceParam, room, &task.ChannelParam);
}

QString fileTime(uint32_t seconds)
{
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds);
    return time.isValid() ? time.toString("yyyyMMddHHmmss") : QString();
}

} // namespace

ExportModel::ExportModel(QObject* parent) : QAbstractTableModel(parent)
{
    _conThread = new ConnectDeviceThread(this);
    _timer = new QTimer(this);
    _timer->setInterval(kTimerMs);
    connect(_conThread, &QThread::finished, this, &ExportModel::onConnectDeviceFinished,
            Qt::BlockingQueuedConnection);
    connect(_timer, &QTimer::timeout, this, &ExportModel::onTimer);
    connect(&_eventHelper, &QdEventHelper::eventReceived, this, &ExportModel::onEventReceived);
}

ExportModel::~ExportModel()
{
    if (_curTaskIndex >= 0)
        cancelTask(_curTaskIndex, false);
    clearTasks();
    _conThread->wait();
    // Event copies still queued for this model are released, not leaked.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool ExportModel::createExportTasks(const std::vector<QdRecordElementParam>& records, const QString& taskName,
                                    const QString& savePath)
{
    for (const QdRecordElementParam& piece : records) {
        YQ::_EXPORT_TASK task;
        task.TaskName = taskName;
        task.SavePath = savePath;
        task.CreateTime = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
        task.StartTime = piece.data.StartTime;
        task.StopTime = piece.data.StopTime;
        task.TaskType = 1;
        task.RecordParam = piece.data;
        // The holder keeps its thumbnail; the task never points at it.
        task.RecordParam.PictureInfo.PictureData = nullptr;
        task.DeviceCount = lookUpDevices(piece.data.ChannelGuid, task, 2);
        // A cloud camera is reached directly, not through the server.
        if (task.DeviceCount >= 2 && qd::isP2PDeviceType(task.DeviceParam[1].deviceType))
            task.DeviceCount = lookUpDevices(piece.data.ChannelGuid, task, 1);
        addExportTask(task);
    }
    return true;
}

bool ExportModel::createExportTasks(const std::vector<char*>& channelGuids, const QDateTime& begin,
                                    const QDateTime& end, const QString& taskName, const QString& savePath)
{
    const auto b = static_cast<uint32_t>(begin.toSecsSinceEpoch());
    const auto e = static_cast<uint32_t>(end.toSecsSinceEpoch());
    for (char* guid : channelGuids) {
        if (e - b > kPieceSeconds) {
            uint32_t a = b;
            uint32_t z = b + kPieceSeconds;
            while (z <= e) {
                createOnePlatformTask(taskName, savePath, guid, a, z);
                a = z + 1;
                z = a + kPieceSeconds;
            }
            if (a <= e)
                createOnePlatformTask(taskName, savePath, guid, a, e);
        } else {
            createOnePlatformTask(taskName, savePath, guid, b, e);
        }
    }
    return true;
}

bool ExportModel::createOnePlatformTask(const QString& taskName, const QString& savePath, char* channelGuid,
                                        unsigned int begin, unsigned int end)
{
    YQ::_EXPORT_TASK task;
    task.TaskName = taskName;
    task.SavePath = savePath;
    task.CreateTime = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
    task.StartTime = begin;
    task.StopTime = end;
    task.TaskType = 2;
    task.DeviceCount = lookUpDevices(channelGuid, task, 2);
    return addExportTask(task);
}

bool ExportModel::addExportTask(const YQ::_EXPORT_TASK& task)
{
    beginResetModel();
    auto* copy = new YQ::_EXPORT_TASK(task);
    copy->State = YQ::WaitingState;
    _tasks.push_back(copy);
    endResetModel();
    autoStartDownload();
    return true;
}

void ExportModel::cancelTask(int row, bool startNext)
{
    if (row < 0 || row >= static_cast<int>(_tasks.size()))
        return;
    const YQ::TaskState state = _tasks[static_cast<size_t>(row)]->State;
    if (state != YQ::WaitingState && state != YQ::ExportingState)
        return;
    if (row == _curTaskIndex)
        stopCurDownload();
    setTaskState(row, YQ::CancelState, YQ::NoError);
    if (startNext)
        autoStartDownload();
}

void ExportModel::deleteTask(int row)
{
    if (row < 0 || row >= static_cast<int>(_tasks.size()))
        return;
    if (row == _curTaskIndex)
        cancelTask(row, false);
    beginResetModel();
    delete _tasks[static_cast<size_t>(row)];
    _tasks.erase(_tasks.begin() + row);
    if (_curTaskIndex > row)
        --_curTaskIndex;
    endResetModel();
    autoStartDownload();
}

void ExportModel::clearTasks()
{
    if (_curTaskIndex >= 0)
        cancelTask(_curTaskIndex, false);
    beginResetModel();
    for (YQ::_EXPORT_TASK* task : _tasks)
        delete task;
    _tasks.clear();
    endResetModel();
    emit exportTaskNumChanged(exportTaskNum());
}

int ExportModel::exportTaskNum() const
{
    int open = 0;
    for (const YQ::_EXPORT_TASK* task : _tasks)
        open += task->State == YQ::WaitingState || task->State == YQ::ExportingState ? 1 : 0;
    return open;
}

void ExportModel::autoStartDownload()
{
    emit exportTaskNumChanged(exportTaskNum());
    if (_curTaskIndex != -1 || _stopping || _tasks.empty())
        return;
    const int row = nextWaitingTask();
    if (row >= 0)
        startTask(row);
}

void ExportModel::onAutoStartTimer()
{
    autoStartDownload();
}

int ExportModel::nextWaitingTask() const
{
    for (size_t row = 0; row < _tasks.size(); ++row) {
        if (_tasks[row]->State == YQ::WaitingState)
            return static_cast<int>(row);
    }
    return -1;
}

void ExportModel::startTask(int row)
{
    YQ::_EXPORT_TASK* task = _tasks[static_cast<size_t>(row)];
    if (!createFullFileName(task)) {
        _curTaskIndex = -1;
        setTaskState(row, YQ::ErrorState, YQ::CreatePathError);
        QTimer::singleShot(kNextAfterErrorMs, this, &ExportModel::onAutoStartTimer);
        return;
    }
    _curTaskIndex = row;
    ++_exportSerial;
    setTaskState(row, YQ::ExportingState, YQ::NoError);
    {
        std::lock_guard<std::mutex> guard(_writeMutex);
        _writeTask = task;
        _writePath = task->FullFileName.toUtf8();
        _recordHandle = -1;
        _createFailed = false;
        _writeSerial = _exportSerial;
    }
    if (_conThread->connectDevice(task->DeviceParam, task->DeviceCount) != 0) {
        // The channel was not resolved to a device: nothing can connect.
        failLater(_exportSerial, YQ::ConnectionCloseError);
        return;
    }
    _timer->start(kTimerMs);
}

bool ExportModel::createFullFileName(YQ::_EXPORT_TASK* task)
{
    if (!task->FullFileName.isEmpty())
        return true;
    const QString separator = QDir::separator();
    QString folder = task->SavePath;
    if (!folder.endsWith(separator))
        folder += separator;
    folder += SafeFileName::component(QString::fromStdString(qd::readText(task->ChannelParam.name)));
    if (!folder.endsWith(separator))
        folder += separator;
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return false;
    const QString start = fileTime(task->StartTime);
    const QString stop = fileTime(task->StopTime);
    const QString name = start.isEmpty() || stop.isEmpty() ? QString("empty time") : start + "_" + stop;
    task->FullFileName = freeFileName(folder + name, task);
    return true;
}

QString ExportModel::freeFileName(const QString& stem, const YQ::_EXPORT_TASK* task) const
{
    // A name held by a file or by another task would be overwritten: the
    // export takes the first free numbered one instead.
    auto taken = [&](const QString& path) {
        if (QFileInfo::exists(path))
            return true;
        return std::any_of(_tasks.begin(), _tasks.end(),
                           [&](const YQ::_EXPORT_TASK* other) { return other != task && other->FullFileName == path; });
    };
    QString path = stem + ".mov";
    for (int suffix = 1; taken(path) && suffix <= kMaxNameSuffix; ++suffix)
        path = stem + "_" + QString::number(suffix) + ".mov";
    return path;
}

void ExportModel::setTaskState(int row, YQ::TaskState state, YQ::TaskErrorType error)
{
    if (row < 0 || row >= static_cast<int>(_tasks.size()))
        return;
    YQ::_EXPORT_TASK* task = _tasks[static_cast<size_t>(row)];
    task->State = state;
    task->ErrorType = error;
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
    const bool ended = state == YQ::FinishedState || state == YQ::CancelState || state == YQ::ErrorState;
    if (ended && row == _curTaskIndex)
        stopCurDownload();
}

void ExportModel::stopCurDownload()
{
    if (_stopping)
        return;
    _stopping = true;
    // No progress tick may end the task (or start another) while this waits.
    _timer->stop();
    _canceling = true;
    if (_conThread->isRunning())
        qDebug("################### cancel later");
    while (_conThread->isRunning()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        _conThread->wait(5);
    }
    qDebug("################### cancel now");
    _canceling = false;
    // The download stops first: once that returned no block is written, so
    // the file can be closed.
    if (_downloadHandle > 0)
        QdSdkStopDownload(_downloadHandle);
    _downloadHandle = -1;
    int recordHandle = -1;
    QString written;
    {
        std::lock_guard<std::mutex> guard(_writeMutex);
        recordHandle = _recordHandle;
        _recordHandle = -1;
        if (_writeTask != nullptr)
            written = _writeTask->FullFileName;
        _writeTask = nullptr;
        _writePath.clear();
    }
    if (recordHandle != -1) {
        QdSdkCloseRecord(recordHandle);
        // A failed export leaves only part of its range: no file is better
        // than one that looks whole.
        const YQ::_EXPORT_TASK* task = _curTaskIndex >= 0 ? _tasks[static_cast<size_t>(_curTaskIndex)] : nullptr;
        if (task != nullptr && task->State == YQ::ErrorState && !written.isEmpty())
            QFile::remove(written);
    }
    if (_conHandle > 0)
        QdSdkDisConnectDevice(_conHandle);
    _conHandle = -1;
    _curTaskIndex = -1;
    // Events of this connection still queued would end the next task:
    // they are taken now, while no task exports, and only released.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    _stopping = false;
}

void ExportModel::failLater(unsigned serial, YQ::TaskErrorType error)
{
    QMetaObject::invokeMethod(
        this,
        [this, serial, error] {
            if (serial != _exportSerial || _curTaskIndex < 0 || _stopping)
                return;
            setTaskState(_curTaskIndex, YQ::ErrorState, error);
            autoStartDownload();
        },
        Qt::QueuedConnection);
}

void ExportModel::finishLater(unsigned serial)
{
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            if (serial != _exportSerial || _curTaskIndex < 0 || _stopping)
                return;
            setTaskState(_curTaskIndex, YQ::FinishedState, YQ::NoError);
            autoStartDownload();
        },
        Qt::QueuedConnection);
}

void ExportModel::onConnectDeviceFinished()
{
    _conHandle = _conThread->getConnectHandle();
    qDebug("conHandle:%d", _conHandle);
    if (_canceling || _curTaskIndex < 0)
        return;
    if (_conHandle <= 0) {
        failLater(_exportSerial, YQ::ConnectionCloseError);
        return;
    }
    YQ::_EXPORT_TASK* task = _tasks[static_cast<size_t>(_curTaskIndex)];
    QdSdkSetEventCallback(_conHandle, &ExportModel::downloadEventCallback, this);
    if (task->TaskType == 2) {
        searchRange(task);
        return;
    }
    startDownload(task);
}

void ExportModel::searchRange(YQ::_EXPORT_TASK* task)
{
    QD_SEARCH_RECORD_PARAM search;
    qd::zeroFill(search);
    search.startTime = task->StartTime;
    search.stopTime = task->StopTime;
    search.value8 = 1;
    search.value12 = 1;
    search.recordMode = QD_RECORD_MODE_ALL;
    _searchSerial = _exportSerial;
    // Without a search the download itself finds out.
    if (QdSdkSearchRecord(_conHandle, &task->ChannelParam, &search, &ExportModel::rangeSearchCallback, this) < 0)
        startDownload(task);
}

int ExportModel::rangeSearchCallback(QD_RECORD_PARAM* records, void* user)
{
    if (user == nullptr)
        return 0;
    auto* self = static_cast<ExportModel*>(user);
    // A failed search and one that found nothing both leave no recording.
    std::vector<std::pair<uint32_t, uint32_t>> found;
    for (int i = 0; records != nullptr && records->elements != nullptr && i < records->count; ++i)
        found.emplace_back(records->elements[i].StartTime, records->elements[i].StopTime);
    const unsigned serial = self->_searchSerial;
    // The connection is closed before the model goes, and its close waits
    // for this callback: the model is there while the result is posted.
    QMetaObject::invokeMethod(
        self, [self, serial, found] { self->onRangeSearched(serial, found); }, Qt::QueuedConnection);
    return 0;
}

void ExportModel::onRangeSearched(unsigned serial, const std::vector<std::pair<uint32_t, uint32_t>>& recordings)
{
    if (serial != _exportSerial || _curTaskIndex < 0 || _stopping)
        return;
    YQ::_EXPORT_TASK* task = _tasks[static_cast<size_t>(_curTaskIndex)];
    std::vector<RecordGaps::Span> gaps = RecordGaps::leftOut(task->StartTime, task->StopTime, recordings);
    if (RecordGaps::wholeRange(task->StartTime, task->StopTime, gaps)) {
        qDebug("export: no record from %u to %u", task->StartTime, task->StopTime);
        setTaskState(_curTaskIndex, YQ::ErrorState, YQ::NoRecordError);
        autoStartDownload();
        return;
    }
    task->LeftOut = gaps;
    startDownload(task);
}

void ExportModel::startDownload(YQ::_EXPORT_TASK* task)
{
    QD_PLAYBACK_PARAM playback;
    if (task->TaskType == 1)
        initDeviceParam(task, &playback);
    else
        initPlatformParam(task, &playback);
    _downloadHandle = QdSdkDownload(_conHandle, &task->ChannelParam, &playback);
    qDebug("downloadHandle:%d", _downloadHandle);
    if (_downloadHandle <= 0) {
        failLater(_exportSerial, YQ::OpenStreamError);
        return;
    }
    QdSdkSetDownloadCallback(_downloadHandle, &ExportModel::downloadCallback, this);
    const int ret = QdSdkStartDownload(_downloadHandle);
    qDebug("QdSdkStartDownload ret:%d", ret);
    if (ret < 0)
        failLater(_exportSerial, YQ::OpenStreamError);
}

void ExportModel::initPlatformParam(YQ::_EXPORT_TASK* task, QD_PLAYBACK_PARAM* playback)
{
    qd::zeroFill(*playback);
    CSystemInfo::GetGuid(playback->playGuid, sizeof(playback->playGuid));
    playback->playMode = QD_SEARCH_MODE_BY_TIME;
    playback->startTime = task->StartTime;
    playback->stopTime = task->StopTime;
}

void ExportModel::initDeviceParam(YQ::_EXPORT_TASK* task, QD_PLAYBACK_PARAM* playback)
{
    qd::zeroFill(*playback);
    CSystemInfo::GetGuid(playback->playGuid, sizeof(playback->playGuid));
    playback->playMode = QD_SEARCH_MODE_BY_FILE;
    playback->startTime = task->RecordParam.StartTime;
    playback->stopTime = task->RecordParam.StopTime;
    playback->elementCount = 1;
    playback->elements = &task->RecordParam;
}

int ExportModel::downloadCallback(int downloadHandle, QD_DATA_PARAM* data, void* user)
{
    if (user != nullptr)
        static_cast<ExportModel*>(user)->setDownloadData(downloadHandle, data);
    return 0;
}

int ExportModel::downloadEventCallback(QD_EVENT_INFO* event, int eventNum, int channelIndex, void* user)
{
    if (user != nullptr)
        static_cast<ExportModel*>(user)->_eventHelper.sendEventInfoToMainThread(event, eventNum, channelIndex);
    return 0;
}

void ExportModel::setDownloadData(int, QD_DATA_PARAM* data)
{
    qDebug("callback setDownloadData()");
    if (data == nullptr)
        return;
    std::lock_guard<std::mutex> guard(_writeMutex);
    if (_writeTask == nullptr)
        return;
    if (data->data == nullptr) {
        // The download's last block: the file is whole now, not on the
        // next progress tick (a download outruns real time).
        _writeTask->CurrentTime = data->header.timeStamp;
        finishLater(_writeSerial);
        return;
    }
    if (!_writePath.isEmpty() && !_createFailed) {
        if (_recordHandle == -1) {
            QD_EXPORT_RECORD_PARAM record;
            qd::zeroFill(record);
            // A path the record cannot hold whole is not cut short.
            if (static_cast<size_t>(_writePath.size()) < sizeof(record.path)) {
                qd::writeText(record.path, _writePath.toStdString());
                record.fileType = 3;
                _recordHandle = QdSdkCreateRecord(&record);
            }
            qDebug("QdSdkCreateRecord %d.", _recordHandle);
            if (_recordHandle <= 0) {
                _recordHandle = -1;
                _createFailed = true;
                failLater(_writeSerial, YQ::CreatePathError);
            }
        }
        if (_recordHandle != -1) {
            const int ret = QdSdkInputRecordData(_recordHandle, data);
            qDebug("write data %d,ret:%d.", static_cast<int>(data->header.timeStamp), ret);
        }
    }
    _writeTask->CurrentTime = data->header.timeStamp;
}

uint32_t ExportModel::currentTime(const YQ::_EXPORT_TASK* task) const
{
    std::lock_guard<std::mutex> guard(_writeMutex);
    return task->CurrentTime;
}

void ExportModel::onTimer()
{
    if (_curTaskIndex < 0 || _stopping)
        return;
    const int row = _curTaskIndex;
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

void ExportModel::onEventReceived(QD_EVENT_INFO* eventInfo, int, int)
{
    if (eventInfo != nullptr && _curTaskIndex >= 0 && !_stopping) {
        if (eventInfo->type == qd::stream_event::StartFailed) {
            setTaskState(_curTaskIndex, YQ::ErrorState, YQ::OpenStreamError);
            autoStartDownload();
        } else if (eventInfo->type == qd::stream_event::Closed) {
            setTaskState(_curTaskIndex, YQ::ErrorState, YQ::ConnectionCloseError);
            autoStartDownload();
        } else if (eventInfo->type == qd::stream_event::NoVideo) {
            // The server found no recording of the range.
            setTaskState(_curTaskIndex, YQ::ErrorState, YQ::NoRecordError);
            autoStartDownload();
        }
    }
    QdEventHelper::releaseEventInfo(eventInfo);
}

int ExportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(_tasks.size());
}

int ExportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QModelIndex ExportModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column, column == 5 ? _tasks[static_cast<size_t>(row)] : nullptr);
}

QVariant ExportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(_tasks.size()))
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role == Qt::DecorationRole)
        return QIcon();
    const YQ::_EXPORT_TASK* task = _tasks[static_cast<size_t>(index.row())];
    if (role == Qt::ToolTipRole && index.column() == 5)
        return stateNote(*task);
    // The names are cut to their columns' widths: whole in the tip.
    if (role == Qt::ToolTipRole && (index.column() == 1 || index.column() == 2))
        return data(index, Qt::DisplayRole);
    if (role != Qt::DisplayRole)
        return QVariant();
    const uint32_t span = task->StopTime - task->StartTime;
    switch (index.column()) {
    case 0:
        return task->CreateTime;
    case 1:
        return task->TaskName;
    case 2:
        return QString::fromStdString(qd::readText(task->ChannelParam.name));
    case 3:
        return span;
    case 4: {
        // Blocks stamped before the start (a key frame's pre-roll) or after
        // the stop show no more than the range.
        const uint32_t now = currentTime(task);
        if (now <= task->StartTime || task->StopTime < task->StartTime)
            return 0u;
        return std::min(now - task->StartTime, span);
    }
    case 5:
    case 6:
        return static_cast<int>(task->State);
    default:
        return QVariant();
    }
}

QString ExportModel::stateNote(const YQ::_EXPORT_TASK& task)
{
    if (task.State == YQ::ErrorState && task.ErrorType == YQ::NoRecordError)
        return tr("No record");
    if (task.LeftOut.empty())
        return QString();
    return tr("No record, left out: %1").arg(RecordGaps::text(task.LeftOut));
}

QVariant ExportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QString(" %1 ").arg(section + 1);
    switch (section) {
    case 0:
        return tr("Create Time");
    case 1:
        return tr("Task Name");
    case 2:
        return tr("Channel Name");
    case 3:
        return tr("Total Time");
    case 4:
        return tr("Progress");
    case 5:
        return tr("State");
    case 6:
        return QString();
    default:
        return QVariant();
    }
}

Qt::ItemFlags ExportModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 5 || index.column() == 6)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool ExportModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || (index.column() != 5 && index.column() != 6))
        return false;
    if (value.toBool()) {
        if (index.column() == 5)
            cancelTask(index.row(), true);
        else
            deleteTask(index.row());
    }
    return true;
}
