// What the login dialog's tests share: scratch places for the records, the
// dialog's widgets, message boxes closed as they open, and the server test
// plug-in's content and calls.
#pragma once

#include "LoginDlg.h"
#include "LoginPlaces.h"

#include <ClientParams.h>
#include <ClientWorld.h>
#include <DialogAnswerer.h>
#include <MemoryCredentialStore.h>
#include <YqLogic.h>

#include <sharedata/CClient.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <array>
#include <cstring>
#include <memory>

namespace login_test {

using sdk_test::ServerContent;
using sdk_test::TestPluginControl;
using sdk_test::TestRoute;
using sdk_test::When;
using yq_test::spin;
using yq_test::waitFor;

// Closes every message box as it opens and keeps what it said.
class MessageBoxes {
public:
    MessageBoxes()
    {
        m_dialogs.passOn().when(DialogAnswerer::ofKind(AskedDialog::Message), [this](const AskedDialog& box) {
            titles << box.title;
            texts << box.text;
            buttons << box.buttons.value(0);
            return DialogAnswer::dismiss();
        });
    }

    QStringList titles;
    QStringList texts;
    QStringList buttons;

private:
    DialogAnswerer m_dialogs;
};

inline QComboBox* serverField(LoginDlg* d) { return d->findChildren<QComboBox*>(QString(), Qt::FindDirectChildrenOnly).at(0); }
inline QComboBox* userField(LoginDlg* d) { return d->findChildren<QComboBox*>(QString(), Qt::FindDirectChildrenOnly).at(1); }
inline QLineEdit* passwordField(LoginDlg* d) { return d->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly).at(0); }
inline QLineEdit* repeatField(LoginDlg* d) { return d->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly).at(1); }
inline QCheckBox* rememberBox(LoginDlg* d) { return d->findChildren<QCheckBox*>().at(0); }
inline QCheckBox* autoLoginBox(LoginDlg* d) { return d->findChildren<QCheckBox*>().at(1); }
inline QPushButton* connectButton(LoginDlg* d) { return d->findChild<QPushButton*>("connectBtn"); }
inline QProgressBar* progressBar(LoginDlg* d) { return d->findChild<QProgressBar*>(); }

// The user the server serves, with the user-level rights given (bytes for
// rights 1..6).
inline __tagQdUserInfo serverUser(const std::string& name, std::array<uint8_t, 6> rights)
{
    __tagQdUserInfo user;
    qd::zeroFill(user);
    qd::writeText(user.guid, "user-1");
    qd::writeText(user.userName, name);
    qd::writeText(user.rights.userGuid, "user-1");
    std::memcpy(&user.rights.SharedViews, rights.data(), rights.size());
    return user;
}

inline ServerContent contentWithViewer()
{
    ServerContent content;
    content.user = serverUser("operator", {0, 0, 1, 0, 0, 0});
    return content;
}

inline int callsOf(TestPluginControl& plugin, const std::string& entry)
{
    int n = 0;
    for (const auto& call : plugin.calls())
        n += call.entry == entry ? 1 : 0;
    return n;
}

// A dialog over scratch records and the server test plug-in.
class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_sdk = std::make_unique<sdk_test::SdkRun>();
        server().setServerContent(contentWithViewer(), When::Later);
        CClient::CreateInstence();
        m_places.dataFolder = m_dir.path() + "/Quendra Files/WardexLite";
        m_places.nativeSettingsFile = m_dir.path() + "/native.ini";
        m_places.paramsFolder = m_dir.path();
        m_places.credentials = &m_store;
    }
    void TearDown() override
    {
        closeDialog();
        // A window that went without a log-out leaves the client logic's
        // tree models pointing into the client's trees: they go first, as
        // in the window's own log-out, or the next login binds freed nodes.
        YqLogic::instance()->unInit();
        if (CClient* client = CClient::GetInstence()) {
            client->LogoutServer();
            client->CleanupClientInfo();
            CClient::ReleaseInstence();
        }
        m_sdk.reset();
        ClientParams::setDefaultFolder(QString());
    }

    LoginDlg* open(LoginDlg::LoginType type)
    {
        closeDialog();
        m_dialog = std::make_unique<LoginDlg>(type, m_places);
        m_dialog->show();
        return m_dialog.get();
    }
    // The load's events must not reach a dialog that is gone.
    void closeDialog()
    {
        if (CClient* client = CClient::GetInstence())
            client->SetEventCallback(nullptr, nullptr);
        m_dialog.reset();
    }
    void login(LoginDlg* d, const QString& user, const QString& password)
    {
        userField(d)->setEditText(user);
        passwordField(d)->setText(password);
        connectButton(d)->click();
    }

    std::unique_ptr<QSettings> native() const
    {
        return std::make_unique<QSettings>(m_places.nativeSettingsFile, QSettings::IniFormat);
    }
    QString loginFile() const { return LoginRecordFile::filePath(m_places.dataFolder); }
    TestPluginControl& server() { return m_sdk->plugin(TestRoute::Server); }

    QTemporaryDir m_dir;
    MemoryCredentialStore m_store;
    LoginPlaces m_places;
    std::unique_ptr<sdk_test::SdkRun> m_sdk;
    std::unique_ptr<LoginDlg> m_dialog;
};

} // namespace login_test
