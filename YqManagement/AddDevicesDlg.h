// The manual add dialog: hardware devices by address and P2P devices by
// serial number, probed row by row ("Next step"), the ones that connected
// and stay checked added to the configuration ("Add"). A 300 ms poll keeps
// the buttons and the count line in step with the rows. The dialog does not
// end while a probe runs: Escape, a close and "Cancel" are refused then.
#pragma once

#include "LoginUserInfo.h"

#include <YqManagementGlobal.h>

#include <qd/QdRecords.h>

#include <QDialog>

#include <deque>
#include <optional>
#include <vector>

class DeviceTable;
class QLabel;
class QPushButton;
class QTimer;

class YQMANAGEMENT_EXPORT AddDevicesDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPollMs = 300;
    // Pre-filled rows beyond the first ones are added this many at a time,
    // each batch in its own turn of the event loop.
    static constexpr int kRowsPerTurn = 16;

    explicit AddDevicesDlg(QWidget* parent = nullptr);

    void initDevices(const std::vector<__tagQdDeviceNetParam>& devices);
    // True while a probe runs, or while the default users are read (the
    // credential store answers in the event loop).
    bool isProbing() const;
    // True while pre-filled rows wait to be added.
    bool isFilling() const { return !_pendingRows.empty(); }
    // The default device users, read once and kept until the operator
    // edits them.
    std::vector<__tagLoginUserInfo> defaultUsers();

    DeviceTable* hardwareTable() const { return _hardware; }
    DeviceTable* p2pTable() const { return _p2p; }
    QLabel* countLabel() const { return _countLabel; }
    QLabel* descriptionLabel() const { return _description; }
    QPushButton* checkButton() const { return _checkBtn; }
    QPushButton* addButton() const { return _addBtn; }
    QPushButton* cancelButton() const { return _cancelBtn; }

public slots:
    void onSetDefualtUserPswLabelClicked(const QString& text);
    void onCheckBtnClicked();
    void onAddBtnClicked();
    void onCancelBtnClicked();
    void onTimeout();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void addPendingRows();
    void showButtons(bool next, bool nextOn, bool add, bool cancelOn, bool count);

    DeviceTable* _hardware = nullptr;
    DeviceTable* _p2p = nullptr;
    QLabel* _description = nullptr;
    QLabel* _countLabel = nullptr;
    QPushButton* _checkBtn = nullptr;
    QPushButton* _addBtn = nullptr;
    QPushButton* _cancelBtn = nullptr;
    QTimer* _timer = nullptr;
    std::optional<std::vector<__tagLoginUserInfo>> _defaultUsers;
    bool _reading = false;
    std::deque<__tagQdDeviceNetParam> _pendingRows;
};
