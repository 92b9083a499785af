// The storage schedule page showing every camera of a server of 1,000
// cameras (100 devices of 10), read from a scratch database of the MariaDB
// server: the page's load (profiles, template, one read per camera, a row
// each) beside one read of all storage records and channels building the
// same rows. Real time, single thread, the page shown offscreen.
#include <CVRModel.h>
#include <StorageRows.h>
#include <VRModelItem.h>
#include <YqStoreSchedulePage.h>

#include <MariaDbFixture.h>

#include <YqLogic.h>

#include <qd/QdBase.h>
#include <qd/QdEnums.h>
#include <sharedata/CClient.h>
#include <sharedata/CClientContent.h>
#include <sharedata/CSystemInfo.h>

#include <QByteArray>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compares two ways to get the same 1,000 rows out of one seeded database. World connects, writes
// the profile, devices, channels and storage records through the client object, and only then
// makes the page, so the page meets a complete configuration. Both benchmarks fetch that single
// World before their timed loop and check the row count after it, so a load that came up short is
// reported as an error and not as a fast result.
const int kDevices = 100;
const int kChannelsPerDevice = 10;

testing_support::MariaDbSettings serverSettings()
{
    // The variable, when set, names the ini file to read; otherwise the fixture's default settings
    // apply.
    const char* ini = std::getenv("WARDEX_DB_INI");
    return ini != nullptr ? testing_support::mariaDbSettings(ini) : testing_support::mariaDbSettings();
}

// The configuration, the client object and the page, made once.
class World {
public:
    World() : m_database(serverSettings())
    {
        // Set before the client objects and the page are made, so that whatever they look up
        // through HOME lands in the temporary folder and not in the user's own.
        qputenv("HOME", m_home.path().toUtf8());
        if (!m_database.ready()) {
            std::fprintf(stderr, "no database server (start the fixture, or set WARDEX_DB_INI)\n");
            std::exit(1);
        }
        m_system = CSystemInfo::CreateInstence();
        const auto& s = m_database.settings();
        m_system->ConnectDatabase(s.host.c_str(), static_cast<int>(s.port), s.user.c_str(), s.password.c_str(),
                                  m_database.name().c_str());
        m_client = CClient::CreateInstence();
        seed();
        m_page = std::make_unique<YqStoreSchedulePage>();
        m_page->resize(1500, 900);
        m_page->show();
    }
    // Takes things down against the order of their making: page, client logic, client, connection.
    // The scratch database is a member and is destroyed only after this body, when the connection
    // to it is closed.
    ~World()
    {
        m_page.reset();
        YqLogic::ReleaseInstance();
        CClient::ReleaseInstence();
        m_system->DisConnectDatabase();
        CSystemInfo::ReleaseInstence();
    }

    YqStoreSchedulePage& page() { return *m_page; }
    CClient& client() { return *m_client; }

private:
    // Writes one batch per device, 100 in all, and gathers the same devices and channels in
    // content, which the client gets once at the end.
    void seed()
    {
        __tagQdSchedulesInfo profile;
        qd::zeroFill(profile);
        qd::writeText(profile.Guid, "sch-nights");
        qd::writeText(profile.Name, "Nights");
        qd::writeText(profile.Schedules, "(240,288);(528,576)");
        profile.SchedulesType = 3;
        m_client->SetSchedulesInfo(dev_req_add_record_schedule, &profile, 1);
        CClientContent content;
        for (int d = 0; d < kDevices; ++d) {
            __tagQdDeviceParam device;
            qd::zeroFill(device);
            const std::string guid = "dev-" + std::to_string(d);
            qd::writeText(device.guid, guid);
            qd::writeText(device.name, "Device " + std::to_string(d));
            device.channelCount = kChannelsPerDevice;
            std::vector<__tagQdChannelParam> channels;
            std::vector<__tagQdStorageInfo> storages;
            for (int c = 0; c < kChannelsPerDevice; ++c) {
                __tagQdChannelParam channel;
                qd::zeroFill(channel);
                qd::writeText(channel.guid, guid + "-ch-" + std::to_string(c));
                qd::writeText(channel.deviceGuid, guid);
                qd::writeText(channel.name, "Camera " + std::to_string(d) + "." + std::to_string(c));
                channel.number = c;
                channels.push_back(channel);
                __tagQdStorageInfo storage;
                qd::zeroFill(storage);
                // Copies the whole guid field, terminator included. This guid, such as dev-7-ch-3,
                // is what ties a storage record to its channel when the rows are built.
                std::memcpy(storage.Channel_Guid, channel.guid, sizeof(storage.Channel_Guid));
                qd::writeText(storage.DatabasePath, "/srv/record");
                storage.ArchiveMaxAge = 7200;
                // Even channels get mode 3 and the profile, odd ones mode 1 and a zeroed schedule,
                // so 500 of the 1,000 cameras carry a schedule.
                storage.DbSaveMode = c % 2 == 0 ? 3 : 1;
                if (c % 2 == 0)
                    storage.schedule = profile;
                storages.push_back(storage);
            }
            m_client->SetDeviceParam(dev_req_add_device_info, &device, 1, channels.data(), kChannelsPerDevice);
            m_client->SetStorageInfo(dev_req_add_storage_info, storages.data(), kChannelsPerDevice);
            content.devices.push_back(device);
            content.channels.insert(content.channels.end(), channels.begin(), channels.end());
        }
        m_client->SetContent(content);
    }

