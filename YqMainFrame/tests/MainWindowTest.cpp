// The main window's login half: what construction leaves, the login's two
// ends, and the questions before log-out and close.
#include "MainWindow.h"

#include <ClientParams.h>
#include <DialogAnswerer.h>
#include <IClientUiElement.h>
#include <TabWidget.h>
#include <YqLogic.h>
#include <sharedata/CClient.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives a test its own parameter folder and a queue of dialog answers. The client and the notify
// callback live outside the fixture, so TearDown() clears them even when an ASSERT has ended a
// test half-way.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClientParams::setDefaultFolder(m_params.path());
        m_dialogs = std::make_unique<DialogAnswerer>();
    }
    void TearDown() override
    {
        m_dialogs.reset();
        ClientParams::setDefaultFolder(QString());
        // After a finished log-out the client is already gone; it is still there when a test
        // stopped between login and log-out.
        if (CClient::GetInstence() != nullptr)
            CClient::ReleaseInstence();
        // After a login the callback's user data is the address of a window on the test's stack.
        // That window is destroyed by now, so the pointer must not outlast the test.
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
    }

    // The login dialog the window runs ends with result.
    void endDialog(int result)
    {
        // The handler runs later, inside login(), when endDialog() has long returned: result is
        // captured by value for that reason.
        m_dialogs->then(DialogAnswer::handle([result](QDialog& dialog) { dialog.done(result); }));
    }
    // The next question box is answered by the button of that text.
    void answer(const QString& button) { m_dialogs->then(DialogAnswer::press(button)); }
    // With no question asked the text is empty, so a comparison fails cleanly where back() on an
    // empty list would be undefined.
    QString lastAsked() const { return m_dialogs->count() == 0 ? QString() : m_dialogs->asked().back().text; }

    QTemporaryDir m_params;
    std::unique_ptr<DialogAnswerer> m_dialogs;
};

TEST_F(MainWindowTest, ConstructionLeavesAHiddenWindowWithTheSkinsStyle)
{
    // An earlier test's window may have filled this global. Emptied here, it proves below that
    // this construction filled it.
    g_strStyleSheet.clear();
    MainWindow window(nullptr);
    EXPECT_EQ(g_mainwindow, &window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Wardex");
    EXPECT_EQ(window.objectName(), "mainWindow");
    EXPECT_FALSE(g_strStyleSheet.isEmpty());
    EXPECT_EQ(window.styleSheet(), g_strStyleSheet);
    auto* unlogin = window.findChild<QPushButton*>("unloginBtn");
    ASSERT_NE(unlogin, nullptr);
    EXPECT_EQ(unlogin->property("buttonType").toString(), "typeIconBtn");
    EXPECT_EQ(unlogin->size(), QSize(15, 15));
    EXPECT_FALSE(unlogin->icon().isNull());
    auto* tabs = window.findChild<TabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "New Workspace");
    EXPECT_EQ(CClient::GetInstence(), nullptr);
    EXPECT_FALSE(window.isLogined());
}

TEST_F(MainWindowTest, ARejectedLoginLeavesNoClientBehind)
{
    for (const char* argument : {"", "user_restart", "crash_restart", "other"}) {
        MainWindow window(nullptr);
        // The answer is queued before login(), which does not return until its dialog has ended.
        endDialog(0);
        EXPECT_EQ(window.login(argument), 0) << argument;
        EXPECT_EQ(CClient::GetInstence(), nullptr) << argument;
        EXPECT_FALSE(window.isLogined()) << argument;
        EXPECT_EQ(IClientUiElement::s_pFun, nullptr) << argument;
    }
}

TEST_F(MainWindowTest, LogOutAsksAndEndsTheLoopWithTheRestartCode)
{
    MainWindow window(nullptr);
    endDialog(1);
    ASSERT_EQ(window.login(QString()), 1);
    EXPECT_TRUE(window.isLogined());
    EXPECT_NE(CClient::GetInstence(), nullptr);
    EXPECT_NE(IClientUiElement::s_pFun, nullptr);
    EXPECT_EQ(IClientUiElement::s_userdata, &window);

    answer("Cancel");
    window.unLogin();
    EXPECT_EQ(lastAsked(), "Are you sure you want to unlogin current user?");
    EXPECT_TRUE(window.isLogined());
    EXPECT_NE(CClient::GetInstence(), nullptr);

    // The zero timer fires once exec() below runs. An exit requested before that would find no
    // loop to end.
    QTimer::singleShot(0, [this, &window]() {
        answer("Ok");
        window.unLogin();
    });
    // The application's own loop, as in the program: QCoreApplication::exit
    // leaves every later nested loop (a dialog's exec) returning at once
    // until that loop has run and ended.
    QObject guard;
    // If the log-out fails to end the loop, exec() returns -2 after ten seconds instead of
    // hanging. The guard as context drops the timer with this test, so it cannot end a later
    // test's loop.
    QTimer::singleShot(10000, &guard, []() { QCoreApplication::exit(-2); });
    EXPECT_EQ(QCoreApplication::exec(), 773);
    EXPECT_FALSE(window.isLogined());
    EXPECT_EQ(CClient::GetInstence(), nullptr);
}

TEST_F(MainWindowTest, CloseAsksFirstAndLogsOutOnOk)
{
    MainWindow window(nullptr);
    endDialog(1);
    ASSERT_EQ(window.login("user_restart"), 1);
    // Construction leaves the window hidden; without show() the visibility checks after both
    // closes would say nothing.
    window.show();

    answer("Cancel");
    window.close();
    EXPECT_EQ(lastAsked(), "Are you sure you want to quit?");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isLogined());

    answer("Ok");
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isLogined());
    EXPECT_EQ(CClient::GetInstence(), nullptr);
}

} // namespace
