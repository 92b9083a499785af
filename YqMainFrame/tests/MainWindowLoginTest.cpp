// The main window's login over the server test plug-in while the plug-in
// keeps raising server events from its threads: the load's events reach
// the dialog, the events after it the main window, and none reaches a
// dialog that is gone or stays queued for it (the sanitizer builds see
// both).
#include "LoginTestSupport.h"
#include "MainWindow.h"

#include <IClientUiElement.h>
#include <qd/QdEvents.h>

#include <QApplication>

#include <atomic>
#include <chrono>
#include <thread>

using namespace login_test;

namespace {

// Raises online status events on the plug-in's threads until stopped, one
// a millisecond, at most limit of them.
class EventStorm {
public:
    EventStorm(TestPluginControl& plugin, int limit) : m_plugin(plugin)
    {
        __tagQdOnlineStatus status;
        qd::zeroFill(status);
        status.status = 1;
        qd::writeText(status.device_guid, "dev-1");
        qd::writeText(status.channel_guid, "ch-1");
        const auto* bytes = reinterpret_cast<const uint8_t*>(&status);
        std::vector<uint8_t> payload(bytes, bytes + sizeof(status));
        m_thread = std::thread([this, limit, payload] {
            for (int i = 0; i < limit && !m_stop; ++i) {
                m_plugin.fireEvent(qd::plugin_event::OnlineStatus, payload);
                ++m_fired;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~EventStorm() { stop(); }
    EventStorm(const EventStorm&) = delete;
    EventStorm& operator=(const EventStorm&) = delete;

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int fired() const { return m_fired; }

private:
    TestPluginControl& m_plugin;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_fired{0};
    std::thread m_thread;
};

// Types the login into the dialog the window runs, and waits for the
// login to end it. The hand-over is held open a little, at the dialog's
// accept and again as it goes, so that events fall into it every time.
void loginWhenShown(DialogAnswerer& dialogs, const QString& user, const QString& password)
{
    dialogs.then(DialogAnswer::handle([user, password](QDialog& shown) {
        auto* dialog = qobject_cast<LoginDlg*>(&shown);
        ASSERT_NE(dialog, nullptr);
        auto holdOpen = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
        QObject::connect(dialog, &QDialog::accepted, holdOpen);
        QObject::connect(dialog, &QObject::destroyed, holdOpen);
        userField(dialog)->setEditText(user);
        passwordField(dialog)->setText(password);
        connectButton(dialog)->click();
        // The login goes on in the dialog's own turns of the event loop.
        EXPECT_TRUE(waitFor([dialog] { return !dialog->isVisible(); }, 30000));
    }));
}

using MainWindowLogin = LoginFixture;

TEST_F(MainWindowLogin, ServerEventsDuringTheHandOverReachOnlyLiveReceivers)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto window = std::make_unique<MainWindow>(nullptr);
        EventStorm storm(server(), 2000);
        DialogAnswerer dialogs;
        loginWhenShown(dialogs, "operator", "pass");
        ASSERT_EQ(window->login("user_restart", m_places), 1);
        EXPECT_TRUE(window->isLogined());
        EXPECT_EQ(IClientUiElement::s_userdata, window.get());
        // Events keep flowing into the main window for a while.
        const int before = storm.fired();
        spin(150);
        storm.stop();
        EXPECT_GT(storm.fired(), before) << "the plug-in raised events after the hand-over";
        // The last ones fired still land while the window is up.
        spin(50);
        window->unInit();
        window.reset();
        EXPECT_EQ(CClient::GetInstence(), nullptr);
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
        // The plug-in's finished threads are joined before the next round.
        server().reset();
        server().setServerContent(contentWithViewer(), When::Later);
        CClient::CreateInstence();
    }
}

TEST_F(MainWindowLogin, AWindowGoingWhileLoggedInTakesNoMoreEvents)
{
    auto window = std::make_unique<MainWindow>(nullptr);
    EventStorm storm(server(), 2000);
    DialogAnswerer dialogs;
    loginWhenShown(dialogs, "operator", "pass");
    ASSERT_EQ(window->login("user_restart", m_places), 1);
    spin(100);
    // Gone without a log-out, as at the program's end: the client stays
    // with the events still coming.
    window.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    storm.stop();
    EXPECT_NE(CClient::GetInstence(), nullptr);
    IClientUiElement::setNotifyCallBack(nullptr, nullptr);
}

TEST_F(MainWindowLogin, ServerEventsDuringTheLogOutAreReleasedOrHandledNeverLost)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto window = std::make_unique<MainWindow>(nullptr);
        DialogAnswerer dialogs;
        loginWhenShown(dialogs, "operator", "pass");
        ASSERT_EQ(window->login("user_restart", m_places), 1);
        spin(250);
        // The storm runs through the whole tear-down and a little beyond.
        EventStorm storm(server(), 2000);
        spin(30);
        window->unInit();
        EXPECT_FALSE(window->isLogined());
        spin(30);
        storm.stop();
        spin(20);
        window.reset();
        IClientUiElement::setNotifyCallBack(nullptr, nullptr);
        server().reset();
        server().setServerContent(contentWithViewer(), When::Later);
        CClient::CreateInstence();
    }
}

} // namespace