    QTemporaryDir m_home;
    testing_support::ScratchDatabase m_database;
    CSystemInfo* m_system = nullptr;
    CClient* m_client = nullptr;
    std::unique_ptr<YqStoreSchedulePage> m_page;
};

World& world()
{
    static World w;
    return w;
}

void BM_PageShowsEveryCamera(benchmark::State& state)
{
    YqStoreSchedulePage& page = world().page();
    for (auto _ : state) {
        // The same page is loaded again in each iteration. The check below therefore also catches
        // rows that pile up: three loads without clearing would show 3,000 and not 1,000.
        page.initInfo();
        benchmark::DoNotOptimize(page.cameraModel()->rowCount());
    }
    if (page.cameraModel()->rowCount() != kDevices * kChannelsPerDevice)
        state.SkipWithError("not every camera shown");
}

void BM_OneReadBuildingTheRows(benchmark::State& state)
{
    CClient& client = world().client();
    size_t built = 0;
    for (auto _ : state) {
        __tagQdChannelParam key;
        qd::zeroFill(key);
        __tagQdChannelParamList* channels = client.GetChannelParam(dev_req_get_all_device_info, &key, 0, false);
        __tagQdStorageInfo filter;
        qd::zeroFill(filter);
        __tagQdStorageInfoList* storages = client.GetStorageInfo(dev_req_get_all_storage_info, &filter, 0, false);
        // Maps a guid to its channel, so each storage record finds its partner by one lookup and
        // not by a walk over 1,000 channels. The values point into the channel list, which must
        // not be released before the rows are built.
        QHash<QByteArray, const __tagQdChannelParam*> byGuid;
        for (int i = 0; channels != nullptr && i < channels->count; ++i)
            byGuid.insert(QByteArray(channels->items[i].guid), &channels->items[i]);
        std::vector<std::unique_ptr<VRModelItem>> rows;
        for (int i = 0; storages != nullptr && i < storages->count; ++i) {
            // value() gives a null pointer for a guid that is not in the map, and such a storage
            // record makes no row. Null lists skip both loops, so a failed read ends in a count of
            // 0 and in the error below.
            const __tagQdChannelParam* channel = byGuid.value(QByteArray(storages->items[i].Channel_Guid));
            if (channel != nullptr)
                rows.emplace_back(StorageRows::loadRow(*channel, storages->items[i]));
        }
        built = rows.size();
        // Both lists are released within the iteration, so their release is part of the measured
        // time.
        client.ReleaseStorageInfoList(storages);
        client.ReleaseChannelParamList(channels);
    }
    if (built != static_cast<size_t>(kDevices * kChannelsPerDevice))
        state.SkipWithError("not every row built");
}

// Wall-clock time is used because the database server works in another process, whose effort this
// process's CPU time would not show.
BENCHMARK(BM_PageShowsEveryCamera)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->Iterations(3);
BENCHMARK(BM_OneReadBuildingTheRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->Iterations(3);

} // namespace
