// Runs the client SDK's blocking device connection on a worker thread and
// keeps the handle it returned. The owner starts it again for each
// connection after its finished() signal and reads the handle then.
#pragma once

#include "YqLogicGlobal.h"

#include <qd/QdRecords.h>

#include <QThread>

#include <functional>

class YQLOGIC_EXPORT ConnectDeviceThread : public QThread
{
    Q_OBJECT

public:
    explicit ConnectDeviceThread(QObject* parent = nullptr);
    ~ConnectDeviceThread() override;

    // Copies count (1 or 2) records and starts the thread: 0; -1 for bad
    // arguments or while an attempt still runs.
    int connectDevice(__tagQdDeviceParam* devices, int count);
    // -1 until the first attempt has finished.
    int getConnectHandle() const;
    // The owner's further steps on a connection made (its login, its
    // stream), run on the worker before it finishes, so that they keep the
    // owner's thread free too. Kept for later attempts; set it before
    // connectDevice.
    void setAfterConnect(std::function<void(int handle)> step);

protected:
    void run() override;

private:
    int _conHandle = -1;
    __tagQdDeviceParam _devices[2];
    int _deviceCount = 0;
    std::function<void(int)> _afterConnect;
};
