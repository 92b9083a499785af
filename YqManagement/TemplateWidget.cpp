/*
 * Takes one device row through its states: checkDevice() gathers the inputs into the row's record
 * and starts a probe, and the result either fills the row or offers another try.
 * setTemplateState() decides what is shown and enabled in each state, and enableChnInput() fits
 * the channel field to the protocol chosen. data() and setData() move values between the inputs
 * and the record, which also carries fields no input shows. A probe's steps move the progress bar,
 * while its result goes through the pacer when one is set.
 */
#include "TemplateWidget.h"

#include "CConnectThread.h"
#include "DefaultDeviceUsers.h"
#include "DeviceProtocols.h"
#include "FieldText.h"

#include <ClientParams.h>
#include <DeviceConversions.h>
#include <NetDeviceModel.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

const char* const kIpv4 = "(?:(?:25[0-5]|2[0-4]\\d|((1\\d{2})|([1-9]?\\d)))\\.){3}(?:25[0-5]|2[0-4]\\d|((1\\d{2})|([1-9]?"
                          "\\d)))";
constexpr int kMaxCredential = 21;

template <typename W>
W* sized(W* widget, int width, int height, const char* name)
{
    widget->setFixedSize(width, height);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Empty or non-numeric text, or a number too large for int, gives 0.
int number(const QString& text)
{
    return text.trimmed().toInt();
}

} // namespace

// A type other than P2P is taken as Hardware. The widgets must all exist before the last call,
// since setTemplateState() touches them and fills the protocol list, whose change signal is
// connected just before.
TemplateWidget::TemplateWidget(int type, int index, QWidget* parent)
    : QFrame(parent), _type(type == P2P ? P2P : Hardware), _index(index)
{
    // Zeroed because data() writes only some of the fields but returns the whole record.
    qd::zeroFill(_record);
    if (_type == P2P)
        _p2pWebHost = ClientParams().p2pWebHost();
    _checkBox = sized(new QCheckBox(this), 16, 22, "CellPannel");
    _checkBox->setFocusPolicy(Qt::NoFocus);
    _keyEdit = sized(new QLineEdit(this), 100, 22, "CellPannel");
    _keyEdit->installEventFilter(this);
    _portEdit = sized(new QLineEdit(QStringLiteral("80"), this), 45, 22, "CellPannel");
    _portEdit->setValidator(new QIntValidator(1, 65535, _portEdit));
    _userEdit = sized(new QLineEdit(this), 80, 22, "CellPannel");
    _userEdit->setMaxLength(kMaxCredential);
    _passwordEdit = sized(new QLineEdit(this), 80, 22, "CellPannel");
    _passwordEdit->setMaxLength(kMaxCredential);
    _passwordEdit->setEchoMode(QLineEdit::Password);
    _protocol = sized(new QComboBox(this), 135, 22, "CellPannel");
    _channelEdit = sized(new QLineEdit(QStringLiteral("1"), this), 80, 22, "CellPannel");
    _channelEdit->setValidator(new QIntValidator(1, 255, _channelEdit));
    _status = sized(new QLabel(this), 220, 22, "lbStatus");
    _progress = sized(new QProgressBar(this), 220, 20, "pbProgress");
    _progress->setAlignment(Qt::AlignCenter);
    _progress->setFormat(tr("Connecting..."));
    _tryBtn = sized(new QPushButton(tr("Try again"), this), 60, 22, "btnTry");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* widget : std::initializer_list<QWidget*>{_checkBox, _keyEdit, _portEdit, _userEdit, _passwordEdit,
                                                            _channelEdit, _protocol, _status})
        layout->addWidget(widget);
    layout->addWidget(_progress, 0, Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(_tryBtn);

    connect(_protocol, &QComboBox::currentTextChanged, this, &TemplateWidget::enableChnInput);
    connect(_tryBtn, &QPushButton::clicked, this, &TemplateWidget::checkDevice);
    setTemplateState(Editable);
}

TemplateWidget::~TemplateWidget() = default;

