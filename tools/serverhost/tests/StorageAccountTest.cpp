// The storage account the client's recording connection logs in with: its
// generated password in a private file, never in the output, good for a
// login and a storage write; a system account, also where an earlier
// seeding made it an Administrator; and server processes that keep to
// their own folders.
#include <MariaDbFixture.h>
#include <ServerProcess.h>
#include <TarvelTestClient.h>
#include <qd/QdBase.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

using wardex_testing::ReceivedPacket;
using wardex_testing::ServerProcess;
using wardex_testing::TarvelTestClient;

bool Answer(TarvelTestClient& client, const std::string& name, ReceivedPacket* packet)
{
    for (int i = 0; i < 20; ++i) {
        if (!client.NextPacket(packet))
            return false;
        if (packet->document && packet->Name() == name)
            return true;
    }
    return false;
}

// The login code; -100 without an answer.
int Login(TarvelTestClient& client, const std::string& user, const std::string& password)
{
    __tagQdDeviceParam login;
    qd::zeroFill(login);
    qd::writeText(login.userName, user);
    qd::writeText(login.password, password);
    EXPECT_TRUE(client.SendEncoded(
        [&](char* b, int n) { return tarvelprotocol::GetLoginReqEncode(&login, "127.0.0.1", 1, b, n); }));
    ReceivedPacket answer;
    if (!Answer(client, "Login", &answer))
        return -100;
    int code = -1;
    int status = -1;
    tarvelprotocol::GetLoginRespTokenDecode(answer.document.get(), &code, &status);
    return code;
}

TEST(StorageAccount, LogsInWithTheFilePasswordAndWritesStorage)
{
    testing_support::ScratchDatabase database;
    ASSERT_TRUE(database.ready());
    ServerProcess server;
    ASSERT_TRUE(server.Start(database, wardex_testing::FreeLoopbackPort())) << server.Output();

    const std::string& password = server.StoragePassword();
    ASSERT_EQ(password.size(), 14u);
    EXPECT_TRUE(std::all_of(password.begin(), password.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        << "the client's setting holds lower-case letters only";
    struct stat info {};
    ASSERT_EQ(stat((server.Folder() + "/storage-password").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string output = server.Output();
    EXPECT_EQ(output.find(password), std::string::npos);
    EXPECT_EQ(output.find(server.Password()), std::string::npos);

    TarvelTestClient wrong;
    ASSERT_TRUE(wrong.Connect(server.Port()));
    std::string other = password;
    other[0] = other[0] == 'a' ? 'b' : 'a';
    EXPECT_EQ(Login(wrong, "hhyxkyccyf", other), 1);

    TarvelTestClient storage;
    ASSERT_TRUE(storage.Connect(server.Port()));
    ASSERT_EQ(Login(storage, "hhyxkyccyf", password), 0);
    std::string channel = database.scalar("SELECT Guid AS g FROM channel", "g");
    ASSERT_FALSE(channel.empty());
    __tagQdStorageInfo record;
    qd::zeroFill(record);
    qd::writeText(record.Channel_Guid, channel);
    qd::writeText(record.DatabasePath, "/var/rec");
    ASSERT_TRUE(storage.SendEncoded([&](char* b, int n) {
        // A seeded channel has its record already; the account changes it.
        return tarvelprotocol::GetUpdateStorageReqEncode("127.0.0.1", 2, &record, 1, b, n);
    }));
    ReceivedPacket answer;
    ASSERT_TRUE(Answer(storage, "UpdateStorage", &answer));
    EXPECT_EQ(answer.Result(), 0);
    EXPECT_EQ(database.scalar("SELECT DatabasePath AS p FROM storage WHERE Channel_Guid='" + channel + "'", "p"),
              "/var/rec");
    EXPECT_EQ(server.Output().find(password), std::string::npos);
}

// A database seeded before the storage account became a system account
// held it as an Administrator with rights: the next seeding start makes it
// a system account without any.
TEST(StorageAccount, ASeedingStartMakesAnEarlierAdministratorStorageAccountASystemAccount)
{
    testing_support::ScratchDatabase database;
    ASSERT_TRUE(database.ready());
    const char* const statements[] = {
        "CALL user_add('u-admin', 'admin', '$argon2id$v=19$m=1,t=1,p=1$x$y', 1, '', '', '', '', 63)",
        "CALL user_add('u-storage', 'hhyxkyccyf', '$argon2id$v=19$m=1,t=1,p=1$x$y', 2, '', '', '', '', 63)",
        "INSERT INTO usercameras (Guid, User_Guid, Camera_Guid, Access, VideoLive) VALUES ('r', 'u-storage', 'c', 1, 1)",
    };
    for (const char* statement : statements)
        ASSERT_GE(database.admin().Execute(database.name(), statement), 0) << statement;
    // Seeding asked for, on a database that holds users: no password file.
    wardex_testing::ServerOptions options;
    options.seed = false;
    options.extraArgs = {"--seed"};
    ServerProcess server;
    ASSERT_TRUE(server.Start(database, wardex_testing::FreeLoopbackPort(), options)) << server.Output();
    EXPECT_EQ(database.scalar("SELECT Type AS v FROM userinfo WHERE Guid = 'u-storage'", "v"), "9");
    EXPECT_EQ(database.scalar("SELECT SharedViews + PrivateViews + ViewLive + ViewBrowse + ViewSetup + "
                              "ManagementAccess AS v FROM userrights WHERE User_Guid = 'u-storage'",
                              "v"),
              "0");
    EXPECT_EQ(database.scalar("SELECT COUNT(*) AS v FROM usercameras WHERE User_Guid = 'u-storage'", "v"), "0");
    EXPECT_EQ(database.scalar("SELECT Type AS v FROM userinfo WHERE Guid = 'u-admin'", "v"), "1");
}

TEST(ServerProcessFolders, TwoServersKeepTheirOwnFiles)
{
    testing_support::ScratchDatabase first;
    testing_support::ScratchDatabase second;
    ASSERT_TRUE(first.ready() && second.ready());
    ServerProcess one;
    ServerProcess two;
    ASSERT_TRUE(one.Start(first, wardex_testing::FreeLoopbackPort())) << one.Output();
    ASSERT_TRUE(two.Start(second, wardex_testing::FreeLoopbackPort())) << two.Output();

    EXPECT_NE(one.Folder(), two.Folder());
    ASSERT_NE(one.Port(), two.Port());
    // The second start wrote nothing over the first one's output or password.
    std::string listening = "listening on 127.0.0.1:";
    EXPECT_NE(one.Output().find(listening + std::to_string(one.Port())), std::string::npos) << one.Output();
    EXPECT_EQ(one.Output().find(listening + std::to_string(two.Port())), std::string::npos) << one.Output();
    EXPECT_EQ(ServerProcess::ReadFile(one.Folder() + "/admin-password"), one.Password() + "\n");
    EXPECT_NE(one.Password(), two.Password());
    EXPECT_NE(one.StoragePassword(), two.StoragePassword());
    TarvelTestClient client;
    ASSERT_TRUE(client.Connect(one.Port()));
    EXPECT_EQ(Login(client, "admin", one.Password()), 0);
}

} // namespace
