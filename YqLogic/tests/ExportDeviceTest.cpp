// The export queue straight from a device: the client SDK with the device
// protocol plug-in and the real display bridge writing the files, against
// the simulated device with its refusal and drop faults.
#include "ClientWorld.h"
#include "ExportModel.h"
#include "ModelCheck.h"
#include "YqLogic.h"

#include <DeviceSim.h>
#include <H264Clip.h>
#include <MovieProbe.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

using namespace yq_test;

namespace {

// The device keeps its own wall-clock time: 8 hours east, as the tests'
// zone.
constexpr uint32_t kEast8 = 8 * 3600;
// Time as the tests and the export model use it, without the zone shift. The device holds the same
// moment as 1700000000 + 28800 = 1700028800.
constexpr uint32_t kT0 = 1700000000;
// Both the rate the device plays at and the factor for expected frame counts, so the two can't
// drift apart.
constexpr int kFps = 25;

// The cast from the index's internal pointer is unchecked: it relies on the model storing its task
// there.
const YQ::_EXPORT_TASK* taskAt(ExportModel& model, int row)
{
    return static_cast<const YQ::_EXPORT_TASK*>(model.index(row, 5).internalPointer());
}

// True for a failed task as well as a finished one, so tests that wait on this must check State
// afterwards.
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
    // Both ends get the shift, since callers pass unshifted times and the device lists its files
    // in its own wall-clock time.
    recording.start = start + kEast8;
    recording.stop = start + seconds + kEast8;
    recording.name = "file" + std::to_string(number) + ".h264";
    // Two seconds give 50 frames, twenty give 500.
    recording.frames = static_cast<int>(seconds) * kFps;
    return recording;
}

class ExportFromDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        devicesim::DeviceSettings settings;
        settings.playbackFps = kFps;
        m_device = std::make_unique<devicesim::DeviceSim>(settings);
        devicesim::H264Clip clip;
        ASSERT_TRUE(clip.Load(sdk_test::clipPath()));
        m_device->SetClip(clip);
        m_device->AddRecording(file(1, kT0, 2));
        // Starts 98 seconds after file 1 ends, so a range inside one file never touches the other.
        // Its length leaves time to inject a fault while the export still runs.
        m_device->AddRecording(file(2, kT0 + 100, 20));
        ASSERT_TRUE(m_device->Start());

        sdk_test::SdkOptions options;
        options.device = testing_support::binDir() + "/libZULAccess.so";
        options.display = sdk_test::realDisplayPath();
        // A stream that stays open but sends nothing ends after 1.5 seconds, well within the 15
        // seconds the tests wait.
        options.downloadDataTimeoutMs = 1500;
        CClientContent data;
        __tagQdDeviceParam device = sdk_test::deviceRecord(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC, "127.0.0.1", "dev-1");
        // The port is known once the device has started, so Start() must come before this.
        device.port = m_device->Port();
        device.port2 = m_device->Port();
        qd::writeText(device.password, "123456");
        device.channelCount = 1;
        data.devices = {device};
        // The ids tie things together: exports name "ch-1", which leads through "dev-1" to the
        // simulated device.
        data.channels = {channel("ch-1", "dev-1", "Cam 1")};
        m_sdk = std::make_unique<sdk_test::SdkRun>(options);
        ASSERT_EQ(0, m_sdk->initResult());
        m_client = CClient::CreateInstence();
        m_client->SetContent(data);
    }
    // Takes things down in reverse order of set-up: export logic, client, SDK, then the device
    // they talk to. It also runs when an assertion ends SetUp early, hence the null check on the
    // client.
    void TearDown() override
    {
        YqLogic::ReleaseInstance();
        if (m_client != nullptr) {
            m_client->CleanupClientInfo();
            CClient::ReleaseInstence();
        }
        m_sdk.reset();
        m_device->Stop();
    }
    void exportRange(ExportModel& model, uint32_t start, uint32_t seconds)
    {
        char guid[] = "ch-1";
        model.createOnePlatformTask("export", m_dir.path(), guid, start, start + seconds);
    }

    // Declared first and so destroyed last: the folder outlives the SDK and device members.
    QTemporaryDir m_dir;
    std::unique_ptr<devicesim::DeviceSim> m_device;
    std::unique_ptr<sdk_test::SdkRun> m_sdk;
    CClient* m_client = nullptr;
};

} // namespace

