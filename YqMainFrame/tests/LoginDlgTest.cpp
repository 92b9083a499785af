// The login dialog against the shared-data client over the server test
// plug-in: results, load events and rights, the automatic login, Cancel,
// the retry, and what the records keep (passwords only in the store).
#include "LoginTestSupport.h"

#include <ClientParams.h>

#include <sharedata/CSystemInfo.h>

#include <QDataStream>
#include <QDir>
#include <QFile>

using namespace login_test;

namespace {

// QFile does not create missing folders, and the record folder does not exist in a fresh scratch
// place, so the path is made first. WriteOnly truncates, so a file left by an earlier case is
// replaced as a whole.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, just like an empty one; tests that care about the
// difference ask QFile::exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes a text has inside a QDataStream file, without the four-byte length in front: "a1"
// gives 00 61 00 31. Used to search login.db for passwords.
QByteArray utf16(const QString& text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << text;
    return bytes.mid(4);
}

// Calls the client's callback directly with the dialog as its user pointer, so a test can choose
// the events without a server load. Callers run the event loop before they look at the result.
void deliver(LoginDlg* d, int type)
{
    __tagQdEventInfo event{};
    event.type = type;
    clientLoadDataEventCallBack(&event, 1, 0, d);
}

} // namespace

using LoginDialog = LoginFixture;

// The same login is repeated with different result codes from the plug-in. Code 7 is the one
// without a text: it goes on to load the data, while the others end in one message box and a
// dialog ready for another try.
TEST_F(LoginDialog, ResultOfTheServerLogin)
{
    struct Case {
        int code;
        const char* text;
    };
    // Code 5 stands for the codes without a wording of their own; their number is put into the
    // message.
    const Case cases[] = {
        {2, "Connect Failed,Please Check the Address"},
        {22, "Connect Failed,Server Reject more Connections"},
        {8, "Authenticate Failed,Please Check the User or Password"},
        {5, "Unexpected Error,Code:5"},
        {7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        server().setResult("QdLoginDevice", c.code);
        // Made before the login, so the box is dismissed as it opens, and made anew for each case,
        // so the lists hold only that case's boxes.
        MessageBoxes boxes;
        LoginDlg* d = open(LoginDlg::UserRestart);
        login(d, "operator", "pass");
        if (c.text == nullptr) {
            EXPECT_TRUE(boxes.texts.isEmpty());
            EXPECT_TRUE(progressBar(d)->isVisible());
            EXPECT_FALSE(connectButton(d)->isEnabled()) << "disabled while the data load";
            // Acceptance does not come with the click but with the end of the load, which needs
            // the event loop to run.
            ASSERT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }));
            EXPECT_EQ(6, progressBar(d)->value()) << "every progress event of the load";
            continue;
        }
        EXPECT_EQ(QStringList{c.text}, boxes.texts);
        EXPECT_EQ(QStringList{"Information"}, boxes.titles);
        EXPECT_EQ(QStringList{"Ok"}, boxes.buttons);
        EXPECT_TRUE(connectButton(d)->isEnabled());
        EXPECT_FALSE(progressBar(d)->isVisible());
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(QFile::exists(loginFile())) << "a failed login writes nothing";
    }
}

TEST_F(LoginDialog, ProgressEventsFillTheBarOnce)
{
    LoginDlg* d = open(LoginDlg::UserRestart);
    // Each pair is an event type and the bar's value after it. Only 203 to 208 move the bar, one
    // step each, which makes 6; the types around them, such as 213 before and after the first
    // step, leave it where it is.
    const std::pair<int, int> steps[] = {{213, 0}, {203, 1}, {213, 1}, {204, 2}, {205, 3}, {206, 4}, {207, 5},
                                         {208, 6}, {209, 6}, {210, 6}, {211, 6}, {212, 6}, {214, 6}, {215, 6}};
    for (const auto& step : steps) {
        deliver(d, step.first);
        QCoreApplication::processEvents();
        EXPECT_EQ(step.second, progressBar(d)->value()) << "after event " << step.first;
    }
    // Neither a call without an event nor an unknown type may move the bar or end the dialog.
    d->onLoadDataEventReceived(nullptr, 0, 0);
    deliver(d, 300);
    EXPECT_EQ(6, progressBar(d)->value());
    EXPECT_EQ(0, d->result());
}