void TemplateWidget::setInputsEnabled(bool on)
{
    for (QWidget* input : std::initializer_list<QWidget*>{_keyEdit, _portEdit, _userEdit, _passwordEdit, _protocol,
                                                           _channelEdit})
        input->setEnabled(on);
}

void TemplateWidget::showStatus(const QString& text, const char* colour)
{
    _status->setText(text);
    _status->setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(QLatin1String(colour)));
    _status->setVisible(true);
    _status->setEnabled(true);
}

// The status label is hidden first, and showStatus() brings it back for the three states that have
// a text. Entering Editable also rebuilds the protocol list, so an earlier choice falls back to
// the first entry; the other states leave the list alone.
void TemplateWidget::setTemplateState(int state)
{
    _state = state;
    const bool ok = state == ConnectOk;
    _checkBox->setVisible(true);
    _checkBox->setEnabled(ok);
    _checkBox->setChecked(ok);
    setInputsEnabled(state != Checking && state != ConnectOk);
    _status->setVisible(false);
    _status->setEnabled(false);
    _progress->setVisible(state == Checking);
    _progress->setEnabled(state == Checking);
    _tryBtn->setVisible(state == ConnectFailed);
    _tryBtn->setEnabled(state == ConnectFailed);
    if (state == Checking) {
        _progress->setRange(0, kProgressSteps);
        // Starts at 0 to 4, as the bound 5 is excluded; from 4, sixteen steps fill the bar's 20.
        _progress->setValue(static_cast<int>(QRandomGenerator::global()->bounded(5)));
    } else if (state == ConnectOk) {
        showStatus(tr("Connect ok"), "green");
    } else if (state == ConnectFailed) {
        showStatus(tr("Connect failed"), "red");
    } else if (state == AlreadyAdded) {
        showStatus(tr("Aready added"), "yellow");
    }
    _portEdit->setVisible(_type == Hardware);
    if (state == Editable)
        prepareInputs();
}

void TemplateWidget::prepareInputs()
{
    _protocol->clear();
    if (_type == P2P) {
        _keyEdit->setValidator(nullptr);
        for (__enumQdDeviceType type : device_protocols::kP2PTypes)
            _protocol->addItem(vender_device_to_protocol(QD_VENDER_QUENDRA, type, false));
    } else {
        _keyEdit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QLatin1String(kIpv4)), _keyEdit));
        _protocol->addItem(QStringLiteral("Auto"));
        for (const auto& protocol : device_protocols::kHardware)
            _protocol->addItem(vender_device_to_protocol(protocol.first, protocol.second, true));
    }
    enableChnInput(_protocol->currentText());
}

void TemplateWidget::enableChnInput(const QString& protocol)
{
    // The combo is disabled while probing and after success; the channel field then follows it and
    // keeps its text.
    if (!_protocol->isEnabled()) {
        _channelEdit->setEnabled(false);
        return;
    }
    __enumQdVenderType vendor = QD_VENDER_NONE;
    __enumQdDeviceType type = QD_DEVICE_TYPE_NONE;
    protocol_to_vender_device(protocol, vendor, type);
    // A single camera has one channel, so the count is fixed at 1 and closed to typing.
    if (type == QD_DEVICE_TYPE_IPC || type == QD_DEVICE_TYPE_P2P_IPC) {
        _channelEdit->setText(QStringLiteral("1"));
        _channelEdit->setEnabled(false);
        return;
    }
    _channelEdit->setEnabled(true);
}

QString TemplateWidget::keyText() const
{
    return _keyEdit->text().trimmed();
}

bool TemplateWidget::isDataValid() const
{
    return !keyText().isEmpty();
}

bool TemplateWidget::isChecked() const
{
    return _checkBox->isChecked();
}

bool TemplateWidget::isProbing() const
{
    // Until its result is shown, and while its thread still ends.
    return _state == Checking || (_thread != nullptr && _thread->isRunning());
}

bool TemplateWidget::isAdded()
{
    return isNetDeviceConfigured(data());
}

