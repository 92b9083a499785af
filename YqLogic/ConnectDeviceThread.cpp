/*
 * Copies the caller's records before the thread starts, so run works on its own data and the
 * caller's may go away meanwhile.
 */
#include "ConnectDeviceThread.h"

#include <qd/QdClientSDK.h>

ConnectDeviceThread::ConnectDeviceThread(QObject* parent) : QThread(parent)
{
    qd::zeroFill(_devices[0]);
    qd::zeroFill(_devices[1]);
}

ConnectDeviceThread::~ConnectDeviceThread()
{
    // Destroying a running QThread is fatal, so this blocks until the attempt and its further step
    // are over.
    wait();
}

int ConnectDeviceThread::connectDevice(__tagQdDeviceParam* devices, int count)
{
    if (devices == nullptr || count < 1 || count > 2)
        return -1;
    if (isRunning()) {
        qWarning("ConnectDeviceThread::connectDevice(): an attempt still runs");
        return -1;
    }
    for (int i = 0; i < count; ++i)
        _devices[i] = devices[i];
    _deviceCount = count;
    start(QThread::InheritPriority);
    return 0;
}

int ConnectDeviceThread::getConnectHandle() const
{
    return _conHandle;
}

void ConnectDeviceThread::setAfterConnect(std::function<void(int handle)> step)
{
    if (isRunning()) {
        qWarning("ConnectDeviceThread::setAfterConnect(): an attempt still runs");
        return;
    }
    _afterConnect = std::move(step);
}

void ConnectDeviceThread::run()
{
    // Stored before the step runs; a negative handle means failure and skips the step.
    _conHandle = QdSdkConnectDevice(_devices, _deviceCount);
    if (_conHandle >= 0 && _afterConnect)
        _afterConnect(_conHandle);
}