// No login takes place: the user is put straight into the client and event 201, the end of the
// load, is delivered by hand. The rights at index 2, 3 and 4 each suffice alone; {1, 1, 0, 0, 0,
// 1} has all the others and is still refused.
TEST_F(LoginDialog, FinishedLoadNeedsOneOfTheViewRights)
{
    struct Case {
        const char* name;
        std::array<uint8_t, 6> rights;
        bool accepted;
    };
    const Case cases[] = {
        {"live", {0, 0, 1, 0, 0, 0}, true},
        {"browse", {0, 0, 0, 1, 0, 0}, true},
        {"setup", {0, 0, 0, 0, 1, 0}, true},
        {"views and management only", {1, 1, 0, 0, 0, 1}, false},
        {"none", {0, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CClientContent content;
        content.user = serverUser("operator", c.rights);
        CClient::GetInstence()->SetContent(content);
        MessageBoxes boxes;
        LoginDlg* d = open(LoginDlg::UserRestart);
        // Normally the click on the button disables it. Without this line the check below would
        // pass even if the dialog never enabled it again.
        connectButton(d)->setEnabled(false);
        deliver(d, 201);
        QCoreApplication::processEvents();
        // A refused user leaves the result at 0, the value a new dialog starts with, so the dialog
        // can be used for another login.
        EXPECT_EQ(c.accepted ? QDialog::Accepted : 0, d->result());
        EXPECT_TRUE(connectButton(d)->isEnabled());
        if (c.accepted) {
            EXPECT_TRUE(boxes.texts.isEmpty());
            continue;
        }
        EXPECT_EQ(QStringList{"This user has been limited to use"}, boxes.texts);
        EXPECT_EQ(QStringList{"Warning"}, boxes.titles);
        EXPECT_FALSE(progressBar(d)->isVisible());
        EXPECT_NE(nullptr, CClient::GetInstence()) << "the client object stays";
    }
}

TEST_F(LoginDialog, FailedLoadStaysLoggedInUntilTheRetryLogsOut)
{
    // No user served: the load fails.
    server().setServerContent(ServerContent(), When::Later);
    MessageBoxes boxes;
    LoginDlg* d = open(LoginDlg::UserRestart);
    login(d, "operator", "pass");
    ASSERT_TRUE(waitFor([&] { return !boxes.texts.isEmpty(); }));
    EXPECT_EQ(QStringList{"Login Failed,Data Loaded Exception"}, boxes.texts);
    EXPECT_EQ(QStringList{"Critical"}, boxes.titles);
    EXPECT_TRUE(connectButton(d)->isEnabled());
    EXPECT_FALSE(progressBar(d)->isVisible());
    // The server login itself succeeded, so the session is still open after the failed load; the
    // log-out is left to the next attempt.
    EXPECT_EQ(0, callsOf(server(), "QdLogoutDevice"));

    server().setServerContent(contentWithViewer(), When::Later);
    // Drops the calls of the first attempt, so that the list below shows the retry alone.
    server().clearCalls();
    connectButton(d)->click();
    const std::vector<std::string> calls = sdk_test::entries(server().calls(), [](const sdk_test::PluginCall& call) {
        return call.entry == "QdLogoutDevice" || call.entry == "QdLoginDevice";
    });
    // The order matters: the old session is closed before the new login. Both calls are made
    // within the click, so nothing is awaited before the check.
    EXPECT_EQ((std::vector<std::string>{"QdLogoutDevice", "QdLoginDevice"}), calls);
    EXPECT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }));
}

namespace {

// A remembered "operator" with password "pass"; the last login was
// "crash-user" with "crash-pw".
void seedRecords(LoginFixture* fixture, MemoryCredentialStore& store, const LoginPlaces& places, bool autoLogin,
                 bool remember)
{
    (void)fixture;
    // The records disagree on purpose: login.db names "crash-user" as the last login, the native
    // settings name "operator". The user shown in the dialog thus tells which source it took.
    writeFile(LoginRecordFile::filePath(places.dataFolder), LoginRecordFile::serialize({"operator"}, "crash-user"));
    QSettings native(places.nativeSettingsFile, QSettings::IniFormat);
    native.setValue("normal/last_ip", "127.0.0.1:6858");
    native.setValue("normal/history_ips", "127.0.0.1:6858;");
    native.setValue("normal/last_user", "operator");
    native.setValue("normal/history_users", "operator;");
    native.sync();
    const ClientParams params(places.paramsFolder);
    // Both flags are written each time, so that a case does not inherit them from the one before.
    params.setAutoLogin(autoLogin);
    params.setRememberPassword(remember);
    store.setPassword("operator", "pass");
    // Kept apart from the passwords stored by user name; "crash-user" has no entry of its own
    // there.
    store.setLastLoginPassword("crash-pw");
}

} // namespace