__tagQdDeviceNetParam TemplateWidget::data()
{
    // A P2P row puts the web host into the address and the typed serial number into mac, and
    // leaves the port as the record had it. A hardware row takes both address and port from the
    // inputs.
    if (_type == P2P) {
        writeTrimmed(_record.address, _p2pWebHost);
        writeTrimmed(_record.mac, _keyEdit->text());
    } else {
        writeTrimmed(_record.address, _keyEdit->text());
        _record.port = number(_portEdit->text());
    }
    writeTrimmed(_record.userName, _userEdit->text());
    writeTrimmed(_record.password, _passwordEdit->text());
    // Without a current entry the record keeps the protocol it had: a
    // protocol the list does not offer (a probe's answer) is not lost.
    if (_protocol->currentIndex() >= 0)
        protocol_to_vender_device(_protocol->currentText(), _record.vendor, _record.deviceType);
    _record.channelCount = number(_channelEdit->text());
    return _record;
}

void TemplateWidget::selectProtocol(const QString& text)
{
    // A text not in the list gives index -1, no current entry, which makes data() keep the
    // record's vendor and type.
    _protocol->setCurrentIndex(_protocol->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TemplateWidget::setData(const __tagQdDeviceNetParam& record)
{
    // Taken whole first, so fields without an input survive into the next data().
    _record = record;
    if (_type == P2P) {
        _keyEdit->setText(fieldText(record.mac));
    } else {
        _keyEdit->setText(fieldText(record.address));
        _portEdit->setText(QString::number(record.port));
    }
    _userEdit->setText(fieldText(record.userName));
    _passwordEdit->setText(fieldText(record.password));
    selectProtocol(vender_device_to_protocol(record.vendor, record.deviceType, _type == Hardware));
    // Set last: selecting a camera protocol in an enabled combo writes "1" here, which would
    // replace the record's count.
    _channelEdit->setText(QString::number(record.channelCount));
}

void TemplateWidget::checkDevice()
{
    if (_state == ConnectOk)
        return;
    data();
    if (!isDataValid())
        return;
    if (isNetDeviceConfigured(_record)) {
        setTemplateState(AlreadyAdded);
        return;
    }
    setTemplateState(Checking);
    data();
    // One thread object serves all probes of the row, so its signals are connected once; a second
    // connection would deliver each result twice.
    if (_thread == nullptr) {
        _thread = new CConnectThread(this);
        connect(_thread, &CConnectThread::connectFinished, this, &TemplateWidget::onProbeEnded);
        connect(_thread, &CConnectThread::step, this, &TemplateWidget::onMyThreadStep);
    }
    if (_thread->isRunning())
        return;
    std::vector<__tagLoginUserInfo> users;
    // Only a record without a user name gets default users to try; otherwise the list goes out
    // empty.
    if (_record.userName[0] == '\0')
        users = _defaultUsers ? _defaultUsers() : DefaultDeviceUsers::readDefault();
    _thread->connect(_record, users);
}

void TemplateWidget::onProbeEnded(int state)
{
    // The row stays in Checking until the pacer passes the result to onMyThreadConnectFinished().
    if (_pacer) {
        _pacer(this, state);
        return;
    }
    onMyThreadConnectFinished(state);
}

void TemplateWidget::onMyThreadConnectFinished(int state)
{
    // State 0 is success. That path reads the thread's record, so 0 must not be passed before
    // checkDevice() has created the thread.
    if (state != 0) {
        setTemplateState(ConnectFailed);
        _checkBox->setChecked(false);
        return;
    }
    setTemplateState(ConnectOk);
    _checkBox->setChecked(true);
    setData(_thread->record());
}

void TemplateWidget::onMyThreadStep()
{
    // isHidden() tells that the bar itself was hidden, not that its window is off screen, so steps
    // arriving after the state has changed are dropped. The bar ignores a value above its maximum
    // of 20.
    if (!_progress->isHidden())
        _progress->setValue(_progress->value() + 1);
}

bool TemplateWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _keyEdit && event->type() == QEvent::MouseButtonPress)
        emit clicked(_index);
    return QFrame::eventFilter(watched, event);
}
