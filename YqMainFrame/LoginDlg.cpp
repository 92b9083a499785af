/*
 * Runs the login as a chain of steps on one dialog. The constructor builds the widgets, then
 * start() picks either the first-administrator mode or a normal login, which is filled from the
 * saved records and may be started by a timer. onConnectBtnClicked() creates the administrator if
 * needed, logs in through the client and starts the data load. The load's events come back through
 * clientLoadDataEventCallBack() and the event helper to onLoadDataEventReceived(), which accepts
 * the dialog or unlocks it for another try. Connect is disabled while a login waits or runs, so
 * attempts do not overlap.
 */
#include "LoginDlg.h"

#include "FirstAdministrator.h"
#include "ServerLoginRecord.h"

#include <ClientParams.h>
#include <CredentialStore.h>
#include <DialogService.h>
#include <KeychainCredentialStore.h>
#include <QdRightHelper.h>
#include <SkinMgr.h>
#include <YqLogic.h>

#include <qd/QdEvents.h>
#include <sharedata/CClient.h>
#include <sharedata/CSystemInfo.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QSettings>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

const char* const kDefaultServer = "127.0.0.1:6858";
const char* const kFieldPattern = "^.{1,21}$";
constexpr int kAutoLoginDelayMs = 1500;
// The bar is full after six progress events, though isProgressEvent() accepts twelve types;
// onLoadDataEventReceived() clamps the surplus.
constexpr int kProgressSteps = 6;
// The close button's place at the right end of the title bar.
constexpr int kCloseButtonRoom = 32;

// 213 is left out on purpose of the ranges: 212 and 214 advance the bar, 213 falls through to the
// other checks of onLoadDataEventReceived().
bool isProgressEvent(int type)
{
    return (type >= 203 && type <= 212) || type == 214 || type == 215;
}

} // namespace

// The user pointer is the dialog given to SetEventCallback(). Nothing of the dialog's widgets may
// be touched here, because the load runs on the client's thread; the helper carries the event over
// to the dialog's own thread.
int clientLoadDataEventCallBack(__tagQdEventInfo* event, int eventNum, int channelIndex, void* user)
{
    if (user != nullptr)
        static_cast<LoginDlg*>(user)->_eventHelper.sendEventInfoToMainThread(event, eventNum, channelIndex);
    return 0;
}

LoginDlg::LoginDlg(LoginType type, QWidget* parent) : LoginDlg(type, LoginPlaces(), parent)
{
}

// A credential store passed in places is not owned and must outlive the dialog. start() runs
// inside the constructor, so an unreadable user table is reported before exec(), and an automatic
// login is already timed when the dialog appears.
LoginDlg::LoginDlg(LoginType type, const LoginPlaces& places, QWidget* parent)
    : QDialog(parent), _places(places), _credentials(places.credentials)
{
    // _credentials is the pointer used everywhere else; _ownCredentials only keeps the default
    // store alive when the caller supplied none.
    if (_credentials == nullptr) {
        _ownCredentials = std::make_unique<KeychainCredentialStore>(KeychainCredentialStore::kLoginService);
        _credentials = _ownCredentials.get();
    }
    connect(&_eventHelper, &QdEventHelper::eventReceived, this, &LoginDlg::onLoadDataEventReceived);
    buildWidgets();
    buildLayout();
    start(type);
}

