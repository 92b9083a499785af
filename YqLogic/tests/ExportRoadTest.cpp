// The export queue over the client SDK and the real display bridge writing
// the files, against the simulated device with its refusal and drop faults:
// straight to the device, through the server host in front of it, and to a
// camera of the simulated cloud through the cloud plug-in.
#include "ClientWorld.h"
#include "ExportModel.h"
#include "ModelCheck.h"
#include "YqLogic.h"

#include <CloudSimProcess.h>
#include <DeviceSim.h>
#include <H264Clip.h>
#include <MovieProbe.h>
#include <MariaDbFixture.h>
#include <ServerProcess.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

using namespace yq_test;

namespace {

// The device keeps its own wall-clock time: 8 hours east, as the tests'
// zone.
constexpr uint32_t kEast8 = 8 * 3600;
constexpr uint32_t kT0 = 1700000000;
constexpr int kFps = 25;
const char* kCloudCamera = "WDX0000000038";

// The recorded files of every road: number, start, seconds. The last two
// lie back to back.
struct FileRow {
    uint32_t number;
    uint32_t start;
    uint32_t seconds;
};
const FileRow kFiles[] = {{1, kT0, 2}, {2, kT0 + 100, 20}, {3, kT0 + 1000, 4}, {4, kT0 + 1004, 4}};

const YQ::_EXPORT_TASK* taskAt(ExportModel& model, int row)
{
    return static_cast<const YQ::_EXPORT_TASK*>(model.index(row, 5).internalPointer());
}

bool ended(const YQ::_EXPORT_TASK* task)
{
    return task->State != YQ::WaitingState && task->State != YQ::ExportingState;
}

// A file of `seconds` whose frames, sent at the clip's rate, fill exactly
// its listed length.
devicesim::Recording file(uint32_t number, uint32_t start, uint32_t seconds)
{
    devicesim::Recording recording;
    recording.fileNumber = number;
    recording.start = start + kEast8;
    recording.stop = start + seconds + kEast8;
    recording.name = "file" + std::to_string(number) + ".h264";
    recording.frames = static_cast<int>(seconds) * kFps;
    return recording;
}

// How the client reaches the device's recordings: the device protocol
// plug-in straight to the device, the server plug-in to the server host,
// whose own device road reaches the device, or the cloud plug-in to a
// camera of the simulated cloud (which keeps its files in client time).
enum class Road { Device, Server, Cloud };

std::string roadName(const ::testing::TestParamInfo<Road>& info)
{
    return info.param == Road::Device ? "Device" : info.param == Road::Server ? "Server" : "Cloud";
}

// The simulated device with its files, the client SDK with the real display
// bridge, and the client object knowing the exported channel.
class ExportWorld : public ::testing::Test {
protected:
    void build(Road road)
    {
        m_road = road;
        if (road == Road::Cloud) {
            reachCloud();
            return;
        }
        devicesim::DeviceSettings settings;
        settings.playbackFps = kFps;
        m_device = std::make_unique<devicesim::DeviceSim>(settings);
        devicesim::H264Clip clip;
        ASSERT_TRUE(clip.Load(sdk_test::clipPath()));
        m_device->SetClip(clip);
        for (const FileRow& row : kFiles)
            m_device->AddRecording(file(row.number, row.start, row.seconds));
        ASSERT_TRUE(m_device->Start());
        if (road == Road::Device)
            reachDirectly();
        else
            reachThroughServer();
    }
    void TearDown() override
    {
        YqLogic::ReleaseInstance();
        if (m_client != nullptr) {
            m_client->LogoutServer();
            m_client->CleanupClientInfo();
            CClient::ReleaseInstence();
        }
        m_sdk.reset();
        m_server.Kill();
        m_cloud.Stop();
        if (m_device != nullptr)
            m_device->Stop();
    }
    void exportRange(ExportModel& model, uint32_t start, uint32_t seconds, const QString& folder = QString())
    {
        std::vector<char> guid(m_channel.begin(), m_channel.end());
        guid.push_back('\0');
        model.createOnePlatformTask("export", folder.isEmpty() ? m_dir.path() : folder, guid.data(), start,
                                    start + seconds);
    }

