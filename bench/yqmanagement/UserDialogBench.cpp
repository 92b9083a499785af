// The add and edit user dialogs opened over 1,000 cameras on 250 devices,
// with as many rights records of the logged-in Super User and of the edited
// Operator, in a scratch database of the test server; beside the reference:
// one fetch of the channel and device lists through the same client object
// and a plain fill of the same 1,000 rows into the camera model; and, on
// their own, a user's 1,000 rights records, and the one read the dialogs
// make of them with their cameras. Needs the test server running
// (testing/mariadb/mariadb-fixture.sh start).
#include "mariadb/MariaDbFixture.h"

#include <CUserAdd.h>
#include <CUserSet.h>
#include <QUserAccessModel.h>
#include <UserDirectory.h>

#include <qd/QdEnums.h>
#include <sharedata/CClient.h>
#include <sharedata/CSystemInfo.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Measures how long the user dialogs take to open and, separately, the reads and the row filling
// such an opening can be set against. World seeds a scratch database by plain SQL, connects the
// client to it and sets root as the current user; the benchmarks call world() before their loops,
// so this setup is not timed. They all work on the same 1,000 cameras and leave the data as it was
// seeded, so no benchmark needs another to have run first.
constexpr int kDevices = 250;
constexpr int kChannelsEach = 4;

struct World {
    World()
    {
        if (!database.ready()) {
            std::fprintf(stderr, "no test database: start testing/mariadb/mariadb-fixture.sh\n");
            std::exit(1);
        }
        seed();
        const auto& s = database.settings();
        if (CSystemInfo::CreateInstence()->ConnectDatabase(s.host.c_str(), static_cast<int>(s.port), s.user.c_str(),
                                                           s.password.c_str(), database.name().c_str()) != 0) {
            std::fprintf(stderr, "cannot connect to the test database\n");
            std::exit(1);
        }
        client = CClient::CreateInstence();
        CClientContent content;
        qd::writeText(content.user.guid, "U-ROOT");
        qd::writeText(content.user.userName, "root");
        content.user.userType = QD_USER_SUPER;
        client->SetContent(content);
    }
    // The client goes before the system object it was created after; the scratch database is a
    // member and outlives both.
    ~World()
    {
        CClient::ReleaseInstence();
        CSystemInfo::ReleaseInstence();
    }

    // A negative result from Execute ends the program, so no benchmark runs on a half-filled
    // database.
    void run(const std::string& statement)
    {
        if (database.admin().Execute(database.name(), statement) < 0) {
            std::fprintf(stderr, "seeding failed\n");
            std::exit(1);
        }
    }

    // Collects the rows as text and sends one INSERT per table, which gives 250 devices, 1,000
    // channels and 2,000 rights records. The values are built from constants and counters alone,
    // so they are put between quotes without escaping.
    void seed()
    {
        run("INSERT INTO userinfo (Guid, UserName, Password, Type) VALUES ('U-ROOT', 'root', 'x', 1), "
            "('U-OP', 'op', 'x', 5)");
        run("INSERT INTO userrights (User_Guid, ViewLive) VALUES ('U-ROOT', 1), ('U-OP', 1)");
        std::string devices;
        std::string channels;
        std::string rights;
        for (int d = 0; d < kDevices; ++d) {
            const std::string device = "D-" + std::to_string(d);
            // The comma is written only when the text already holds a row, which keeps the list
            // free of a leading or trailing one.
            devices += std::string(devices.empty() ? "" : ", ") + "('" + device + "', 'Device " + std::to_string(d) + "')";
            for (int c = 0; c < kChannelsEach; ++c) {
                const std::string channel = device + "-" + std::to_string(c);
                channels += std::string(channels.empty() ? "" : ", ") + "('" + channel + "', '" + device + "', '" +
                    channel + "', " + std::to_string(c) + ")";
                for (const char* user : {"ROOT", "OP"}) {
                    // Each channel gets one record per user. Channel D-7-2 yields R-ROOT-D-7-2 for
                    // U-ROOT and R-OP-D-7-2 for U-OP, so the guids stay unique across users.
                    rights += std::string(rights.empty() ? "" : ", ") + "('R-" + user + "-" + channel + "', 'U-" +
                        user + "', '" + channel + "', 1, 1, 1)";
                }
            }
        }
        run("INSERT INTO device (Guid, DisplayName) VALUES " + devices);
        run("INSERT INTO channel (Guid, Device_Guid, DisplayName, Num) VALUES " + channels);
        run("INSERT INTO usercameras (Guid, User_Guid, Camera_Guid, Access, VideoLive, Ptz) VALUES " + rights);
    }

