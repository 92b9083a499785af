/*
 * Holds the connection and download handles of one export at a time, -1 when there is none. The
 * calls build on each other: connect() starts the thread, takeConnection() stores its handle once
 * it has finished, and the search and download use that handle. After waitForConnection(),
 * stopDownload() and disconnect(), in that order, the same thread serves the next export.
 */
#include "ExportSession.h"

#include "ConnectDeviceThread.h"

#include <sharedata/CSystemInfo.h>

#include <QCoreApplication>

ExportSession::ExportSession(QObject* owner) : _thread(new ConnectDeviceThread(owner))
{
}

bool ExportSession::connect(YQ::_EXPORT_TASK& task)
{
    return _thread->connectDevice(task.DeviceParam, task.DeviceCount) == 0;
}

int ExportSession::takeConnection()
{
    _conHandle = _thread->getConnectHandle();
    qDebug("conHandle:%d", _conHandle);
    return _conHandle;
}

void ExportSession::watchEvents(QdSdkEventCallback callback, void* user)
{
    QdSdkSetEventCallback(_conHandle, callback, user);
}

bool ExportSession::searchRange(YQ::_EXPORT_TASK& task, QdSdkRecordCallback callback, void* user)
{
    QD_SEARCH_RECORD_PARAM search;
    qd::zeroFill(search);
    search.startTime = task.StartTime;
    search.stopTime = task.StopTime;
    search.value8 = 1;
    search.value12 = 1;
    search.recordMode = QD_RECORD_MODE_ALL;
    return QdSdkSearchRecord(_conHandle, &task.ChannelParam, &search, callback, user) >= 0;
}

bool ExportSession::startDownload(YQ::_EXPORT_TASK& task, QdSdkDownloadCallback callback, void* user)
{
    QD_PLAYBACK_PARAM playback;
    // Type 1 asks for a single recorded file, other types for a time range.
    if (task.TaskType == 1)
        fillDeviceParam(task, playback);
    else
        fillPlatformParam(task, playback);
    _downloadHandle = QdSdkDownload(_conHandle, &task.ChannelParam, &playback);
    qDebug("downloadHandle:%d", _downloadHandle);
    if (_downloadHandle <= 0)
        return false;
    QdSdkSetDownloadCallback(_downloadHandle, callback, user);
    const int ret = QdSdkStartDownload(_downloadHandle);
    qDebug("QdSdkStartDownload ret:%d", ret);
    // When only the start failed the handle is kept, so stopDownload() still stops the opened
    // download.
    return ret >= 0;
}

void ExportSession::fillPlatformParam(const YQ::_EXPORT_TASK& task, QD_PLAYBACK_PARAM& playback)
{
    qd::zeroFill(playback);
    CSystemInfo::GetGuid(playback.playGuid, sizeof(playback.playGuid));
    playback.playMode = QD_SEARCH_MODE_BY_TIME;
    playback.startTime = task.StartTime;
    playback.stopTime = task.StopTime;
}

// playback points into the task's own record, so the task must not be freed while playback is in
// use.
void ExportSession::fillDeviceParam(YQ::_EXPORT_TASK& task, QD_PLAYBACK_PARAM& playback)
{
    qd::zeroFill(playback);
    CSystemInfo::GetGuid(playback.playGuid, sizeof(playback.playGuid));
    playback.playMode = QD_SEARCH_MODE_BY_FILE;
    playback.startTime = task.RecordParam.StartTime;
    playback.stopTime = task.RecordParam.StopTime;
    playback.elementCount = 1;
    playback.elements = &task.RecordParam;
}

void ExportSession::waitForConnection()
{
    // Tells the queue's finished slot to take the handle but start nothing.
    _canceling = true;
    if (_thread->isRunning())
        qDebug("################### cancel later");
    // The thread's finished signal blocks until the GUI thread handles it, so a bare wait could
    // hang both. The 5 ms wait keeps the loop from spinning.
    while (_thread->isRunning()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        _thread->wait(5);
    }
    qDebug("################### cancel now");
    _canceling = false;
}

void ExportSession::stopDownload()
{
    if (_downloadHandle > 0)
        QdSdkStopDownload(_downloadHandle);
    _downloadHandle = -1;
}

void ExportSession::disconnect()
{
    if (_conHandle > 0)
        QdSdkDisConnectDevice(_conHandle);
    _conHandle = -1;
}

void ExportSession::join()
{
    _thread->wait();
}
