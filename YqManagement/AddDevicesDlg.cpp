/*
 * Collects device rows in two tables, has the tables probe them and hands the checked records to
 * the added-device model; the dialog is accepted when the model takes them. Pre-filled rows wait
 * in a queue that is emptied over several turns of the event loop, and probing cannot start before
 * it is empty. The tables are not connected to the buttons: onTimeout() reads their state and sets
 * the buttons from it. Both tables draw on one cached list of default users. Reading that list can
 * run the event loop, so the slots check the dialog's state themselves.
 */
#include "AddDevicesDlg.h"

#include "CDevLoginCfg.h"
#include "DefaultDeviceUsers.h"
#include "DeviceTable.h"
#include "InputBlocker.h"

#include <AddedDeviceModel.h>
#include <DeviceConversions.h>
#include <DialogService.h>
#include <YqLogic.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

QGroupBox* group(const QString& title, QWidget* table, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    // The layout reparents the table, so from here on it belongs to the box and no longer directly
    // to the dialog that created it.
    layout->addWidget(table);
    return box;
}

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFixedSize(80, 22);
    return b;
}

} // namespace

AddDevicesDlg::AddDevicesDlg(QWidget* parent) : QDialog(parent)
{
    // Done before the dialog is first shown, because setWindowFlags() hides a window that is
    // already visible. A close can still come from the window system, hence closeEvent().
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                     Qt::WindowCloseButtonHint));
    setFixedSize(910, 580);
    setObjectName(QStringLiteral("addDevicesDlg"));

    auto* title = new QLabel(tr("<p style=\"font-size:18px; color:#3E6C8C;\">Type IP addresses</p>"), this);
    _description = new QLabel(
        tr("<p style=\"font-size:15px;\">Type the IP addresses of the hardware you want to add to your "
           "system.\t\t\t\t\t\t\t\tYou can speed up the scanning process by selecting the appropriate protocol of the "
           "devices.\t\t\t\t\t\t\t\tWe will use your inputed user and password primarily to connect,but if you don't "
           "input them,we will try to use default.\t\t\t\t\t\t\t\t<a href=\"www\">Set defualt user and "
           "password.</a> </p>"),
        this);
    _description->setObjectName(QStringLiteral("descriptionLabel"));
    _description->setWordWrap(true);
    _description->setContentsMargins(0, 10, 0, 15);

    _hardware = new DeviceTable(DeviceTable::Hardware, this);
    _p2p = new DeviceTable(DeviceTable::P2P, this);
    _countLabel = new QLabel(this);
    _countLabel->setObjectName(QStringLiteral("countLabel"));
    _countLabel->setVisible(false);
    _checkBtn = button(tr("Next step"), this);
    _addBtn = button(tr("Add"), this);
    // The first poll comes only after kPollMs, so the constructor itself sets the opening state:
    // "Next step" and "Cancel" shown, "Add" and the count line hidden.
    _addBtn->setVisible(false);
    _cancelBtn = button(tr("Cancel"), this);

    auto* bottom = new QHBoxLayout();
    bottom->addWidget(_countLabel);
    bottom->addStretch();
    bottom->addWidget(_checkBtn);
    bottom->addWidget(_addBtn);
    bottom->addWidget(_cancelBtn);

    auto* box = new QVBoxLayout(this);
    box->setSpacing(10);
    box->setContentsMargins(25, 10, 25, 10);
    box->addWidget(title);
    box->addWidget(_description);
    box->addWidget(group(tr("Add Hardware Devices"), _hardware, this));
    box->addWidget(group(tr("Add P2P Devices"), _p2p, this));
    box->addLayout(bottom);

    connect(_description, &QLabel::linkActivated, this, &AddDevicesDlg::onSetDefualtUserPswLabelClicked);
    connect(_checkBtn, &QPushButton::clicked, this, &AddDevicesDlg::onCheckBtnClicked);
    connect(_addBtn, &QPushButton::clicked, this, &AddDevicesDlg::onAddBtnClicked);
    connect(_cancelBtn, &QPushButton::clicked, this, &AddDevicesDlg::onCancelBtnClicked);
    // The tables share this source, so the list read for one table serves the other as well.
    const TemplateWidget::DefaultUsersSource source = [this] { return defaultUsers(); };
    _hardware->setDefaultUsersSource(source);
    _p2p->setDefaultUsersSource(source);
    _timer = new QTimer(this);
    connect(_timer, &QTimer::timeout, this, &AddDevicesDlg::onTimeout);
    _timer->start(kPollMs);
}

void AddDevicesDlg::initDevices(const std::vector<__tagQdDeviceNetParam>& devices)
{
    // Looked at before the insert: rows still waiting mean that a further turn is already due, and
    // it will reach the new ones too. A second call here would start a second chain of turns
    // beside it.
    const bool queued = !_pendingRows.empty();
    _pendingRows.insert(_pendingRows.end(), devices.begin(), devices.end());
    if (!queued)
        addPendingRows();
}