    testing_support::ScratchDatabase database;
    CClient* client = nullptr;
};

World& world()
{
    static World w;
    return w;
}

// Lets a unique_ptr give the list back to the client object. The instance is looked up at the time
// of release, so a list must be gone before World is destroyed; for a null list unique_ptr does
// not call this at all.
struct ChannelListRelease {
    void operator()(__tagQdChannelParamList* list) const { CClient::GetInstence()->ReleaseChannelParamList(list); }
};
struct DeviceListRelease {
    void operator()(__tagQdDeviceParamList* list) const { CClient::GetInstence()->ReleaseDeviceParamList(list); }
};

// An iteration covers both the construction and the destruction of the dialog, which is neither
// shown nor run.
void BM_AddDialogOpens(benchmark::State& state)
{
    world();
    for (auto _ : state) {
        CUserAdd dialog(nullptr);
        benchmark::DoNotOptimize(&dialog);
    }
}
BENCHMARK(BM_AddDialogOpens)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_EditDialogOpens(benchmark::State& state)
{
    world();
    for (auto _ : state) {
        // The guid and the name passed below must belong to the same seeded user, here U-OP and
        // op.
        CUserSet dialog("U-OP", nullptr);
        dialog.addUserAccessInfo("op");
        benchmark::DoNotOptimize(&dialog);
    }
}
BENCHMARK(BM_EditDialogOpens)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// One fetch of both lists, then the same rows filled into a camera model.
void BM_ReferenceFetchAndFill(benchmark::State& state)
{
    // Fetched before the loop, so the first call's seeding and connecting stay out of the timing.
    CClient* client = world().client;
    const QStringList headers = {"Camera", "Live", "PTZ", "Manual\nRecording", "Playback", "AVI\nExport",
                                 "Subscribe\nAlarm"};
    for (auto _ : state) {
        __tagQdChannelParam channelKey{};
        __tagQdDeviceParam deviceKey{};
        std::unique_ptr<__tagQdChannelParamList, ChannelListRelease> channels(
            client->GetChannelParam(dev_req_get_all_device_info, &channelKey, 1, false));
        std::unique_ptr<__tagQdDeviceParamList, DeviceListRelease> devices(
            client->GetDeviceParam(dev_req_get_all_device_info, &deviceKey, 1, false));
        // Device names by guid, copied out of the device list, so that each channel finds its
        // device without a search through 250 entries.
        std::unordered_map<std::string, QString> names;
        for (int i = 0; devices != nullptr && i < devices->count; ++i)
            names.emplace(qd::readText(devices->items[i].guid), QString::fromStdString(qd::readText(devices->items[i].name)));
        // Declared before the model that takes its address, so the model is destroyed first. In
        // the other order a Qt parent would try to delete a child that lives on the stack.
        QObject owner;
        QUserAccessModel model(headers, true, &owner);
        for (int i = 0; channels != nullptr && i < channels->count; ++i) {
            auto* row = new MyModelItemInfo;
            // Channel numbers count from 0 and the label from 1: number 2 of Device 7 becomes
            // Device 7_3. For an unknown device guid the map lookup adds an empty name, and the
            // label starts with the underscore.
            row->cameraName = names[qd::readText(channels->items[i].deviceGuid)] + "_" +
                QString::number(channels->items[i].number + 1);
            model.insertRow(model.rowCount(), row);
        }
        model.ResetModel();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ReferenceFetchAndFill)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Reads the 1,000 rights records of U-OP without their cameras; the difference to
// BM_RightsWithCamerasFetch shows what the camera data adds.
void BM_RightsListFetch(benchmark::State& state)
{
    world();
    for (auto _ : state) {
        std::vector<__tagQdUserChannelRights> rights = UserDirectory::channelRights("U-OP", dev_req_query_channel_rights);
        benchmark::DoNotOptimize(rights.data());
    }
}
BENCHMARK(BM_RightsListFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_RightsWithCamerasFetch(benchmark::State& state)
{
    world();
    for (auto _ : state) {
        // The call wants a place for this answer; the benchmark does not use it.
        bool anyChannel = false;
        std::vector<CRightsCamera> cameras = UserDirectory::rightsCameras("U-OP", &anyChannel);
        benchmark::DoNotOptimize(cameras.data());
    }
}
// The library picks the number of iterations so that a run lasts at least about two seconds of
// wall-clock time, which includes waiting for the database server.
BENCHMARK(BM_RightsWithCamerasFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
