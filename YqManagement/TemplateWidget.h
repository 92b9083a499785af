// One row of the manual add dialog: a device's address (or a P2P device's
// serial number), port, credentials, channel count and protocol, probed on
// the row's own thread, with the result shown in the row.
#pragma once

#include "LoginUserInfo.h"

#include <YqManagementGlobal.h>

#include <qd/QdRecords.h>

#include <QFrame>

#include <functional>
#include <vector>

class CConnectThread;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class YQMANAGEMENT_EXPORT TemplateWidget : public QFrame
{
    Q_OBJECT

public:
    enum State { Editable = 0, Checking = 1, ConnectOk = 2, ConnectFailed = 3, AlreadyAdded = 4 };
    enum Type { Hardware = 0, P2P = 1 };

    static constexpr int kProgressSteps = 20;
    using DefaultUsersSource = std::function<std::vector<__tagLoginUserInfo>()>;
    // Takes a probe's result to hand to onMyThreadConnectFinished later.
    using ResultPacer = std::function<void(TemplateWidget* row, int state)>;

    TemplateWidget(int type, int index, QWidget* parent = nullptr);
    ~TemplateWidget() override;

    void setData(const __tagQdDeviceNetParam& record);
    // The row's record refreshed from its inputs.
    __tagQdDeviceNetParam data();
    void setTemplateState(int state);
    // Where a probe without a user name takes the default device users
    // from; by default straight from usercfig.ini and the store.
    void setDefaultUsersSource(DefaultUsersSource source) { _defaultUsers = std::move(source); }
    // Without a pacer a probe's result is shown as it arrives.
    void setResultPacer(ResultPacer pacer) { _pacer = std::move(pacer); }
    int state() const { return _state; }
    bool isDataValid() const;
    bool isAdded();

    // The key text as typed, trimmed: empty means the row is empty.
    QString keyText() const;
    bool isChecked() const;
    bool hasThread() const { return _thread != nullptr; }
    bool isProbing() const;

    QCheckBox* checkBox() const { return _checkBox; }
    QLineEdit* keyEdit() const { return _keyEdit; }
    QLineEdit* portEdit() const { return _portEdit; }
    QLineEdit* userEdit() const { return _userEdit; }
    QLineEdit* passwordEdit() const { return _passwordEdit; }
    QComboBox* protocolBox() const { return _protocol; }
    QLineEdit* channelEdit() const { return _channelEdit; }
    QLabel* statusLabel() const { return _status; }
    QProgressBar* progressBar() const { return _progress; }
    QPushButton* tryButton() const { return _tryBtn; }

signals:
    void clicked(int index);

public slots:
    void checkDevice();
    void enableChnInput(const QString& protocol);
    void onMyThreadConnectFinished(int state);
    void onMyThreadStep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onProbeEnded(int state);
    void prepareInputs();
    void setInputsEnabled(bool on);
    void showStatus(const QString& text, const char* colour);
    void selectProtocol(const QString& text);

    QCheckBox* _checkBox = nullptr;
    QLineEdit* _keyEdit = nullptr;
    QLineEdit* _portEdit = nullptr;
    QLineEdit* _userEdit = nullptr;
    QLineEdit* _passwordEdit = nullptr;
    QComboBox* _protocol = nullptr;
    QLineEdit* _channelEdit = nullptr;
    QLabel* _status = nullptr;
    QProgressBar* _progress = nullptr;
    QPushButton* _tryBtn = nullptr;
    CConnectThread* _thread = nullptr;
    int _type = Hardware;
    int _state = Editable;
    __tagQdDeviceNetParam _record;
    int _index = 0;
    QString _p2pWebHost;
    DefaultUsersSource _defaultUsers;
    ResultPacer _pacer;
};