// A normal start logs in only with both automatic login and a remembered password. A user restart
// stays idle even with both set. A crash restart logs in with both off, using the last login's
// user and password instead of the remembered ones.
TEST_F(LoginDialog, AutomaticLoginByStartType)
{
    struct Case {
        const char* name;
        LoginDlg::LoginType type;
        bool autoLogin;
        bool remember;
        bool logsIn;
        const char* user;
        const char* password;
        const char* message;
    };
    const Case cases[] = {
        {"start, auto login", LoginDlg::NormalStart, true, true, true, "operator", "pass", nullptr},
        {"start, password not remembered", LoginDlg::NormalStart, true, false, false, "operator", "", "Password is Invalid"},
        {"start without auto login", LoginDlg::NormalStart, false, true, false, "operator", "pass", nullptr},
        {"user restart", LoginDlg::UserRestart, true, true, false, "operator", "pass", nullptr},
        {"crash restart", LoginDlg::CrashRestart, false, false, true, "crash-user", "crash-pw", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded again for each case, because a successful login rewrites the records.
        seedRecords(this, m_store, m_places, c.autoLogin, c.remember);
        server().clearCalls();
        MessageBoxes boxes;
        LoginDlg* d = open(c.type);
        // The button is also disabled in the case that ends in a message: the attempt is scheduled
        // there too, and fails on the empty password only when it is made.
        const bool waits = c.logsIn || c.message != nullptr;
        EXPECT_EQ(!waits, connectButton(d)->isEnabled());
        EXPECT_EQ(c.user, userField(d)->currentText());
        EXPECT_EQ(c.password, passwordField(d)->text());
        spin(1000);
        EXPECT_EQ(0, callsOf(server(), "QdLoginDevice")) << "not before 1500 ms";
        // 1000 + 700 = 1700 ms, so the delay of 1500 ms has passed with 200 ms to spare.
        spin(700);
        EXPECT_EQ(c.logsIn ? 1 : 0, callsOf(server(), "QdLoginDevice"));
        if (c.logsIn) {
            EXPECT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }));
        }
        EXPECT_EQ(c.message != nullptr ? QStringList{c.message} : QStringList(), boxes.texts);
        if (!c.logsIn) {
            EXPECT_TRUE(connectButton(d)->isEnabled());
        }
        // The dialog goes first, so that no event of the log-out reaches it; the log-out then lets
        // the next case start without a session.
        closeDialog();
        CClient::GetInstence()->LogoutServer();
    }
}

TEST_F(LoginDialog, CancelReleasesTheClientAndStopsTheAutomaticLogin)
{
    seedRecords(this, m_store, m_places, true, true);
    MessageBoxes boxes;
    // A crash restart schedules a login by itself, so there is one for Cancel to stop.
    LoginDlg* d = open(LoginDlg::CrashRestart);
    d->findChild<QPushButton*>("cancelBtn")->click();
    EXPECT_EQ(QDialog::Rejected, d->result());
    // Cancel releases the client singleton, which is why a new one is created before the second
    // half.
    EXPECT_EQ(nullptr, CClient::GetInstence());
    // Waits beyond the 1500 ms after which the login would have been made.
    spin(1700);
    EXPECT_EQ(0, callsOf(server(), "QdLoginDevice"));
    EXPECT_TRUE(boxes.texts.isEmpty());

    // Logged in and loading: Cancel logs out before the release.
    CClient::CreateInstence();
    d = open(LoginDlg::UserRestart);
    login(d, "operator", "pass");
    // The load has not been awaited, so Cancel meets a session that is still loading. With the
    // list cleared, the one log-out counted below is Cancel's own.
    server().clearCalls();
    d->findChild<QPushButton*>("cancelBtn")->click();
    EXPECT_EQ(1, callsOf(server(), "QdLogoutDevice"));
    EXPECT_EQ(nullptr, CClient::GetInstence());
}

