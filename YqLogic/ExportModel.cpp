/*
 * Runs a list of export tasks one after another and shows them as a table. autoStartDownload()
 * picks the first waiting row when no task is current; startTask() then names the file, arms the
 * writer and connects, and the finished connection leads to the range search or straight to the
 * download. Outcomes that arise on other threads are posted to the GUI thread with the serial of
 * their export, so late ones can be told apart. A running export ends through stopCurDownload(),
 * which sets _curTaskIndex back to -1; until then no other task can start.
 */
#include "ExportModel.h"

#include "ConnectDeviceThread.h"
#include "ExportFileName.h"
#include "ExportTaskMaker.h"
#include "RecordGaps.h"

#include <qd/QdClientSDK.h>
#include <qd/QdEvents.h>

#include <QCoreApplication>
#include <QFile>
#include <QIcon>

#include <algorithm>

namespace {

constexpr int kColumns = 7;
constexpr int kTimerMs = 1000;
constexpr int kNextAfterErrorMs = 200;

} // namespace

// The writer's callbacks may run on the SDK's thread with the writer's mutex held, so they only
// post and leave the queue alone.
ExportModel::ExportModel(QObject* parent)
    : QAbstractTableModel(parent),
      _session(this),
      _writer([this](unsigned serial) { finishLater(serial); },
              [this](unsigned serial, YQ::TaskErrorType error) { failLater(serial, error); })
{
    _timer = new QTimer(this);
    _timer->setInterval(kTimerMs);
    // The connection thread blocks in this signal until the slot has returned. Whenever the GUI
    // thread waits for that thread it must keep handling events, or both wait forever.
    connect(_session.connectThread(), &QThread::finished, this, &ExportModel::onConnectDeviceFinished,
            Qt::BlockingQueuedConnection);
    connect(_timer, &QTimer::timeout, this, &ExportModel::onTimer);
    connect(&_eventHelper, &QdEventHelper::eventReceived, this, &ExportModel::onEventReceived);
}

ExportModel::~ExportModel()
{
    if (_curTaskIndex >= 0)
        cancelTask(_curTaskIndex, false);
    clearTasks();
    // This wait handles no events, so the cancelling above comes first: it lets the finished
    // signal through on which the connection thread may block.
    _session.join();
    // Event copies still queued for this model are released, not leaked.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool ExportModel::createExportTasks(const std::vector<QdRecordElementParam>& records, const QString& taskName,
                                    const QString& savePath)
{
    for (const QdRecordElementParam& piece : records)
        addExportTask(ExportTaskMaker::pieceTask(piece, taskName, savePath));
    return true;
}

bool ExportModel::createExportTasks(const std::vector<char*>& channelGuids, const QDateTime& begin,
                                    const QDateTime& end, const QString& taskName, const QString& savePath)
{
    const auto b = static_cast<uint32_t>(begin.toSecsSinceEpoch());
    const auto e = static_cast<uint32_t>(end.toSecsSinceEpoch());
    for (char* guid : channelGuids) {
        for (const ExportTaskMaker::Range& piece : ExportTaskMaker::pieces(b, e))
            createOnePlatformTask(taskName, savePath, guid, piece.first, piece.second);
    }
    return true;
}

bool ExportModel::createOnePlatformTask(const QString& taskName, const QString& savePath, char* channelGuid,
                                        unsigned int begin, unsigned int end)
{
    return addExportTask(ExportTaskMaker::rangeTask(taskName, savePath, channelGuid, begin, end));
}

// The model owns the heap copy until deleteTask() or clearTasks() frees it, and the copy starts as
// waiting whatever state was passed in. Starting comes after the reset is closed, because it emits
// dataChanged, which must not fall inside a reset.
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
    // Stopped before the state changes: the task is not in the error state yet, so the partial
    // file of a cancelled export stays on disk. Afterwards _curTaskIndex is -1, so setTaskState()
    // does not stop a second time.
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
    // The writer points to the exporting task, so the export is stopped before the task is freed.
    // The next one must not start yet, as the erase may still move its row.
    if (row == _curTaskIndex)
        cancelTask(row, false);
    beginResetModel();
    delete _tasks[static_cast<size_t>(row)];
    _tasks.erase(_tasks.begin() + row);
    // Rows behind the deleted one move up: with row 3 exporting, deleting row 1 makes it row 2.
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
    // While a stop drains its queued events the index is already -1, and only _stopping keeps a
    // new export from starting among them.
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
    if (!ExportFileName::assign(*task, _tasks)) {
        // Without a current row the error state below triggers no stop. The next task is tried
        // from a timer, so a run of failing tasks does not nest calls.
        _curTaskIndex = -1;
        setTaskState(row, YQ::ErrorState, YQ::CreatePathError);
        QTimer::singleShot(kNextAfterErrorMs, this, &ExportModel::onAutoStartTimer);
        return;
    }
    // Index and serial are set before the writer and the connection begin, because their outcomes
    // are checked against both.
    _curTaskIndex = row;
    ++_exportSerial;
    setTaskState(row, YQ::ExportingState, YQ::NoError);
    _writer.begin(task, _exportSerial);
    if (!_session.connect(*task)) {
        // The channel was not resolved to a device: nothing can connect.
        failLater(_exportSerial, YQ::ConnectionCloseError);
        return;
    }
    _timer->start(kTimerMs);
}

