// The client's queue of video exports and the table behind the export list
// page: each task downloads a stretch of one channel's recordings and
// writes it into a local ".mov" file; tasks run one at a time in the order
// they were added. The model lives on the GUI thread; the download's blocks
// are written on the SDK's thread into the exporting task only.
#pragma once

#include "ExportRecordWriter.h"
#include "ExportSession.h"
#include "QdEventHelper.h"
#include "QdRecordElementParam.h"
#include "YqLogicGlobal.h"

#include <yq/YqRecords.h>

#include <QAbstractTableModel>
#include <QDateTime>
#include <QTimer>

#include <atomic>
#include <utility>
#include <vector>

class YQLOGIC_EXPORT ExportModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ExportModel(QObject* parent = nullptr);
    ~ExportModel() override;

    // One task per piece, in order.
    bool createExportTasks(const std::vector<QdRecordElementParam>& records, const QString& taskName,
                           const QString& savePath);
    // Per channel, pieces of at most 1800 seconds; both ends included.
    bool createExportTasks(const std::vector<char*>& channelGuids, const QDateTime& begin, const QDateTime& end,
                           const QString& taskName, const QString& savePath);
    bool createOnePlatformTask(const QString& taskName, const QString& savePath, char* channelGuid, unsigned int begin,
                               unsigned int end);
    bool addExportTask(const YQ::_EXPORT_TASK& task);

    // Only a waiting or exporting task is cancelled.
    void cancelTask(int row, bool startNext);
    // Deleting the exporting task cancels it first.
    void deleteTask(int row);
    void clearTasks();
    // Waiting and exporting tasks.
    int exportTaskNum() const;
    // What the state column's tip says: no record, or what of the range
    // was left out; empty otherwise.
    static QString stateNote(const YQ::_EXPORT_TASK& task);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void exportTaskNumChanged(int num);

private slots:
    void onConnectDeviceFinished();
    void onEventReceived(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex);
    void onTimer();
    void onAutoStartTimer();

private:
    void autoStartDownload();
    int nextWaitingTask() const;
    void startTask(int row);
    void setTaskState(int row, YQ::TaskState state, YQ::TaskErrorType error);
    void stopCurDownload();
    // A time range is searched first: a range without recordings ends at
    // once, one partly recorded notes what it leaves out.
    void searchRange(YQ::_EXPORT_TASK* task);
    void onRangeSearched(unsigned serial, const std::vector<std::pair<uint32_t, uint32_t>>& recordings);
    void startDownload(YQ::_EXPORT_TASK* task);
    // Ends the export started as serial with error, from the event loop:
    // the connection thread may still wait for the GUI thread.
    void failLater(unsigned serial, YQ::TaskErrorType error);
    // Ends the export of that serial as finished, from the event loop.
    void finishLater(unsigned serial);

    static int downloadCallback(int downloadHandle, QD_DATA_PARAM* data, void* user);
    static int downloadEventCallback(QD_EVENT_INFO* event, int eventNum, int channelIndex, void* user);
    static int rangeSearchCallback(QD_RECORD_PARAM* records, void* user);

    QdEventHelper _eventHelper;
    std::vector<YQ::_EXPORT_TASK*> _tasks;
    int _curTaskIndex = -1;
    // The connection, range search and download of the exporting task.
    ExportSession _session;
    QTimer* _timer = nullptr;
    // Set while stopCurDownload runs: nothing re-enters it or ends a task.
    bool _stopping = false;
    // Counts started exports, so a late failure finds out whether its
    // export is still the one running.
    unsigned _exportSerial = 0;
    // The export whose range search runs, read by the search's thread.
    std::atomic<unsigned> _searchSerial{0};

    // The file of the exporting task, written on the SDK's thread.
    ExportRecordWriter _writer;
};