TEST_F(LoginDialog, TextsTheRecordCannotHoldAreRefused)
{
    // One character, but two UTF-16 units and four UTF-8 bytes. Repeated 21 times it is 84 bytes
    // in UTF-8, repeated 16 times 64, while QString counts only 42 and 32, so a limit on the
    // QString length would not measure the same thing.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        QString server;
        QString user;
        QString password;
        const char* message;
    };
    const Case cases[] = {
        {"21 four-byte characters as user", "127.0.0.1:6858", emoji.repeated(21), "pass", "User is Invalid"},
        {"16 four-byte characters as password", "127.0.0.1:6858", "operator", emoji.repeated(16), "Password is Invalid"},
        {"blanks as user", "127.0.0.1:6858", "   ", "pass", "User is Invalid"},
        {"empty password", "127.0.0.1:6858", "operator", "", "Password is Invalid"},
        {"address not Latin-1", QString::fromUtf8("\xE4\xB8\xBB:6858"), "operator", "pass", "IP is Invalid"},
        {"no address", ":", "operator", "pass", "IP is Invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearCalls();
        MessageBoxes boxes;
        LoginDlg* d = open(LoginDlg::UserRestart);
        serverField(d)->setEditText(c.server);
        login(d, c.user, c.password);
        EXPECT_EQ(QStringList{c.message}, boxes.texts);
        EXPECT_EQ(QStringList{"Information"}, boxes.titles);
        EXPECT_TRUE(connectButton(d)->isEnabled());
        // The texts are checked before anything is sent: not even the connection is opened.
        EXPECT_EQ(0, callsOf(server(), "QdConnectDevice"));
    }
}

TEST_F(LoginDialog, RecordsKeepNamesAndTheStoreKeepsPasswords)
{
    MessageBoxes boxes;
    LoginDlg* d = open(LoginDlg::UserRestart);
    // Has to be set before the login, which is when the records are written.
    rememberBox(d)->setChecked(true);
    login(d, "operator", "pass");
    ASSERT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }));
    {
        auto settings = native();
        EXPECT_EQ("127.0.0.1:6858", settings->value("normal/last_ip").toString());
        EXPECT_EQ("127.0.0.1:6858;", settings->value("normal/history_ips").toString());
        EXPECT_EQ("operator", settings->value("normal/last_user").toString());
        EXPECT_EQ("operator;", settings->value("normal/history_users").toString());
    }
    EXPECT_TRUE(ClientParams(m_places.paramsFolder).rememberPassword());
    EXPECT_FALSE(ClientParams(m_places.paramsFolder).autoLogin());
    QString password;
    EXPECT_TRUE(m_store.password("operator", &password));
    EXPECT_EQ("pass", password);
    // The file must match the serialized names byte for byte; hex keeps a mismatch readable in the
    // test output.
    EXPECT_EQ(LoginRecordFile::serialize({"operator"}, "operator").toHex(), readFile(loginFile()).toHex());

    // The next start restores the password; without "Remember Password"
    // this user's password is forgotten, the last login's is kept.
    d = open(LoginDlg::UserRestart);
    EXPECT_EQ("operator", userField(d)->currentText());
    EXPECT_EQ("pass", passwordField(d)->text());
    rememberBox(d)->setChecked(false);
    connectButton(d)->click();
    ASSERT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }));
    EXPECT_FALSE(m_store.password("operator", &password));
    EXPECT_TRUE(m_store.lastLoginPassword(&password));
    EXPECT_EQ("pass", password);
    // Forgetting the password also takes the user out of the list of names, but he remains the
    // last user. The history in the native settings keeps him as well.
    EXPECT_EQ(LoginRecordFile::serialize({}, "operator").toHex(), readFile(loginFile()).toHex());
    EXPECT_EQ("operator;", native()->value("normal/history_users").toString()) << "never added twice";
    EXPECT_TRUE(boxes.texts.isEmpty());
    for (const QString& name : {m_places.nativeSettingsFile, ClientParams(m_places.paramsFolder).filePath()})
        EXPECT_FALSE(readFile(name).contains("pass")) << qPrintable(name);
}

