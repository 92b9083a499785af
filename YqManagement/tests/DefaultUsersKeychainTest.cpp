// The default device users' passwords in a real Secret Service (a private
// D-Bus session with gnome-keyring): saved as the dialog saves them, read
// back as a probe's start reads them, and never written to the file.
#include <DefaultDeviceUsers.h>

#include <SecretServiceSession.h>

#include <qd/QdBase.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(DefaultUsersKeychain, PasswordsLiveInTheSecretServiceAndNotInTheFile)
{
    if (!wardex_testing::SecretServiceSession::installed())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    wardex_testing::SecretServiceSession secrets;
    ASSERT_TRUE(secrets.ready());
    // The session bus is found when first used, which this test is.
    setenv("DBUS_SESSION_BUS_ADDRESS", secrets.busAddress().c_str(), 1);
    QTemporaryDir folder;
    DefaultDeviceUsers::setDefaultFolder(folder.path());

    std::vector<__tagLoginUserInfo> users(2);
    for (auto& user : users)
        qd::zeroFill(user);
    qd::writeText(users[0].userName, "first");
    qd::writeText(users[0].password, "KeyringOne1");
    qd::writeText(users[1].userName, "second");
    qd::writeText(users[1].password, "KeyringTwo2");
    {
        auto store = DefaultDeviceUsers::openStore();
        ASSERT_TRUE(store->isAvailable());
        ASSERT_EQ(DefaultDeviceUsers::SaveResult::Saved,
                  DefaultDeviceUsers::save(DefaultDeviceUsers::filePath(), users, store.get()));
    }
    QFile file(DefaultDeviceUsers::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("KeyringOne1"));
    EXPECT_FALSE(text.contains("KeyringTwo2"));

    // Read twice, as two probes start.
    for (int round = 0; round < 2; ++round) {
        const std::vector<__tagLoginUserInfo> read = DefaultDeviceUsers::readDefault();
        ASSERT_EQ(2u, read.size());
        EXPECT_EQ("second", qd::readText(read[1].userName));
        EXPECT_EQ("KeyringOne1", qd::readText(read[0].password));
        EXPECT_EQ("KeyringTwo2", qd::readText(read[1].password));
    }
    DefaultDeviceUsers::setDefaultFolder(QString());
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
