// Probes one device on a thread of its own: connects and logs in through
// the client SDK with the record's protocol, or each protocol in turn for
// "Auto", with the record's user or, without a user name, each default
// device user in turn; reads the device's network parameters and hands the
// completed record back. Nothing is logged: the records carry passwords.
// The default users come with the start: the credential store answers
// only in its caller's event loop, and the run has none.
#pragma once

#include "LoginUserInfo.h"

#include <YqManagementGlobal.h>

#include <qd/QdRecords.h>

#include <QThread>

#include <vector>

class YQMANAGEMENT_EXPORT CConnectThread : public QThread
{
    Q_OBJECT

public:
    // The second port taken when a device reports none.
    static constexpr int kDefaultSecondPort = 554;

    explicit CConnectThread(QObject* parent = nullptr);
    // Waits for a run in progress: a thread object must not go while it runs.
    ~CConnectThread() override;

    // Copies the record and starts a run, unless one is running. Without a
    // user name the default device users are read first, on the calling
    // thread.
    void connect(const __tagQdDeviceNetParam& record);
    // The same with the default device users the caller read.
    void connect(const __tagQdDeviceNetParam& record, const std::vector<__tagLoginUserInfo>& defaultUsers);

    // What the last run left: after connectFinished(0) the completed record.
    // Read it only while no run is in progress.
    const __tagQdDeviceNetParam& record() const { return _record; }

    // The protocols "Auto" tries, in order.
    static std::vector<__tagQdDeviceParam> candidates(const __tagQdDeviceParam& device);

signals:
    // 0: a login succeeded; 1: none did.
    void connectFinished(int state);
    void step();

protected:
    void run() override;

private:
    enum class Try { LoggedIn, Failed };

    Try tryLogin(__tagQdDeviceParam& working);
    bool passWithDefaultUsers(const __tagQdDeviceParam& candidate, const std::vector<__tagLoginUserInfo>& users);
    void finishWith(const __tagQdDeviceParam& working);

    __tagQdDeviceNetParam _record;
    std::vector<__tagLoginUserInfo> _defaultUsers;
};