    // The faults of a stream lost midway, on the road's own device.
    void silence()
    {
        if (m_road == Road::Cloud)
            m_cloud.Signal(SIGSTOP);
        else
            m_device->InjectFault(devicesim::Fault::Silent);
    }
    void resume()
    {
        if (m_road == Road::Cloud)
            m_cloud.Signal(SIGCONT);
        else
            m_device->InjectFault(devicesim::Fault::Resume);
    }
    void switchOff()
    {
        if (m_road == Road::Cloud)
            m_cloud.Stop();
        else
            m_device->Stop();
    }

    Road m_road = Road::Device;
    QTemporaryDir m_dir;
    std::unique_ptr<devicesim::DeviceSim> m_device;
    wardex_testing::CloudSimProcess m_cloud;
    std::unique_ptr<testing_support::ScratchDatabase> m_database;
    wardex_testing::ServerProcess m_server;
    std::unique_ptr<sdk_test::SdkRun> m_sdk;
    CClient* m_client = nullptr;
    std::string m_channel;

private:
    void reachDirectly()
    {
        sdk_test::SdkOptions options;
        options.device = testing_support::binDir() + "/libZULAccess.so";
        options.display = sdk_test::realDisplayPath();
        options.downloadDataTimeoutMs = 1500;
        CClientContent data;
        __tagQdDeviceParam device = sdk_test::deviceRecord(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC, "127.0.0.1", "dev-1");
        device.port = m_device->Port();
        device.port2 = m_device->Port();
        qd::writeText(device.password, "123456");
        device.channelCount = 1;
        data.devices = {device};
        data.channels = {channel("ch-1", "dev-1", "Cam 1")};
        m_channel = "ch-1";
        m_sdk = std::make_unique<sdk_test::SdkRun>(options);
        ASSERT_EQ(0, m_sdk->initResult());
        m_client = CClient::CreateInstence();
        m_client->SetContent(data);
    }
    // The cloud and its camera with the files on channel 1, sending at the
    // clip's rate.
    void reachCloud()
    {
        std::vector<std::string> arguments = {"--clip", sdk_test::clipPath(), "--paced"};
        for (const FileRow& row : kFiles) {
            arguments.push_back("--recording");
            arguments.push_back("1:" + std::to_string(row.start) + ":" + std::to_string(row.seconds));
        }
        ASSERT_TRUE(m_cloud.Start(kCloudCamera, arguments)) << m_cloud.Output();
        sdk_test::SdkOptions options;
        options.p2p = testing_support::binDir() + "/libPeerdock.so";
        options.display = sdk_test::realDisplayPath();
        options.startTimeoutMs = 15000;
        options.downloadDataTimeoutMs = 5000;
        CClientContent data;
        __tagQdDeviceParam camera = sdk_test::deviceRecord(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_P2P_IPC, "", "dev-1");
        qd::writeText(camera.mac, kCloudCamera);
        qd::writeText(camera.password, "admin");
        camera.channelCount = 1;
        data.devices = {camera};
        __tagQdChannelParam one = channel("ch-1", "dev-1", "Cloud 1");
        one.number = 1;
        data.channels = {one};
        m_channel = "ch-1";
        m_sdk = std::make_unique<sdk_test::SdkRun>(options);
        ASSERT_EQ(0, m_sdk->initResult());
        m_client = CClient::CreateInstence();
        m_client->SetContent(data);
    }
    // The seeded server host in front of the device, logged in to and
    // loaded as the client program does.
    void reachThroughServer()
    {
        m_database = std::make_unique<testing_support::ScratchDatabase>();
        ASSERT_TRUE(m_database->ready());
        ASSERT_TRUE(m_server.Start(*m_database, m_device->Port())) << m_server.Output();
        m_channel = m_database->scalar("SELECT Guid AS g FROM channel WHERE DisplayName = 'Simulated device_1'", "g");
        ASSERT_FALSE(m_channel.empty());
        sdk_test::SdkOptions options;
        options.server = testing_support::binDir() + "/libTarvelAccess.so";
        options.display = sdk_test::realDisplayPath();
        options.startTimeoutMs = 25000;
        options.requestTimeoutMs = 10000;
        // The server sends nothing while it reads a file from its start up
        // to the range: the usual ten seconds.
        options.downloadDataTimeoutMs = 10000;
        m_sdk = std::make_unique<sdk_test::SdkRun>(options);
        ASSERT_EQ(0, m_sdk->initResult());
        m_client = CClient::CreateInstence();
        __tagQdDeviceParam login = sdk_test::serverRecord("export-key");
        qd::writeText(login.password, m_server.Password());
        login.port = login.port2 = m_server.Port();
        ASSERT_EQ(7, m_client->LoginServer(&login)) << m_server.Output();
        ASSERT_EQ(0, m_client->LoadClientInfo());
        __tagQdDeviceParam devices[2];
        __tagQdChannelParam found;
        auto known = [&] { return m_client->GetDeviceParam(m_channel.c_str(), devices, 2, &found) == 2; };
        ASSERT_TRUE(waitFor(known, 60000)) << "the channel is known behind its server";
    }
};

class ExportFromDevice : public ExportWorld {
protected:
    void SetUp() override { build(Road::Device); }
};

class ExportOverRoad : public ExportWorld, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override { build(GetParam()); }
};