// Starting at a key frame makes the result decodable, so a file may begin earlier than asked. The
// stop second counts in full.
TEST_F(ExportFromDevice, ARangeHoldsTheFramesFromTheKeyFrameAtItsStartThroughItsStopSecond)
{
    // Two files back to back; each plays the clip from its first frame.
    const uint32_t first = kT0 + 1000;
    m_device->AddRecording(file(3, first, 4));
    m_device->AddRecording(file(4, first + 4, 4));
    devicesim::H264Clip clip;
    ASSERT_TRUE(clip.Load(sdk_test::clipPath()));
    const auto& units = clip.Units();
    ASSERT_FALSE(units.empty());
    // Frame i of a file of `fileStart`: its key frame at or before second s.
    auto keyAtOrBefore = [&](uint32_t fileStart, uint32_t second) {
        // Second 2 of a file starts at frame 50. The walk goes back from there to a key frame, or
        // stops at frame 0. The modulo is needed because a file longer than the clip plays it
        // again.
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
    // Example with keys exactly at frames 50 and 25: the first case expects (100 - 50) + 50 = 100
    // frames, the second 75 - 25 = 50.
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
        // Each pass adds one task to the same model, so the case number is also the row.
        const int row = static_cast<int>(i);
        char guid[] = "ch-1";
        model.createOnePlatformTask("export", m_dir.path(), guid, cases[i].start, cases[i].stop);
        ASSERT_TRUE(waitFor([&] { return ended(taskAt(model, row)); }, 30000));
        const YQ::_EXPORT_TASK* task = taskAt(model, row);
        ASSERT_EQ(YQ::FinishedState, task->State) << task->ErrorType;
        EXPECT_EQ(task->StopTime, task->CurrentTime);
        const wardex_testing::MovieFrames probed =
            wardex_testing::MovieProbe::videoFrames(task->FullFileName.toStdString());
        EXPECT_TRUE(probed.firstKey) << task->FullFileName.toStdString();
        EXPECT_EQ(cases[i].frames, probed.frames) << task->FullFileName.toStdString();
    }
    EXPECT_EQ(0, check.failures());
}

TEST_F(ExportFromDevice, ARefusedStreamFailsItsTaskAndTheNextRunsWhole)
{
    ExportModel model;
    ModelCheck check(&model);
    // Set before queueing, so that the first task meets the single refusal and the second gets its
    // stream.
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
    // Both tasks cover the same channel and range, yet must not share a file name.
    EXPECT_NE(taskAt(model, 0)->FullFileName, whole->FullFileName);
    EXPECT_EQ(0, check.failures());
}

TEST_F(ExportFromDevice, AStreamLostMidwayFailsItsTaskAndLeavesNoFile)
{
    struct Case {
        const char* name;
        std::function<void(devicesim::DeviceSim&)> fault;
    };
    const std::vector<Case> cases = {
        // Connections open, nothing sent: the data time-out ends it.
        {"device silent", [](devicesim::DeviceSim& d) { d.InjectFault(devicesim::Fault::Silent); }},
        {"streams dropped", [](devicesim::DeviceSim& d) { d.InjectFault(devicesim::Fault::DropStreams); }},
        // Last: the device stays off.
        {"device switched off", [](devicesim::DeviceSim& d) { d.Stop(); }},
    };
    ExportModel model;
    ModelCheck check(&model);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const int row = static_cast<int>(i);
        // At 25 frames a second the 500 frames keep the stream busy long after the fault strikes.
        exportRange(model, kT0 + 100, 20);
        // A second of the twenty is in the file.
        ASSERT_TRUE(waitFor([&] { return model.data(model.index(row, 4)).toUInt() >= 1; }, 10000));
        cases[i].fault(*m_device);
        ASSERT_TRUE(waitFor([&] { return ended(taskAt(model, row)); }, 15000));
        const YQ::_EXPORT_TASK* task = taskAt(model, row);
        EXPECT_EQ(YQ::ErrorState, task->State);
        EXPECT_EQ(YQ::ConnectionCloseError, task->ErrorType);
        // Progress short of 20 seconds shows that the stream really was cut off midway.
        EXPECT_LT(model.data(model.index(row, 4)).toUInt(), 20u);
        EXPECT_FALSE(QFileInfo::exists(task->FullFileName)) << "a partial file is removed";
        // Clears the fault so the next case can open its stream. After the last case it runs on a
        // stopped device, which TearDown then stops again.
        m_device->InjectFault(devicesim::Fault::Resume);
    }
    EXPECT_EQ(0, check.failures());
}
