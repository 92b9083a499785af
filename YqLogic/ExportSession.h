// The SDK side of the running export: the connection to the task's devices,
// made on a connection thread, the search of a time range's recordings and
// the download, and their stopping in that order. The export queue drives
// it from the GUI thread and keeps the outcomes; the SDK's callbacks go to
// the functions and user data the queue hands over.
#pragma once

#include <qd/QdClientSDK.h>
#include <yq/YqRecords.h>

class ConnectDeviceThread;
class QObject;

class ExportSession
{
public:
    // The connection thread becomes a child of owner.
    explicit ExportSession(QObject* owner);

    ConnectDeviceThread* connectThread() const { return _thread; }
    // Starts connecting to the task's devices; false when the channel was
    // not resolved to a device.
    bool connect(YQ::_EXPORT_TASK& task);
    // Once the connection thread finished: takes its connection, which is
    // valid when positive.
    int takeConnection();
    // Set while a stop waits for the connection thread.
    bool isCanceling() const { return _canceling; }

    void watchEvents(QdSdkEventCallback callback, void* user);
    // Searches the recordings of the task's range; false when no search
    // started.
    bool searchRange(YQ::_EXPORT_TASK& task, QdSdkRecordCallback callback, void* user);
    // Opens and starts the task's download; false when either failed.
    bool startDownload(YQ::_EXPORT_TASK& task, QdSdkDownloadCallback callback, void* user);

    // Waits for a connection still being made, events running meanwhile.
    void waitForConnection();
    // Stops the download: once this returned no block comes any more.
    void stopDownload();
    void disconnect();
    // Waits for the connection thread to end, at the queue's end.
    void join();

private:
    static void fillPlatformParam(const YQ::_EXPORT_TASK& task, QD_PLAYBACK_PARAM& playback);
    static void fillDeviceParam(YQ::_EXPORT_TASK& task, QD_PLAYBACK_PARAM& playback);

    ConnectDeviceThread* _thread = nullptr;
    int _conHandle = -1;
    int _downloadHandle = -1;
    bool _canceling = false;
};