// Video frames of a written file, and whether its first is a key frame.
wardex_testing::MovieFrames probeFile(const QString& path)
{
    return wardex_testing::MovieProbe::videoFrames(path.toStdString());
}

} // namespace

TEST_P(ExportOverRoad, ARangeHoldsTheFramesFromTheKeyFrameAtItsStartThroughItsStopSecond)
{
    // Files 3 and 4 back to back; each plays the clip from its first frame.
    const uint32_t first = kT0 + 1000;
    devicesim::H264Clip clip;
    ASSERT_TRUE(clip.Load(sdk_test::clipPath()));
    const auto& units = clip.Units();
    ASSERT_FALSE(units.empty());
    // Frame i of a file of `fileStart`: its key frame at or before second s.
    auto keyAtOrBefore = [&](uint32_t fileStart, uint32_t second) {
        int frame = static_cast<int>(second - fileStart) * kFps;
        while (frame > 0 && !units[static_cast<size_t>(frame) % units.size()].key)
            --frame;
        return frame;
    };
    struct Case {
        const char* name;
        uint32_t start;
        uint32_t stop;
        int frames; // from the key frame at or before the start through the stop second
    };
    const int boundaryKey = keyAtOrBefore(first, first + 2);
    const int innerKey = keyAtOrBefore(first + 4, first + 5);
    const std::vector<Case> cases = {
        {"across the file boundary", first + 2, first + 5, (4 * kFps - boundaryKey) + 2 * kFps},
        {"inside the second file", first + 5, first + 6, (3 * kFps) - innerKey},
    };
    ExportModel model;
    ModelCheck check(&model);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const int row = static_cast<int>(i);
        exportRange(model, cases[i].start, cases[i].stop - cases[i].start);
        ASSERT_TRUE(waitFor([&] { return ended(taskAt(model, row)); }, 30000));
        const YQ::_EXPORT_TASK* task = taskAt(model, row);
        ASSERT_EQ(YQ::FinishedState, task->State) << task->ErrorType << m_cloud.Output();
        EXPECT_EQ(task->StopTime, task->CurrentTime);
        const wardex_testing::MovieFrames probed = probeFile(task->FullFileName);
        EXPECT_TRUE(probed.firstKey) << task->FullFileName.toStdString();
        EXPECT_EQ(cases[i].frames, probed.frames) << task->FullFileName.toStdString();
    }
    EXPECT_EQ(0, check.failures());
}

TEST_F(ExportFromDevice, ARefusedStreamFailsItsTaskAndTheNextRunsWhole)
{
    ExportModel model;
    ModelCheck check(&model);
    m_device->RefuseStreams(1);
    exportRange(model, kT0, 2);
    exportRange(model, kT0, 2);
    ASSERT_TRUE(waitFor([&] { return ended(taskAt(model, 0)); }, 15000)) << "the refused export holds the queue";
    EXPECT_EQ(YQ::ErrorState, taskAt(model, 0)->State);
    EXPECT_EQ(YQ::OpenStreamError, taskAt(model, 0)->ErrorType);

    ASSERT_TRUE(waitFor([&] { return ended(taskAt(model, 1)); }, 15000));
    const YQ::_EXPORT_TASK* whole = taskAt(model, 1);
    EXPECT_EQ(YQ::FinishedState, whole->State);
    EXPECT_EQ(whole->StopTime, whole->CurrentTime);
    EXPECT_EQ(2u, model.data(model.index(1, 4)).toUInt());
    EXPECT_TRUE(QFileInfo(whole->FullFileName).size() > 0) << whole->FullFileName.toStdString();
    EXPECT_NE(taskAt(model, 0)->FullFileName, whole->FullFileName);
    EXPECT_EQ(0, check.failures());
}