LoginDlg::~LoginDlg()
{
    // Copies of the load's events still queued for the dialog would be
    // dropped with it unreleased.
    _closing = true;
    // Delivers the waiting calls now, while the members still exist. With _closing set,
    // onLoadDataEventReceived() releases each event and returns before it reaches a widget or
    // accept().
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void LoginDlg::buildWidgets()
{
    _titleBar = new QFrame(this);
    _titleBar->setObjectName("titleBar");
    _titleBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _titleBar->setFrameShape(QFrame::Panel);
    _titleBar->setFrameShadow(QFrame::Plain);
    _titleBar->setLineWidth(0);
    _titleBar->setFixedHeight(33);
    auto* titleLogo = new QLabel(_titleBar);
    titleLogo->setFixedHeight(16);
    titleLogo->setPixmap(yqSkinMgr()->getPixmap("MainFrame", "title-logo.png", QSize(), -1, -1));
    auto* titleText = new QLabel(QString(), _titleBar);
    titleText->setFixedHeight(20);
    auto* closeBtn = new QPushButton(_titleBar);
    closeBtn->setObjectName("closeBtn");
    closeBtn->setProperty("buttonType", "typeIconBtn");
    closeBtn->setFixedSize(30, 21);
    auto* titleLayout = new QHBoxLayout(_titleBar);
    titleLayout->setContentsMargins(10, 0, 2, 0);
    titleLayout->setSpacing(0);
    titleLayout->addWidget(titleLogo);
    titleLayout->addSpacerItem(new QSpacerItem(10, 10));
    titleLayout->addWidget(titleText);
    titleLayout->addStretch();
    titleLayout->addWidget(closeBtn);
    // Built for the skins that draw their own frame; this dialog uses the
    // platform's.
    _titleBar->hide();

    _logoLabel = new QLabel(tr("Wardex Wardex Login"), this);
    _logoLabel->setObjectName("logoLabel");
    _logoLabel->setFixedHeight(75);

    _progressBar = new QProgressBar(this);
    _progressBar->setFixedHeight(10);
    _progressBar->setTextVisible(false);
    _progressBar->setRange(0, kProgressSteps);
    _progressBar->setValue(0);
    _progressBar->hide();

    // Between 1 and 21 characters can be typed. The validator does not stop an empty field or text
    // set by code, so onConnectBtnClicked() still has to handle refused values.
    const QRegularExpression pattern(kFieldPattern);
    _serverComboBox = new QComboBox(this);
    _serverComboBox->setEditable(true);
    _serverComboBox->setFixedWidth(270);
    _serverComboBox->setValidator(new QRegularExpressionValidator(pattern, _serverComboBox));
    _serverComboBox->setEditText(kDefaultServer);
    // Filled only from the login records; never placed or shown.
    _serverComboBox->hide();

    _userComboBox = new QComboBox(this);
    _userComboBox->setEditable(true);
    _userComboBox->setFixedWidth(270);
    _userComboBox->setValidator(new QRegularExpressionValidator(pattern, _userComboBox));
    // Connected before readParams() fills the box, so selecting the last user there also brings up
    // that user's remembered password. The index is turned into its text because the passwords are
    // keyed by user name.
    connect(_userComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { onUserComboBoxCurrentIndexChanged(_userComboBox->itemText(index)); });

    _passwordEdit = new QLineEdit(this);
    _passwordEdit->setFixedWidth(270);
    _passwordEdit->setValidator(new QRegularExpressionValidator(pattern, _passwordEdit));
    _passwordEdit->setEchoMode(QLineEdit::Password);

    _repeatEdit = new QLineEdit(this);
    _repeatEdit->setFixedWidth(270);
    _repeatEdit->setValidator(new QRegularExpressionValidator(pattern, _repeatEdit));
    _repeatEdit->setEchoMode(QLineEdit::Password);
    _repeatEdit->hide();

    _rememberCheckBox = new QCheckBox(tr("Remember Password"), this);
    _autoLoginCheckBox = new QCheckBox(tr("Auto Login"), this);

    _connectBtn = new QPushButton(tr("Connect"), this);
    _connectBtn->setObjectName("connectBtn");
    _connectBtn->setFixedSize(90, 25);
    _connectBtn->setDefault(true);
    connect(_connectBtn, &QPushButton::clicked, this, &LoginDlg::onConnectBtnClicked);

    _cancelBtn = new QPushButton(tr("Cancel"), this);
    _cancelBtn->setObjectName("cancelBtn");
    _cancelBtn->setFixedSize(90, 25);
    connect(_cancelBtn, &QPushButton::clicked, this, &LoginDlg::onCancelBtnClicked);
    connect(closeBtn, &QPushButton::clicked, this, &LoginDlg::onCancelBtnClicked);

    _firstLoginLabel = new QLabel(tr("The first login of this system,please add a administrator."), this);
    _firstLoginLabel->setStyleSheet("QLabel{color:rgb(51,153,255);}");
    _firstLoginLabel->hide();
    _repeatLabel = new QLabel(tr("Repeat password"), this);
    _repeatLabel->hide();
}

// The grid already holds the first-login rows 0 and 3. Their widgets are hidden and take no room
// until start() shows them, so switching the mode needs no new layout.
void LoginDlg::buildLayout()
{
    auto* grid = new QGridLayout;
    grid->setSpacing(5);
    grid->setContentsMargins(10, 30, 10, 30);
    grid->addWidget(_firstLoginLabel, 0, 0, 1, 2, Qt::AlignHCenter | Qt::AlignVCenter);
    grid->addWidget(new QLabel(tr("User"), this), 1, 0);
    grid->addWidget(_userComboBox, 1, 1);
    grid->addWidget(new QLabel(tr("Password"), this), 2, 0);
    grid->addWidget(_passwordEdit, 2, 1);
    grid->addWidget(_repeatLabel, 3, 0);
    grid->addWidget(_repeatEdit, 3, 1);
    grid->addWidget(_rememberCheckBox, 4, 1);
    grid->addWidget(_autoLoginCheckBox, 5, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch();
    buttons->addWidget(_connectBtn);
    buttons->addWidget(_cancelBtn);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(20, 5, 20, 5);
    column->addWidget(_logoLabel, 0, Qt::AlignCenter);
    column->addWidget(_progressBar);
    column->addLayout(grid);
    column->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(_titleBar, 0, Qt::AlignTop);
    outer->addLayout(column);
    outer->addStretch();

    setWindowTitle(tr("Connect to Server"));
    setFixedSize(584, 390);
    setObjectName("loginDlg");
    _connectBtn->setFocus();
}

// In first-login mode this returns before readParams(): no history or password is loaded,
// _dataFolder stays empty and no automatic login is timed. canAutoLogin() must come after
// readParams(), since it uses the check box and the last login read there.
void LoginDlg::start(LoginType type)
{
    const bool firstLogin = isFirstLogin();
    if (_userTableUnreadable)
        showMessage(QMessageBox::Critical, tr("Information"), tr("The configuration database cannot be read."));
    if (firstLogin) {
        _firstLoginLabel->show();
        _repeatLabel->show();
        _repeatEdit->show();
        _rememberCheckBox->hide();
        _autoLoginCheckBox->hide();
        _connectBtn->setText(tr("Add"));
        return;
    }
    readParams();
    if (!canAutoLogin(type))
        return;
    // Keeps a click from starting a second login during the 1500 ms wait. Cancel stays enabled,
    // and done() then stops the timer.
    _connectBtn->setEnabled(false);
    _autoLoginTimer = new QTimer(this);
    _autoLoginTimer->setSingleShot(true);
    connect(_autoLoginTimer, &QTimer::timeout, this, &LoginDlg::onTimerSingleShot);
    _autoLoginTimer->start(kAutoLoginDelayMs);
}

// accept() and reject() both end here. Without the stop, a timer still running could start a login
// from a dialog that has already closed. The timer is null unless an automatic login was planned.
void LoginDlg::done(int result)
{
    if (_autoLoginTimer != nullptr)
        _autoLoginTimer->stop();
    QDialog::done(result);
}

// Asked once at construction and again at every Connect. If the administrator was written but the
// login after it failed, the next Connect finds a user and goes straight to the login. A true
// result also guarantees a non-null database object, which addUser() relies on.
bool LoginDlg::isFirstLogin()
{
    _userTableUnreadable = false;
    CSystemInfo* system = CSystemInfo::GetInstence();
    if (system == nullptr) {
        qWarning("LoginDlg: no configuration database object, no first-login check");
        return false;
    }
    // Only a table read as empty makes a first login: a failed read must not
    // offer anyone a new administrator.
    const int count = system->GetUserCount();
    if (count < 0) {
        _userTableUnreadable = true;
        qWarning("LoginDlg: the user table cannot be read");
        return false;
    }
    if (count > 0)
        return false;
    // A side effect of the question: a system found empty also switches the guide on in the client
    // parameters.
    params().setShowGuide(true);
    return true;
}

// Decides by the way the program was started. After a crash the last login is repeated whatever
// the Auto Login box says, so its user and password are put into the fields that
// onConnectBtnClicked() reads; a restart by the user always waits for Connect.
bool LoginDlg::canAutoLogin(LoginType type)
{
    switch (type) {
    case NormalStart:
        return _autoLoginCheckBox->isChecked();
    case CrashRestart:
        _userComboBox->setEditText(_lastUser);
        _passwordEdit->setText(_lastPassword);
        return true;
    case UserRestart:
        return false;
    }
    return false;
}

// Calls the handler directly, because a click on the button disabled by start() would do nothing.
void LoginDlg::onTimerSingleShot()
{
    onConnectBtnClicked();
}

// Serves the click and the timer alike. Each refusal below passes through failLogin(), which gives
// Connect back even when start() had disabled it.
void LoginDlg::onConnectBtnClicked()
{
    // Trimmed once: the same texts create the first administrator and log in.
    const QString user = _userComboBox->currentText().trimmed();
    const QString password = _passwordEdit->text().trimmed();
    // The order of the operands matters: the administrator is created only when the user table was
    // read as empty. On success the code goes on and logs in with the new account.
    if (isFirstLogin() && !createFirstAdministrator(user, password))
        return;

    __tagQdDeviceParam record;
    switch (ServerLoginRecord::fill(&record, _serverComboBox->currentText(), user, password)) {
    case ServerLoginRecord::BadAddress:
        failLogin(QMessageBox::Critical, tr("Information"), tr("IP is Invalid"));
        return;
    case ServerLoginRecord::BadUser:
        failLogin(QMessageBox::Critical, tr("Information"), tr("User is Invalid"));
        return;
    case ServerLoginRecord::BadPassword:
        failLogin(QMessageBox::Critical, tr("Information"), tr("Password is Invalid"));
        return;
    case ServerLoginRecord::Ok:
        break;
    }
    // Stays disabled past the end of this method when the login succeeds; the final load event
    // enables it again through onLoadDataEventReceived().
    _connectBtn->setEnabled(false);

    CClient* client = CClient::GetInstence();
    // A second attempt starts from a clean login.
    if (client != nullptr) {
        client->LogoutServer();
        client->CleanupClientInfo();
    }
    // Without a client object the result becomes BadArguments, which has no case of its own below
    // and is shown as an unexpected error with its code.
    const int result = client != nullptr ? client->LoginServer(&record) : qd::login_result::BadArguments;
    if (result == qd::login_result::LoggedIn) {
        // The load runs on the client's own thread: the settings, the
        // credential store and the login file are written meanwhile, not
        // before it starts. Its events wait in this thread's queue.
        client->SetEventCallback(clientLoadDataEventCallBack, this);
        // Must follow SetEventCallback(), or the first events of the load could be missed.
        client->LoadClientInfo();
        // A second attempt finds the bar where the last one left it. The reset precedes the new
        // load's events, which are handled only after control returns to the event loop.
        _progressBar->setValue(0);
        _progressBar->show();
        writeParams();
        return;
    }
    // The login itself was refused, so no load runs and no event will come; failLogin() at the end
    // has to unlock the dialog.
    QString text;
    switch (result) {
    case qd::login_result::Unreachable:
        text = tr("Connect Failed,Please Check the Address");
        break;
    case qd::login_result::TooManyConnections:
        text = tr("Connect Failed,Server Reject more Connections");
        break;
    case qd::login_result::AuthenticationFailed:
        text = tr("Authenticate Failed,Please Check the User or Password");
        break;
    default:
        text = tr("Unexpected Error,Code:%1").arg(result);
        break;
    }
    failLogin(QMessageBox::Information, tr("Information"), text);
}

// Checks everything before writing, since addUser() changes the database. On false nothing further
// is attempted and the user can correct the fields and press the button again.
bool LoginDlg::createFirstAdministrator(const QString& user, const QString& password)
{
    // The limits below count UTF-8 bytes, while the field validators count characters: ten letters
    // é are 10 characters but 20 bytes.
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    // The login that follows sends the same texts in its smaller fields.
    if (userBytes.isEmpty() || userBytes.size() > ServerLoginRecord::kMaxTextBytes) {
        showMessage(QMessageBox::Critical, tr("Information"), tr("User is Invalid"));
        return false;
    }
    if (passwordBytes.isEmpty() || passwordBytes.size() > ServerLoginRecord::kMaxTextBytes) {
        showMessage(QMessageBox::Critical, tr("Information"), tr("Password is Invalid"));
        return false;
    }
    // The repeated text is trimmed like the password was by the caller; otherwise a trailing space
    // in both fields would count as a mismatch.
    if (password != _repeatEdit->text().trimmed()) {
        showMessage(QMessageBox::Critical, tr("Information"), tr("Password is not matched!"));
        return false;
    }
    QD_USER_INFO record;
    // Clears the whole record first, so the fields not set below reach the database as zeros and
    // not as stack contents.
    qd::zeroFill(record);
    qd::writeText(record.userName, userBytes.toStdString());
    qd::writeText(record.password, passwordBytes.toStdString());
    record.userType = 1;
    const int result = addUser(&record);
    // The record's copy of the password is wiped as soon as the write returns, before the result
    // is looked at, so both outcomes clear it.
    qd::zeroFill(record.password);
    if (result == -1) {
        showMessage(QMessageBox::Critical, tr("Information"), tr("Add user failed!"));
        return false;
    }
    return true;
}

// The caller's record is lent for the length of store(). GetInstence() is expected to be non-null
// here because isFirstLogin() returned true just before.
int LoginDlg::addUser(QD_USER_INFO* user)
{
    FirstAdministrator administrator(CSystemInfo::GetInstence(), user, tr("Default(2x2)"));
    return administrator.store();
}

// One of the three rights is enough. They are asked for only after LoadFinished, when the user's
// data have been loaded.
bool LoginDlg::haveEnoughRight()
{
    return QdRightHelper::haveRight(YQ::ViewLive) || QdRightHelper::haveRight(YQ::ViewBrowse) ||
           QdRightHelper::haveRight(YQ::ViewSetup);
}

// Runs for each event of the load and takes over the event it is given. Progress moves the bar,
// LoadFinished decides by the user's rights, LoadFailed ends the attempt, and other types are only
// released.
void LoginDlg::onLoadDataEventReceived(QD_EVENT_INFO* eventInfo, int, int)
{
    if (eventInfo == nullptr)
        return;
    // The type is copied out first because the event may not be read after its release. The
    // release comes before the _closing test, so events delivered by the destructor are freed too.
    const int type = eventInfo->type;
    QdEventHelper::releaseEventInfo(eventInfo);
    if (_closing)
        return;
    if (isProgressEvent(type)) {
        // Past the maximum the bar stays full.
        _progressBar->setValue(qMin(_progressBar->value() + 1, _progressBar->maximum()));
        return;
    }
    if (type == qd::data_event::LoadFinished) {
        // accept() makes exec() return 1 with the client still logged in; the refusal below logs
        // out again, so a user without rights keeps no session.
        if (haveEnoughRight()) {
            _connectBtn->setEnabled(true);
            accept();
            return;
        }
        showMessage(QMessageBox::Warning, tr("Warning"), tr("This user has been limited to use"));
        endLogin();
        if (CClient* client = CClient::GetInstence()) {
            client->LogoutServer();
            client->CleanupClientInfo();
        }
        return;
    }
    // Leaves the dialog open for another try; the next Connect starts with a logout and cleanup of
    // its own.
    if (type == qd::data_event::LoadFailed) {
        showMessage(QMessageBox::Critical, tr("Critical"), tr("Login Failed,Data Loaded Exception"));
        endLogin();
    }
}

// Ends an attempt that got as far as the load. failLogin() is the counterpart for attempts refused
// earlier, when the bar was not yet shown.
void LoginDlg::endLogin()
{
    _connectBtn->setEnabled(true);
    _progressBar->hide();
}

// The session is closed and its data cleaned up before the client object is released. Code that
// runs afterwards must ask GetInstence() again and not keep the old pointer.
void LoginDlg::onCancelBtnClicked()
{
    if (CClient::GetInstence() != nullptr) {
        CClient* client = CClient::GetInstence();
        client->LogoutServer();
        client->CleanupClientInfo();
        CClient::ReleaseInstence();
    }
    reject();
}

// With Remember Password off the typed password is left alone. A user without an entry also leaves
// the field unchanged, whereas an entry replaces its text.
void LoginDlg::onUserComboBoxCurrentIndexChanged(const QString& text)
{
    if (!_rememberCheckBox->isChecked())
        return;
    const auto it = _rememberedPasswords.constFind(text);
    if (it != _rememberedPasswords.constEnd())
        _passwordEdit->setText(it.value());
}

void LoginDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Only the title bar without its right end starts a drag: with a right edge at x 583 the
        // grip ends at 551, which leaves the close button out.
        QRect grip = _titleBar->geometry();
        grip.setRight(grip.right() - kCloseButtonRoom);
        if (grip.contains(event->pos())) {
            _dragOrigin = event->pos();
            _dragging = true;
        }
    }
    QDialog::mousePressEvent(event);
}

void LoginDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Positions are relative to the window, which moves along, so the origin stays fixed. Pressed
    // at x 50 and now at 58, the window moves 8 to the right, and the next event is again measured
    // from 50.
    if ((event->buttons() & Qt::LeftButton) && _dragging)
        move(pos() + (event->pos() - _dragOrigin));
    QDialog::mouseMoveEvent(event);
}

void LoginDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _dragging = false;
    QDialog::mouseReleaseEvent(event);
}

// Re-enabling is harmless if the button was never disabled, as with a refused address after a
// manual click.
void LoginDlg::failLogin(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    showMessage(icon, title, text);
    _connectBtn->setEnabled(true);
}

void LoginDlg::showMessage(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    DialogService::current().ask(this,
                                 DialogMessage::withRoles(icon, title, text, {{tr("Ok"), QMessageBox::AcceptRole}}));
}

// A new object for each use, owned by the caller. The default form takes the application's own
// organisation and name; the other reads and writes an INI file.
std::unique_ptr<QSettings> LoginDlg::nativeSettings() const
{
    if (_places.nativeSettingsFile.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(_places.nativeSettingsFile, QSettings::IniFormat);
}

ClientParams LoginDlg::params() const
{
    return _places.paramsFolder.isEmpty() ? ClientParams() : ClientParams(_places.paramsFolder);
}

// Inverse of joinHistory(), which ends every entry with a semicolon: "a;b;" gives "a" and "b",
// because the empty part after the last one is skipped.
QStringList LoginDlg::splitHistory(const QString& joined)
{
    return joined.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString LoginDlg::joinHistory(const QStringList& history)
{
    QString joined;
    for (const QString& entry : history)
        joined += entry + QLatin1Char(';');
    return joined;
}

// The login file is read first, since choosing a user further down looks into the passwords it
// fills.
void LoginDlg::readParams()
{
    _dataFolder = _places.dataFolder;
    readLoginFile();

    const ClientParams clientParams = params();
    _rememberCheckBox->setChecked(clientParams.rememberPassword());
    _autoLoginCheckBox->setChecked(clientParams.autoLogin());

    const std::unique_ptr<QSettings> settings = nativeSettings();
    const QString lastServer = settings->value("normal/last_ip").toString();
    _serverHistory = splitHistory(settings->value("normal/history_ips").toString());
    const QString lastUser = settings->value("normal/last_user").toString();
    _userHistory = splitHistory(settings->value("normal/history_users").toString());

    if (!_serverHistory.isEmpty()) {
        _serverComboBox->addItems(_serverHistory);
        // A last server missing from the history gives index -1, which qMax() turns into the first
        // entry. With no history the box keeps the default set in buildWidgets().
        _serverComboBox->setCurrentIndex(qMax(0, _serverHistory.indexOf(lastServer)));
        if (_serverComboBox->currentText().isEmpty())
            _serverComboBox->setEditText(kDefaultServer);
    }
    // Filling the user field looks the remembered password up, so the check
    // boxes are set first.
    if (!_userHistory.isEmpty()) {
        _userComboBox->addItems(_userHistory);
        _userComboBox->setCurrentIndex(qMax(0, _userHistory.indexOf(lastUser)));
    }
}

// The file supplies the names of the remembered users, and the credential store is then asked for
// each one's password. Without the file the method leaves all records as they were.
void LoginDlg::readLoginFile()
{
    const QString path = LoginRecordFile::filePath(_dataFolder);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    LoginRecordFile records;
    // A damaged file is not discarded: parse() keeps what it read before the damage, and the code
    // below works with that.
    if (!records.parse(file.readAll()))
        qWarning("LoginDlg: %s is damaged; the entries before the damage are kept", qPrintable(path));
    _rememberedPasswords = records.passwords();
    _lastUser = records.lastUser();
    _lastPassword = records.lastPassword();
    // The store's passwords win; one found only in the file (an earlier
    // version kept them there) is kept and moves to the store at the next
    // write.
    for (auto it = _rememberedPasswords.begin(); it != _rememberedPasswords.end(); ++it) {
        QString stored;
        if (_credentials->password(it.key(), &stored))
            it.value() = stored;
        else if (!it.value().isEmpty())
            _passwordsToMove.insert(it.key(), it.value());
    }
    // As with the users above, the store's answer replaces the file's value, which remains only if
    // the store has none.
    QString stored;
    if (_credentials->lastLoginPassword(&stored))
        _lastPassword = stored;
}

// Called once the server has accepted the login, so refused names and passwords do not enter the
// records. New names go to the end of the history; the last one used is kept under a key of its
// own.
void LoginDlg::writeParams()
{
    const QString server = _serverComboBox->currentText();
    if (!_serverHistory.contains(server))
        _serverHistory.append(server);
    const QString user = _userComboBox->currentText();
    if (!_userHistory.contains(user))
        _userHistory.append(user);

    const std::unique_ptr<QSettings> settings = nativeSettings();
    settings->setValue("normal/last_ip", server);
    settings->setValue("normal/history_ips", joinHistory(_serverHistory));
    settings->setValue("normal/last_user", user);
    settings->setValue("normal/history_users", joinHistory(_userHistory));
    settings->sync();

    const ClientParams clientParams = params();
    clientParams.setRememberPassword(_rememberCheckBox->isChecked());
    clientParams.setAutoLogin(_autoLoginCheckBox->isChecked());

    const QString password = _passwordEdit->text();
    // The current user's old password from the file must not be moved, or the loop below would
    // overwrite the one just entered.
    _passwordsToMove.remove(user);
    if (_rememberCheckBox->isChecked()) {
        _rememberedPasswords.insert(user, password);
        _credentials->setPassword(user, password);
    } else {
        _rememberedPasswords.remove(user);
        _credentials->removePassword(user);
    }
    // Kept whatever the Remember box says: this is the password that canAutoLogin() uses after a
    // crash.
    _credentials->setLastLoginPassword(password);
    // Runs before writeLoginFile(), whose new file no longer carries these passwords. The list is
    // cleared afterwards, so a later login does not write them again.
    for (auto it = _passwordsToMove.cbegin(); it != _passwordsToMove.cend(); ++it) {
        if (_rememberedPasswords.contains(it.key()))
            _credentials->setPassword(it.key(), it.value());
    }
    _passwordsToMove.clear();
    writeLoginFile();
}

void LoginDlg::writeLoginFile()
{
    // First-login mode read nothing, so it has no folder and writes no file.
    if (_dataFolder.isEmpty() || !QDir().mkpath(_dataFolder))
        return;
    // QSaveFile writes to a temporary file and replaces the old one only in commit(), so an
    // interrupted write leaves the previous records readable.
    QSaveFile file(LoginRecordFile::filePath(_dataFolder));
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Only user names are handed over. The current user is recorded as the last one even when not
    // remembered.
    file.write(LoginRecordFile::serialize(_rememberedPasswords.keys(), _userComboBox->currentText()));
    file.commit();
}
