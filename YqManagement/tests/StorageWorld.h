// The storage pages against a real configuration: the client's scratch
// database (as its database.ini would name it) opened in the test's
// process, and for the tests that push to the server a seeded server host
// over a second scratch database copied from the first, installed in a
// folder of its own so that the service control can stop and start it.
// Triggers on both databases log every row written to storage and
// recordschedules, so a test sees exactly what reached each side.
#pragma once

#include "StorageTestSupport.h"

#include <ConnectionServer.h>
#include <FieldText.h>
#include <NewStorage.h>
#include <ServerService.h>
#include <ServiceControl.h>
#include <YqLogic.h>

#include <LoopbackPort.h>
#include <MariaDbFixture.h>
#include <OwnAccount.h>
#include <SdkTestSupport.h>
#include <ServerProcess.h>

#include <qd/QdEnums.h>
#include <sharedata/CClient.h>
#include <sharedata/CClientContent.h>
#include <sharedata/CSystemInfo.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace storage_test {

// Debug output of the code under test, kept while it lives.
class DebugCapture {
public:
    DebugCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    ~DebugCapture() { qInstallMessageHandler(m_previous); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    const QStringList& lines() const { return s_lines; }
    QStringList matching(const QString& part) const { return s_lines.filter(part); }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text) { s_lines << text; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

inline std::vector<std::string> tablesOf(testing_support::ScratchDatabase& db)
{
    std::vector<std::string> tables;
    stowaccess::ResultSet* rs = db.admin().Query(
        db.name(), "SELECT table_name AS t FROM information_schema.tables WHERE table_schema = '" + db.name()
                       + "' AND table_type = 'BASE TABLE'");
    while (rs != nullptr && rs->next()) {
        std::string name;
        rs->getString("t", name);
        tables.push_back(name);
    }
    stowaccess::DataAccess::ReleaseResulitSet(rs);
    return tables;
}

// The rows of these tables (all when empty) of one database into another
// of the same server.
inline bool copyTables(testing_support::ScratchDatabase& from, testing_support::ScratchDatabase& to,
                       std::vector<std::string> tables = {})
{
    if (tables.empty())
        tables = tablesOf(from);
    for (const std::string& t : tables) {
        if (to.admin().Execute(to.name(), "DELETE FROM " + t) < 0
            || to.admin().Execute(to.name(), "INSERT INTO " + t + " SELECT * FROM " + from.name() + "." + t) < 0)
            return false;
    }
    return true;
}

// Every row written to storage and recordschedules from now on, as
// "storage <channel guid>" or "recordschedules <profile guid>".
inline bool logWrites(testing_support::ScratchDatabase& db)
{
    auto& a = db.admin();
    const std::string n = db.name();
    if (a.Execute(n, "CREATE TABLE written (id INT AUTO_INCREMENT PRIMARY KEY, what VARCHAR(200))") < 0)
        return false;
    const char* tables[][2] = {{"storage", "Channel_Guid"}, {"recordschedules", "Guid"}};
    for (const auto& t : tables) {
        for (const char* event : {"INSERT", "UPDATE"}) {
            const std::string trigger = std::string("log_") + t[0] + "_" + event;
            if (a.Execute(n, "CREATE TRIGGER " + trigger + " AFTER " + event + " ON " + t[0]
                                 + " FOR EACH ROW INSERT INTO written (what) VALUES (CONCAT('" + t[0] + " ', NEW."
                                 + t[1] + "))") < 0)
                return false;
        }
    }
    return true;
}

// Writes to the table fail from now on, as a database that refuses them.
inline bool refuseWrites(testing_support::ScratchDatabase& db, const std::string& table)
{
    for (const char* event : {"INSERT", "UPDATE"}) {
        if (db.admin().Execute(db.name(), "CREATE TRIGGER refuse_" + table + "_" + event + " BEFORE " + event + " ON "
                                              + table + " FOR EACH ROW SIGNAL SQLSTATE '45000'") < 0)
            return false;
    }
    return true;
}

class StorageWorld : public ::testing::Test {
protected:
    struct Profile {
        const char* guid;
        const char* name;
        const char* week;
    };
    static constexpr Profile kDays{"sch-days", "Days", "(96,216)"};
    static constexpr Profile kNights{"sch-nights", "Nights", "(240,288);(528,576)"};
    static constexpr Profile kSpare{"sch-spare", "Spare", "(0,12)"};
    static constexpr int kChannels = 4;

    // The client's database with four cameras, the first three on Nights
    // and the fourth on Days, all recording by timer; with a server host
    // when asked.
    void build(bool withServer)
    {
        ASSERT_TRUE(m_client.ready() && m_server.ready());
        m_port = wardex_testing::FreeLoopbackPort();
        if (withServer) {
            startServer();
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(copyTables(m_server, m_client));
        } else {
            // Pushes that find no server restart nothing here.
            setServiceManager({[](const char*) { return 3; }, [](const char*) { return 1; },
                               [](const char*) { return 1; }});
        }
        // The page's user: an Administrator, the client's database used as
        // his own account.
        ASSERT_TRUE(testing_support::connectAsClient(m_client));
        m_system = CSystemInfo::GetInstence();
        __tagQdUserInfo keeper;
        qd::zeroFill(keeper);
        qd::writeText(keeper.guid, "user-keeper");
        qd::writeText(keeper.userName, "keeper");
        keeper.userType = QD_USER_ADMINISTRATOR;
        std::memset(&keeper.rights.SharedViews, 1, 6);
        ASSERT_TRUE(testing_support::storeUser(m_client, keeper));
        ASSERT_TRUE(testing_support::useOwnAccount(m_client, "keeper", "keeper pages"));
        m_cclient = CClient::CreateInstence();
        if (!withServer)
            seedChannels();
        m_names["00000000-0000-0000-0000-000000000001"] = "ALWAYS";
        for (const Profile& p : {kDays, kNights, kSpare})
            addProfile(p);
        for (int i = 1; i <= kChannels; ++i)
            addStorage(channelGuid(i), i == kChannels ? kDays : kNights);
        // Two servers: the last one's port is the one to use.
        ASSERT_GE(m_client.admin().Execute(m_client.name(),
                                           "INSERT INTO serverinfo (Guid, DisplayName, PrivateAddress, PrivatePort) "
                                           "VALUES ('srv-1', 'old', '127.0.0.1', "
                                               + std::to_string(wardex_testing::FreeLoopbackPort())
                                               + "), ('srv-2', 'this', '127.0.0.1', " + std::to_string(m_port) + ")"),
                  0);
        if (withServer) {
            ASSERT_TRUE(copyTables(m_client, m_server, {"storage", "recordschedules", "serverinfo"}));
            ASSERT_TRUE(logWrites(m_server));
        }
        ASSERT_TRUE(logWrites(m_client));
    }

    void TearDown() override
    {
        setServiceManager({});
        setConnectionServerFolder(QString());
        if (!m_hostFolder.empty())
            ServerService(m_hostFolder).stop();
        m_host.Kill();
        m_sdk.reset();
        YqLogic::ReleaseInstance();
        if (m_cclient != nullptr)
            CClient::ReleaseInstence();
        if (m_system != nullptr) {
            m_system->DisConnectDatabase();
            CSystemInfo::ReleaseInstence();
        }
        unsetenv("WARDEX_SERVER_PORT");
    }

    std::string channelGuid(int number)
    {
        if (!m_channelNames.empty())
            return "ch-" + std::to_string(number);
        return m_client.scalar("SELECT Guid AS g FROM channel WHERE DisplayName = 'Simulated device_"
                                   + std::to_string(number) + "'",
                               "g");
    }

    // "storage Simulated device_2", "recordschedules Nights": the rows a
    // database took since the last call, by name.
    QStringList writes(testing_support::ScratchDatabase& db)
    {
        QStringList out;
        stowaccess::ResultSet* rs = db.admin().Query(db.name(), "SELECT what FROM written ORDER BY id");
        while (rs != nullptr && rs->next()) {
            std::string what;
            rs->getString("what", what);
            out << named(QString::fromStdString(what));
        }
        stowaccess::DataAccess::ReleaseResulitSet(rs);
        db.admin().Execute(db.name(), "DELETE FROM written");
        return out;
    }

    std::string storageValue(testing_support::ScratchDatabase& db, int channel, const std::string& column)
    {
        return db.scalar("SELECT " + column + " AS v FROM storage WHERE Channel_Guid = '" + channelGuid(channel) + "'",
                         "v");
    }

    std::string week(testing_support::ScratchDatabase& db, const Profile& p)
    {
        return db.scalar(std::string("SELECT Schedules AS v FROM recordschedules WHERE Guid = '") + p.guid + "'", "v");
    }

    // The pid in the host's pid file, 0 without one.
    pid_t hostPid() const
    {
        QFile file(QString::fromStdString(m_hostFolder + "/serverhost.pid"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return static_cast<pid_t>(QString::fromUtf8(file.readAll()).trimmed().toInt());
    }

    // WardexManagementConfig.ini beside the storage password.
    void writeManagementIni(const QString& text)
    {
        QFile ini(m_connectionFolder.path() + "/WardexManagementConfig.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text.toUtf8());
    }

    testing_support::ScratchDatabase m_client;
    testing_support::ScratchDatabase m_server;
    wardex_testing::ServerProcess m_host;
    std::string m_hostFolder;
    QTemporaryDir m_connectionFolder;
    ScratchHome m_home;
    std::unique_ptr<sdk_test::SdkRun> m_sdk;
    CSystemInfo* m_system = nullptr;
    CClient* m_cclient = nullptr;
    int m_port = 0;
    // The cameras' names without a server; "Simulated device_N" unless set
    // before build().
    QStringList m_channelNames;

private:
    // The host seeded over the server's database, in a folder the service
    // control knows, and the client SDK that reaches it.
    void startServer()
    {
        QTemporaryDir* folder = new QTemporaryDir(QString::fromStdString(testing_support::workDir() + "/host_XXXXXX"));
        m_folders.emplace_back(folder);
        m_hostFolder = folder->path().toStdString();
        ASSERT_EQ(0, symlink((testing_support::binDir() + "/serverhost").c_str(), (m_hostFolder + "/serverhost").c_str()));
        const auto& s = m_server.settings();
        QFile ini(QString::fromStdString(m_hostFolder + "/server-database.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[database]\nhost=%1\nport=%2\nuser=%3\npassword=%4\nname=%5\n")
                      .arg(QString::fromStdString(s.host))
                      .arg(s.port)
                      .arg(QString::fromStdString(s.user), QString::fromStdString(s.password),
                           QString::fromStdString(m_server.name()))
                      .toUtf8());
        ini.close();
        chmod((m_hostFolder + "/server-database.ini").c_str(), 0600);
        setenv("WARDEX_SERVER_PORT", std::to_string(m_port).c_str(), 1);

        wardex_testing::ServerOptions options;
        options.port = m_port;
        options.pidFile = m_hostFolder + "/serverhost.pid";
        options.extraArgs = {"--device-channels", std::to_string(kChannels)};
        ASSERT_TRUE(m_host.Start(m_server, wardex_testing::FreeLoopbackPort(), options)) << m_host.Output();
        ASSERT_EQ(ServerService(m_hostFolder).status(), ServerService::Running);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(m_host.Folder() + "/storage-password"),
                                m_connectionFolder.path() + "/storage-password"));
        setConnectionServerFolder(m_connectionFolder.path());
        const std::string folderName = m_hostFolder;
        setServiceManager({[folderName](const char*) { return static_cast<int>(ServerService(folderName).status()); },
                           [folderName](const char*) { return ServerService(folderName).start() ? 1 : 0; },
                           [folderName](const char*) { return ServerService(folderName).stop() ? 1 : 0; }});

        sdk_test::SdkOptions sdk;
        sdk.server = testing_support::binDir() + "/libTarvelAccess.so";
        sdk.startTimeoutMs = 10000;
        sdk.requestTimeoutMs = 10000;
        m_sdk = std::make_unique<sdk_test::SdkRun>(sdk);
        ASSERT_EQ(0, m_sdk->initResult());
    }

    // Without a server: one device with the channels, in the client's
    // database and in what the client holds (its device tree).
    void seedChannels()
    {
        if (m_channelNames.empty()) {
            for (int i = 1; i <= kChannels; ++i)
                m_channelNames << QStringLiteral("Simulated device_%1").arg(i);
        }
        CClientContent content;
        __tagQdDeviceParam device;
        qd::zeroFill(device);
        qd::writeText(device.guid, "dev-1");
        qd::writeText(device.serverGuid, "server-1");
        qd::writeText(device.name, "Simulated device");
        device.vendor = QD_VENDER_QUENDRA;
        device.deviceType = QD_DEVICE_TYPE_IPC;
        device.channelCount = kChannels;
        content.devices = {device};
        for (int i = 1; i <= kChannels; ++i) {
            __tagQdChannelParam channel;
            qd::zeroFill(channel);
            qd::writeText(channel.guid, "ch-" + std::to_string(i));
            qd::writeText(channel.deviceGuid, "dev-1");
            qd::writeText(channel.name, m_channelNames.at(i - 1).toStdString());
            channel.number = i - 1;
            content.channels.push_back(channel);
        }
        ASSERT_EQ(0, m_cclient->SetDeviceParam(dev_req_add_device_info, content.devices.data(), 1,
                                               content.channels.data(), kChannels));
        m_cclient->SetContent(content);
    }

    void addProfile(const Profile& p)
    {
        __tagQdSchedulesInfo record;
        qd::zeroFill(record);
        qd::writeText(record.Guid, p.guid);
        qd::writeText(record.Name, p.name);
        qd::writeText(record.Schedules, p.week);
        record.SchedulesType = 3;
        ASSERT_EQ(0, m_cclient->SetSchedulesInfo(dev_req_add_record_schedule, &record, 1));
        m_names[p.guid] = p.name;
    }

    void addStorage(const std::string& channel, const Profile& p)
    {
        __tagQdChannelParam c;
        qd::zeroFill(c);
        qd::writeText(c.guid, channel);
        __tagQdStorageInfo record = newStorage(c);
        record.DbSaveMode = 3;
        __tagQdSchedulesInfo filter;
        qd::zeroFill(filter);
        qd::writeText(filter.Guid, p.guid);
        __tagQdSchedulesInfoList* profile = m_cclient->GetSchedulesInfo(dev_req_get_record_schedule, &filter, 0, false);
        ASSERT_TRUE(profile != nullptr && profile->count == 1);
        record.schedule = profile->items[0];
        m_cclient->ReleaseSchedulesInfoList(profile);
        // A channel the server host seeded has its record already.
        __tagQdStorageInfo key;
        qd::zeroFill(key);
        qd::writeText(key.Channel_Guid, channel);
        __tagQdStorageInfoList* seeded = m_cclient->GetStorageInfo(dev_req_get_channel_storage_info, &key, 1, false);
        const bool exists = seeded != nullptr && seeded->count > 0;
        m_cclient->ReleaseStorageInfoList(seeded);
        ASSERT_EQ(0, m_cclient->SetStorageInfo(exists ? dev_req_update_storage_info : dev_req_add_storage_info,
                                               &record, 1));
        m_names[channel] = m_client.scalar("SELECT DisplayName AS n FROM channel WHERE Guid = '" + channel + "'", "n");
    }

    QString named(const QString& what) const
    {
        const int blank = what.indexOf(' ');
        const auto found = m_names.find(what.mid(blank + 1).toStdString());
        return found == m_names.end() ? what : what.left(blank + 1) + QString::fromStdString(found->second);
    }

    std::map<std::string, std::string> m_names;
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
};

} // namespace storage_test