// Adds one batch and schedules itself while rows remain. With 40 devices, 16 are added within
// initDevices(), 16 in the next turn and 8 in the one after.
void AddDevicesDlg::addPendingRows()
{
    for (int i = 0; i < kRowsPerTurn && !_pendingRows.empty(); ++i) {
        // A copy, since pop_front() destroys the element before the row is made from it.
        const __tagQdDeviceNetParam device = _pendingRows.front();
        _pendingRows.pop_front();
        (qd::isP2PDeviceType(device.deviceType) ? _p2p : _hardware)->addNewRow(device);
    }
    if (!_pendingRows.empty())
        QTimer::singleShot(0, this, &AddDevicesDlg::addPendingRows);
}

bool AddDevicesDlg::isProbing() const
{
    return _reading || !_hardware->isAllFinished() || !_p2p->isAllFinished();
}

std::vector<__tagLoginUserInfo> AddDevicesDlg::defaultUsers()
{
    // The optional tells a list that was read and is empty from one not read yet, so an empty
    // store is not asked again for every probe.
    if (_defaultUsers)
        return *_defaultUsers;
    // The store may run the event loop: the dialog takes no input and
    // does not end meanwhile.
    _reading = true;
    std::vector<__tagLoginUserInfo> users;
    {
        const InputBlocker blocker(this);
        users = DefaultDeviceUsers::readDefault();
    }
    _reading = false;
    _defaultUsers = users;
    return users;
}

void AddDevicesDlg::onSetDefualtUserPswLabelClicked(const QString&)
{
    // The link does nothing during a read, so the settings dialog is not built on top of one that
    // still waits in the event loop.
    if (_reading)
        return;
    _reading = true;
    // Building the settings dialog is guarded like a read of the store. The blocker is held by
    // pointer because it must go before the dialog runs, while the dialog built under it lives on.
    auto blocker = std::make_unique<InputBlocker>(this);
    CDevLoginCfg dialog(this);
    blocker.reset();
    _reading = false;
    DialogService::current().run(dialog);
    // The next probe takes the list as the operator left it.
    _defaultUsers.reset();
}

void AddDevicesDlg::onCheckBtnClicked()
{
    // Every row is there before any is probed.
    if (isFilling())
        return;
    _hardware->startChecking();
    _p2p->startChecking();
}

void AddDevicesDlg::onAddBtnClicked()
{
    // A probe started since the last poll ("Try again") holds the dialog.
    if (isProbing())
        return;
    // Both tables' records go to the model in one call, hardware first, so one answer covers them
    // all. On a refusal the dialog stays open with its rows.
    std::vector<__tagQdDeviceNetParam> records = _hardware->getCheckedDeviceParam();
    for (const __tagQdDeviceNetParam& record : _p2p->getCheckedDeviceParam())
        records.push_back(record);
    setCursor(Qt::WaitCursor);
    const bool added = yqAddedDeviceModel()->addDevice(records);
    setCursor(Qt::ArrowCursor);
    if (!added) {
        DialogService::current().ask(
            this,
            DialogMessage::withTexts(QMessageBox::Warning, tr("Add Devices"),
                                     tr("The devices could not be added: the configuration refused them. Nothing was "
                                        "added."),
                                     {tr("Ok")}));
        return;
    }
    accept();
}

void AddDevicesDlg::onCancelBtnClicked()
{
    reject();
}

// "Cancel" comes here through its slot, and Escape through QDialog's own key handling, so one
// check covers both.
void AddDevicesDlg::reject()
{
    // Ending now would destroy a probe thread that runs.
    if (isProbing())
        return;
    QDialog::reject();
}

void AddDevicesDlg::closeEvent(QCloseEvent* event)
{
    if (isProbing()) {
        // An ignored close event leaves the window open; the operator can close it once the probes
        // have finished.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Sets every button on each poll, so no state is left over from the last one. "Add" is enabled
// whenever it is shown, while "Next step" can be shown disabled.
void AddDevicesDlg::showButtons(bool next, bool nextOn, bool add, bool cancelOn, bool count)
{
    _checkBtn->setVisible(next);
    _checkBtn->setEnabled(nextOn);
    _addBtn->setVisible(add);
    _addBtn->setEnabled(add);
    _cancelBtn->setVisible(true);
    _cancelBtn->setEnabled(cancelOn);
    _countLabel->setVisible(count);
}

// The first matching state wins: rows being filled in, rows not probed yet, a probe running, then
// the result. Unprobed rows come before a running probe, so "Cancel" can be enabled during one;
// reject() still refuses it.
void AddDevicesDlg::onTimeout()
{
    if (isFilling()) {
        showButtons(true, false, false, true, false);
        return;
    }
    if (_hardware->hasNew() || _p2p->hasNew()) {
        showButtons(true, true, false, true, false);
        return;
    }
    if (isProbing()) {
        showButtons(true, false, false, false, false);
        return;
    }
    const int total = _hardware->getTotalDeviceCount() + _p2p->getTotalDeviceCount();
    const int checked = _hardware->getCheckedDeviceCount() + _p2p->getCheckedDeviceCount();
    // With 3 of 5 rows checked, "Add" and the count line replace "Next step". With none checked,
    // "Next step" comes back enabled and the other two are hidden.
    showButtons(checked == 0, checked == 0, checked != 0, true, checked != 0);
    _countLabel->setText(tr("%1 of %2 device(s) will be added to your system.").arg(checked).arg(total));
}
