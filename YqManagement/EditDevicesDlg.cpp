/*
 * Shows one device record as a form and writes the form back into it on Ok. setDlgMode chooses
 * which fields are visible and enabled, setData copies the record into _record and fills the
 * fields, and onOkBtnClicked overwrites _record in place for data() to return. Record members
 * without a field therefore keep the values setData brought. setDlgMode has to come before
 * setData, which reads _mode and may unlock the channel count that setDlgMode locks. Cancel leaves
 * _record as setData set it.
 */
#include "EditDevicesDlg.h"

#include "DeviceProtocols.h"
#include "FieldText.h"

#include <DeviceConversions.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool isFisheye(int type)
{
    return type == QD_DEVICE_TYPE_FISHEYE || type == QD_DEVICE_TYPE_P2P_FISHEYE;
}

} // namespace

EditDevicesDlg::EditDevicesDlg(QWidget* parent) : QDialog(parent)
{
    // Gives data() defined contents even before the first setData.
    qd::zeroFill(_record);
    _nameLabel = new QLabel(tr("Name"), this);
    _nameEdit = new QLineEdit(this);
    _ipLabel = new QLabel(tr("Ip"), this);
    _ipEdit = new QLineEdit(this);
    _portLabel = new QLabel(tr("Port"), this);
    _portEdit = new QLineEdit(this);
    _protocolLabel = new QLabel(tr("Protocol"), this);
    _protocol = new QComboBox(this);
    // Six hardware entries come first, then three cloud ones. Their texts come from the same
    // function that setData uses for its search, so an exact match is possible.
    for (const auto& protocol : device_protocols::kHardware)
        _protocol->addItem(vender_device_to_protocol(protocol.first, protocol.second, true));
    for (__enumQdDeviceType type : device_protocols::kP2PTypes)
        _protocol->addItem(vender_device_to_protocol(QD_VENDER_QUENDRA, type, true));
    _channelLabel = new QLabel(tr("Channel Count"), this);
    _channelEdit = new QLineEdit(this);
    _userEdit = new QLineEdit(this);
    _passwordEdit = new QLineEdit(this);
    _passwordEdit->setEchoMode(QLineEdit::Password);
    _okBtn = new QPushButton(tr("Ok"), this);
    _cancelBtn = new QPushButton(tr("Cancel"), this);
    _okBtn->setFixedSize(80, 22);
    _cancelBtn->setFixedSize(80, 22);

    auto* grid = new QGridLayout();
    // The order of the pairs is the order on the form, from name in grid row 0 to password in row
    // 6. The last two labels need no member, since no mode hides them.
    const std::pair<QWidget*, QWidget*> rows[] = {
        {_nameLabel, _nameEdit},         {_ipLabel, _ipEdit},
        {_portLabel, _portEdit},         {_protocolLabel, _protocol},
        {_channelLabel, _channelEdit},   {new QLabel(tr("User"), this), _userEdit},
        {new QLabel(tr("Password"), this), _passwordEdit},
    };
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(r.first, row, 0);
        grid->addWidget(r.second, row, 1);
        ++row;
    }
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(_okBtn);
    buttons->addWidget(_cancelBtn);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch();
    box->addLayout(buttons);
    setFixedSize(400, 300);
    setObjectName(QStringLiteral("editDevicesDlg"));
    const std::pair<QWidget*, const char*> names[] = {
        {_nameEdit, "nameEdit"},       {_ipEdit, "ipEdit"},         {_portEdit, "portEdit"},
        {_protocol, "protocolBox"},    {_channelEdit, "channelEdit"}, {_userEdit, "userEdit"},
        {_passwordEdit, "passwordEdit"},
    };
    for (const auto& n : names)
        n.first->setObjectName(QLatin1String(n.second));

    connect(_okBtn, &QPushButton::clicked, this, &EditDevicesDlg::onOkBtnClicked);
    connect(_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void EditDevicesDlg::setDlgMode(int mode)
{
    _mode = mode;
    // Any mode value other than CredentialsOnly gives the full form.
    const bool full = mode != CredentialsOnly;
    for (QWidget* widget : std::initializer_list<QWidget*>{_nameLabel, _nameEdit, _ipLabel, _ipEdit, _portLabel,
                                                            _portEdit, _protocolLabel, _protocol, _channelLabel,
                                                            _channelEdit})
        widget->setVisible(full);
    if (full) {
        _nameEdit->setEnabled(true);
        _portEdit->setEnabled(true);
        // Address, protocol and channel count are shown for reading only; setData unlocks the
        // channel count for fisheye devices.
        _ipEdit->setEnabled(false);
        _protocol->setEnabled(false);
        _channelEdit->setEnabled(false);
    }
    _userEdit->setEnabled(true);
    _passwordEdit->setEnabled(true);
}

void EditDevicesDlg::setData(const __tagQdDeviceNetParam& record)
{
    _record = record;
    // The hidden fields stay unfilled in CredentialsOnly mode. onOkBtnClicked tests the same
    // condition, or it would write their blanks over the record's name, address and port.
    if (_mode != CredentialsOnly) {
        _nameEdit->setText(fieldText(record.name));
        _ipEdit->setText(fieldText(record.address));
        _portEdit->setText(QString::number(record.port));
        // findText gives -1 for a pair the list lacks, which leaves the box without a current
        // entry; onOkBtnClicked looks for just that.
        _protocol->setCurrentIndex(_protocol->findText(vender_device_to_protocol(record.vendor, record.deviceType, true),
                                                       Qt::MatchExactly | Qt::MatchCaseSensitive));
        _channelEdit->setText(QString::number(record.channelCount));
    }
    _userEdit->setText(fieldText(record.userName));
    _passwordEdit->setText(fieldText(record.password));
    if (isFisheye(record.deviceType))
        _channelEdit->setEnabled(true);
}

// No input is refused here: text too long for its field is cut, and accept() follows in every
// case.
void EditDevicesDlg::onOkBtnClicked()
{
    if (_mode != CredentialsOnly) {
        writeTrimmed(_record.name, _nameEdit->text());
        writeTrimmed(_record.address, _ipEdit->text());
        // toInt gives 0 for an empty text or one that is not a whole number, and that 0 is stored.
        _record.port = _portEdit->text().trimmed().toInt();
        // Without a current entry the record keeps its protocol: the list
        // has no entry for every pair a device may have.
        if (_protocol->currentIndex() >= 0)
            protocol_to_vender_device(_protocol->currentText(), _record.vendor, _record.deviceType);
        _record.channelCount = _channelEdit->text().trimmed().toInt();
    }
    writeTrimmed(_record.userName, _userEdit->text());
    writeTrimmed(_record.password, _passwordEdit->text());
    // Comes last, so that whoever reacts to the acceptance finds the record complete.
    accept();
}