TEST_F(LoginDialog, PasswordsOfAnEarlierFileMoveToTheStore)
{
    QByteArray earlier;
    QDataStream out(&earlier, QIODevice::WriteOnly);
    // The earlier layout: the number of pairs, then name and password for each, then the last user
    // with his password. Here that is 2, ann/a1, bob/b2 and once more bob/b2.
    out << qint32(2) << QString("ann") << QString("a1") << QString("bob") << QString("b2") << QString("bob")
        << QString("b2");
    writeFile(loginFile(), earlier);
    // The temporary QSettings writes its file when it is destroyed at the end of the statement,
    // before the dialog opens. The order "ann;bob;" makes ann index 0 and bob index 1 in the user
    // field.
    QSettings(m_places.nativeSettingsFile, QSettings::IniFormat).setValue("normal/history_users", "ann;bob;");
    QSettings(m_places.nativeSettingsFile, QSettings::IniFormat).setValue("normal/last_user", "bob");
    ClientParams(m_places.paramsFolder).setRememberPassword(true);

    MessageBoxes boxes;
    LoginDlg* d = open(LoginDlg::UserRestart);
    EXPECT_EQ("b2", passwordField(d)->text()) << "restored from the file";
    userField(d)->setCurrentIndex(0);
    EXPECT_EQ("a1", passwordField(d)->text());
    // Back to bob, so that he is the one who logs in and is written as the last user.
    userField(d)->setCurrentIndex(1);
    connectButton(d)->click();
    ASSERT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }));

    const QByteArray written = readFile(loginFile());
    EXPECT_EQ(LoginRecordFile::serialize({"ann", "bob"}, "bob").toHex(), written.toHex());
    // Searched as UTF-16, the form the file would hold them in; a search for the plain letters
    // would miss them because of the zero bytes between.
    EXPECT_FALSE(written.contains(utf16("a1")));
    EXPECT_FALSE(written.contains(utf16("b2")));
    QString password;
    // ann's password moves too, although only bob logged in.
    EXPECT_TRUE(m_store.password("ann", &password));
    EXPECT_EQ("a1", password);
    EXPECT_TRUE(m_store.password("bob", &password));
    EXPECT_EQ("b2", password);
    EXPECT_TRUE(m_store.lastLoginPassword(&password));
    EXPECT_EQ("b2", password);
}

TEST_F(LoginDialog, DamagedFileKeepsTheDialogWorking)
{
    QByteArray damaged;
    QDataStream out(&damaged, QIODevice::WriteOnly);
    // The count promises 2147483647 pairs, but only one complete pair follows.
    out << qint32(0x7FFFFFFF) << QString("ann") << QString("a1");
    // The length 7 is given because the literal begins with zero bytes and would otherwise end at
    // once. It reads as a text of 3 bytes, which UTF-16 cannot have, so reading stops there.
    damaged.append("\x00\x00\x00\x03xyz", 7);
    writeFile(loginFile(), damaged);
    QSettings(m_places.nativeSettingsFile, QSettings::IniFormat).setValue("normal/history_users", "ann;");
    ClientParams(m_places.paramsFolder).setRememberPassword(true);
    MessageBoxes boxes;
    LoginDlg* d = open(LoginDlg::UserRestart);
    EXPECT_EQ("a1", passwordField(d)->text()) << "the entry before the damage";
    connectButton(d)->click();
    ASSERT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }));
    // The login writes the file anew, which leaves a sound one with the entry that could be saved.
    EXPECT_EQ(LoginRecordFile::serialize({"ann"}, "ann").toHex(), readFile(loginFile()).toHex());
}

TEST_F(LoginDialog, UnreadableUserTableGivesNoFirstLogin)
{
    // Not connected to any database: the user count fails.
    CSystemInfo::CreateInstence();
    MessageBoxes boxes;
    LoginDlg* d = open(LoginDlg::UserRestart);
    // The message comes while the dialog opens, without a click.
    EXPECT_EQ(QStringList{"The configuration database cannot be read."}, boxes.texts);
    // A count that failed is not taken for a count of zero, so creating an administrator is not
    // offered; the ordinary login through the server still works.
    EXPECT_FALSE(repeatField(d)->isVisible());
    EXPECT_EQ("Connect", connectButton(d)->text());
    EXPECT_TRUE(rememberBox(d)->isVisible());
    EXPECT_FALSE(ClientParams(m_places.paramsFolder).showGuide());
    login(d, "operator", "pass");
    EXPECT_TRUE(waitFor([&] { return d->result() == QDialog::Accepted; }));
    // Closed here and not left to TearDown, so that the dialog is gone before the configuration
    // singleton is released.
    closeDialog();
    CSystemInfo::ReleaseInstence();
}