// The state is stored before the export is stopped, since stopCurDownload() reads it to decide
// whether the file is removed. Only an ended state on the current row stops anything; starting the
// next task is left to the caller.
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

// Waiting for the connection handles events, so timer ticks and posted outcomes can arrive in the
// middle; their _stopping checks turn them away.
void ExportModel::stopCurDownload()
{
    if (_stopping)
        return;
    _stopping = true;
    // No progress tick may end the task (or start another) while this waits.
    _timer->stop();
    _session.waitForConnection();
    // The download stops first: once that returned no block is written, so
    // the file can be closed.
    _session.stopDownload();
    QString written;
    // True only when this export opened a file, so one that failed before its first block removes
    // nothing.
    if (_writer.end(written)) {
        // A failed export leaves only part of its range: no file is better
        // than one that looks whole.
        const YQ::_EXPORT_TASK* task = _curTaskIndex >= 0 ? _tasks[static_cast<size_t>(_curTaskIndex)] : nullptr;
        if (task != nullptr && task->State == YQ::ErrorState && !written.isEmpty())
            QFile::remove(written);
    }
    _session.disconnect();
    _curTaskIndex = -1;
    // Events of this connection still queued would end the next task:
    // they are taken now, while no task exports, and only released.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    _stopping = false;
}

// Can be called from either thread. An outcome posted for serial 4 that runs once export 5 has
// started does nothing; the index check covers the time when 4 is still the latest serial but its
// export has been stopped.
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

// The writer calls this with its mutex held. Ending the export directly would reach the writer's
// end(), which locks the same mutex, and would stop the download from within its own callback;
// posting lets write() return first.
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
    // Taken ahead of the checks, because the session's disconnect() closes only a handle that was
    // taken.
    const int connection = _session.takeConnection();
    if (_session.isCanceling() || _curTaskIndex < 0)
        return;
    if (connection <= 0) {
        // Posted, because ending the export here would start the next task's connection while the
        // thread is still held by this slot.
        failLater(_exportSerial, YQ::ConnectionCloseError);
        return;
    }
    YQ::_EXPORT_TASK* task = _tasks[static_cast<size_t>(_curTaskIndex)];
    _session.watchEvents(&ExportModel::downloadEventCallback, this);
    if (task->TaskType == 2) {
        searchRange(task);
        return;
    }
    startDownload(task);
}

void ExportModel::searchRange(YQ::_EXPORT_TASK* task)
{
    // Stored before the search starts, as its callback may run before the call returns. The
    // callback reads this atomic copy instead of _exportSerial, which belongs to the GUI thread.
    _searchSerial = _exportSerial;
    // Without a search the download itself finds out.
    if (!_session.searchRange(*task, &ExportModel::rangeSearchCallback, this))
        startDownload(task);
}

// Copies out the start and stop times, so the posted call does not refer to the SDK's array after
// the callback has returned.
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

// Ends the task when the gaps cover its whole range. Otherwise they are kept in the task for
// stateNote(), and the download still asks for the full range.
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

// This can run inside the connection slot, so a failure is posted rather than handled on the spot.
void ExportModel::startDownload(YQ::_EXPORT_TASK* task)
{
    if (!_session.startDownload(*task, &ExportModel::downloadCallback, this))
        failLater(_exportSerial, YQ::OpenStreamError);
}

// Runs on the SDK's thread and touches only the writer, which does its own locking.
int ExportModel::downloadCallback(int, QD_DATA_PARAM* data, void* user)
{
    if (user != nullptr)
        static_cast<ExportModel*>(user)->_writer.write(data);
    return 0;
}

int ExportModel::downloadEventCallback(QD_EVENT_INFO* event, int eventNum, int channelIndex, void* user)
{
    if (user != nullptr)
        static_cast<ExportModel*>(user)->_eventHelper.sendEventInfoToMainThread(event, eventNum, channelIndex);
    return 0;
}

// Only announces the row as changed, so that the view reads the new stamp through data(). The end
// of an export is reported by the writer, not detected here.
void ExportModel::onTimer()
{
    if (_curTaskIndex < 0 || _stopping)
        return;
    const int row = _curTaskIndex;
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

// A failed start, a closed stream or missing video ends the export; other event types have no
// effect. The event is released on every path, also while stopping or when no task exports.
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

// Column 5 carries the task as its internal pointer, which is valid only until the task is
// deleted; that happens inside a model reset.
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
        const uint32_t now = _writer.currentTime(task);
        // Both tests guard unsigned subtractions that would otherwise wrap to huge values. For a
        // range of 1000 to 1600 the span is 600: a stamp of 990 gives 0 here, while below 1250
        // gives 250 and 1605 is held at 600.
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

// The missing recording is tested first, because a NoVideo event can still arrive after a search
// has noted gaps.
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

// An edit is a command, not a stored value: true in column 5 cancels the row and starts the next
// task, true in column 6 deletes the row. False changes nothing but still counts as accepted.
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
