// Carries events that the shared-data library and the client SDK deliver on
// their own threads over to the GUI thread: the send functions copy the
// record and its payload and emit them; the one receiver gets the signal
// queued in its thread and hands the copy back for release.
#pragma once

#include "YqLogicGlobal.h"
#include "YqMetaTypes.h"

#include <QObject>

class YQLOGIC_EXPORT QdEventHelper : public QObject
{
    Q_OBJECT

public:
    explicit QdEventHelper(QObject* parent = nullptr);
    ~QdEventHelper() override;

    // Any thread. A null info sends nothing.
    void sendEventInfoToMainThread(QD_EVENT_INFO* info, int eventNum, int channelIndex);
    void sendDeviceNetParam(int reqType, int handle, QD_DEVICE_NET_PARAM* param);
    // The receiver's side; null is ignored.
    static void releaseEventInfo(QD_EVENT_INFO* copy);
    static void releaseDeviceNetParam(QD_DEVICE_NET_PARAM* copy);

signals:
    void eventReceived(QD_EVENT_INFO* eventInfo, int eventNum, int channelIndex);
    void deviceNetParamReceived(int reqType, int handle, QD_DEVICE_NET_PARAM* deviceNetParam);
};