TEST_P(ExportOverRoad, AStreamLostMidwayFailsItsTaskAndLeavesNoFile)
{
    struct Case {
        const char* name;
        std::function<void()> fault;
        bool taskBehind; // a task waits behind the one that fails
        bool onCloud;    // the simulated cloud has the fault too
    };
    const std::vector<Case> cases = {
        // Connections open, nothing sent: the data time-out ends it. The
        // cloud is frozen whole.
        {"device silent", [this] { silence(); }, false, true},
        {"streams dropped", [this] { m_device->InjectFault(devicesim::Fault::DropStreams); }, true, false},
        // Last: the device stays off.
        {"device switched off", [this] { switchOff(); }, false, true},
    };
    ExportModel model;
    ModelCheck check(&model);
    for (const Case& c : cases) {
        if (m_road == Road::Cloud && !c.onCloud)
            continue;
        SCOPED_TRACE(c.name);
        const int row = model.rowCount();
        exportRange(model, kT0 + 100, 20);
        if (c.taskBehind)
            exportRange(model, kT0, 2);
        // A second of the twenty is in the file.
        ASSERT_TRUE(waitFor([&] { return model.data(model.index(row, 4)).toUInt() >= 1; }, 10000));
        c.fault();
        ASSERT_TRUE(waitFor([&] { return ended(taskAt(model, row)); }, 15000));
        const YQ::_EXPORT_TASK* task = taskAt(model, row);
        EXPECT_EQ(YQ::ErrorState, task->State);
        EXPECT_EQ(YQ::ConnectionCloseError, task->ErrorType);
        EXPECT_LT(model.data(model.index(row, 4)).toUInt(), 20u);
        EXPECT_FALSE(QFileInfo::exists(task->FullFileName)) << "a partial file is removed";
        if (c.taskBehind) {
            ASSERT_TRUE(waitFor([&] { return ended(taskAt(model, row + 1)); }, 15000));
            const YQ::_EXPORT_TASK* next = taskAt(model, row + 1);
            EXPECT_EQ(YQ::FinishedState, next->State) << next->ErrorType;
            EXPECT_EQ(2 * kFps, probeFile(next->FullFileName).frames) << next->FullFileName.toStdString();
        }
        resume();
    }
    EXPECT_EQ(0, check.failures());
}

TEST_F(ExportFromDevice, ACancelOrAFolderThatCannotBeMadeEndsOnlyItsOwnTask)
{
    QFile blocker(m_dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExportModel model;
    ModelCheck check(&model);
    exportRange(model, kT0, 2, m_dir.path() + "/file/below");
    exportRange(model, kT0 + 100, 20);
    exportRange(model, kT0, 2);
    EXPECT_EQ(YQ::ErrorState, taskAt(model, 0)->State);
    EXPECT_EQ(YQ::CreatePathError, taskAt(model, 0)->ErrorType);

    // Cancelled a few seconds in: the recorder closes what it wrote.
    ASSERT_TRUE(waitFor([&] { return model.data(model.index(1, 4)).toUInt() >= 2; }, 10000));
    model.cancelTask(1, true);
    const YQ::_EXPORT_TASK* cancelled = taskAt(model, 1);
    EXPECT_EQ(YQ::CancelState, cancelled->State);
    const wardex_testing::MovieFrames partial = probeFile(cancelled->FullFileName);
    EXPECT_GE(partial.frames, 2 * kFps) << cancelled->FullFileName.toStdString();
    EXPECT_LT(partial.frames, 20 * kFps);
    EXPECT_TRUE(partial.firstKey);

    ASSERT_TRUE(waitFor([&] { return ended(taskAt(model, 2)); }, 15000));
    const YQ::_EXPORT_TASK* next = taskAt(model, 2);
    EXPECT_EQ(YQ::FinishedState, next->State) << next->ErrorType;
    EXPECT_EQ(next->StopTime, next->CurrentTime);
    EXPECT_EQ(2 * kFps, probeFile(next->FullFileName).frames) << next->FullFileName.toStdString();
    // Nothing that ran after the cancel touched its movie.
    EXPECT_EQ(partial.frames, probeFile(cancelled->FullFileName).frames) << cancelled->FullFileName.toStdString();
    EXPECT_EQ(0, check.failures());
}

INSTANTIATE_TEST_SUITE_P(Roads, ExportOverRoad, ::testing::Values(Road::Device, Road::Server, Road::Cloud),
                         roadName);
