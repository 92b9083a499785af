// A 10-minute recording exported from the simulated device through the
// export queue, the client SDK's device road and the display bridge's
// recorder into a .mov file, beside `ffmpeg -c copy` remuxing the same
// H.264 frames from a raw Annex B file into a .mov file, side by side in one
// run. Both write to the same folder; each is timed by the wall clock from
// its start until its file is closed (the export: from the task queued
// until it finished; ffmpeg: from the child started until it ended). Run
// with --benchmark_repetitions for rounds: each repetition is one round of
// both, a fresh device and SDK outside the timing.
//
// The recording plays the 6 Mbit/s 1080p bench clip over and over, 25
// frames a second (15,000 frames, about 450 MB). The device sends a
// download as fast as the connection takes it: only its playback keeps to
// real time.
#include "../support/LoadAverage.h"
#include "ClientWorld.h"
#include "ExportModel.h"
#include "YqLogic.h"

#include <ClipFrames.h>
#include <DeviceSim.h>
#include <H264Clip.h>
#include <TestPaths.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kStart = 1700000000;
constexpr uint32_t kSeconds = 600;
constexpr int kFps = 25;
constexpr int kFrames = static_cast<int>(kSeconds) * kFps;
constexpr int kLongestMs = 300000;

// The device keeps local wall-clock time: the plug-in shifts by this
// process's zone.
uint32_t zoneOffset()
{
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return static_cast<uint32_t>(local.tm_gmtoff);
}

std::string benchClip()
{
    return std::string(YQLOGIC_BENCH_MEDIA_DIR) + "/bench_1080p.h264";
}

std::string workFolder()
{
    return std::string(WARDEX_TEST_WORK_DIR) + "/export-bench";
}

// The frames of the recording, in the order the device sends them, as one
// raw stream: written once and kept for later runs.
std::string rawRecording(const devicesim::H264Clip& clip)
{
    const std::string path = workFolder() + "/recording.h264";
    if (QFileInfo(QString::fromStdString(path)).size() > 0)
        return path;
    std::ofstream out(path + ".part", std::ios::binary | std::ios::trunc);
    const auto& units = clip.Units();
    for (int i = 0; i < kFrames; ++i) {
        const auto& bytes = units[static_cast<size_t>(i) % units.size()].bytes;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    out.close();
    if (!out || std::rename((path + ".part").c_str(), path.c_str()) != 0)
        return std::string();
    return path;
}

// Packets of the file's video stream, counted without decoding.
int packetsIn(const std::string& path)
{
    const std::vector<std::string> lines = display_test::commandLines(
        "ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets "
        "-of default=noprint_wrappers=1:nokey=1 '" + path + "' 2>/dev/null");
    return lines.empty() ? -1 : std::atoi(lines.front().c_str());
}

// The device with the recording, the SDK with the device plug-in and the
// real display bridge, and the client holding the device.
class DeviceExport {
public:
    bool start(std::string* error)
    {
        if (!m_clip.Load(benchClip())) {
            *error = "no bench clip " + benchClip() + " (build display_bench_clips)";
            return false;
        }
        devicesim::DeviceSettings settings;
        settings.playbackFps = kFps;
        m_device = std::make_unique<devicesim::DeviceSim>(settings);
        m_device->SetClip(m_clip);
        devicesim::Recording recording;
        recording.fileNumber = 1;
        recording.start = kStart + zoneOffset();
        recording.stop = kStart + kSeconds + zoneOffset();
        recording.name = "recording.h264";
        recording.paced = true;
        m_device->AddRecording(recording);
        if (!m_device->Start()) {
            *error = "the simulated device did not start";
            return false;
        }
        sdk_test::SdkOptions options;
        options.device = testing_support::binDir() + "/libZULAccess.so";
        options.display = sdk_test::realDisplayPath();
        CClientContent data;
        __tagQdDeviceParam device = sdk_test::deviceRecord(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_IPC, "127.0.0.1", "dev-1");
        device.port = m_device->Port();
        device.port2 = m_device->Port();
        qd::writeText(device.password, "123456");
        device.channelCount = 1;
        data.devices = {device};
        data.channels = {yq_test::channel("ch-1", "dev-1", "Cam 1")};
        m_sdk = std::make_unique<sdk_test::SdkRun>(options);
        if (m_sdk->initResult() != 0) {
            *error = "the client SDK did not start";
            return false;
        }
        m_client = CClient::CreateInstence();
        m_client->SetContent(data);
        return true;
    }

    ~DeviceExport()
    {
        YqLogic::ReleaseInstance();
        if (m_client != nullptr) {
            m_client->CleanupClientInfo();
            CClient::ReleaseInstence();
        }
        m_sdk.reset();
        if (m_device)
            m_device->Stop();
    }

    const devicesim::H264Clip& clip() const { return m_clip; }
    uint64_t bytesSent() const { return m_device->MediaBytesSent(); }

private:
    devicesim::H264Clip m_clip;
    std::unique_ptr<devicesim::DeviceSim> m_device;
    std::unique_ptr<sdk_test::SdkRun> m_sdk;
    CClient* m_client = nullptr;
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One export of the whole recording; -1 when it did not finish.
double exportOnce(ExportModel& model, const QString& folder, int* frames)
{
    char guid[] = "ch-1";
    const auto start = Clock::now();
    model.createOnePlatformTask("bench", folder, guid, kStart, kStart + kSeconds);
    const int row = model.rowCount() - 1;
    auto* task = static_cast<const YQ::_EXPORT_TASK*>(model.index(row, 5).internalPointer());
    const bool ended = yq_test::waitFor(
        [&] { return task->State != YQ::WaitingState && task->State != YQ::ExportingState; }, kLongestMs);
    const double took = secondsSince(start);
    if (!ended || task->State != YQ::FinishedState)
        return -1;
    *frames = packetsIn(task->FullFileName.toStdString());
    QFile::remove(task->FullFileName);
    return took;
}

// One `ffmpeg -c copy` of the raw recording; -1 when it failed.
double ffmpegOnce(const std::string& input, const std::string& output, int* frames)
{
    const std::string command = "ffmpeg -hide_banner -nostdin -v error -y -f h264 -framerate " +
                                std::to_string(kFps) + " -i '" + input + "' -c copy '" + output + "' 2>&1";
    const auto start = Clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    bool failed = pipe == nullptr;
    char line[512];
    while (pipe != nullptr && std::fgets(line, sizeof(line), pipe) != nullptr)
        failed = true; // ffmpeg says something only on errors
    failed = (pipe != nullptr && pclose(pipe) != 0) || failed;
    const double took = secondsSince(start);
    if (failed)
        return -1;
    *frames = packetsIn(output);
    QFile::remove(QString::fromStdString(output));
    return took;
}

// Every round both, in turns of order, so that a drift of the shared
// machine's load favours neither; the iteration's time is the export's.
void BM_ExportBesideFfmpegCopy(benchmark::State& state)
{
    static int round = 0;
    QDir().mkpath(QString::fromStdString(workFolder()));
    DeviceExport world;
    std::string error;
    if (!world.start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string input = rawRecording(world.clip());
    if (input.empty()) {
        state.SkipWithError("the raw recording could not be written");
        return;
    }
    QTemporaryDir dir(QString::fromStdString(workFolder()) + "/round-XXXXXX");
    const std::string copy = dir.path().toStdString() + "/copy.mov";
    ExportModel model;
    double exportSeconds = 0;
    double ffmpegSeconds = 0;
    double sent = 0;
    for (auto _ : state) {
        int exported = -1;
        int copied = -1;
        const uint64_t sent0 = world.bytesSent();
        const bool ffmpegFirst = round++ % 2 == 1;
        double f = ffmpegFirst ? ffmpegOnce(input, copy, &copied) : 0;
        const double e = exportOnce(model, dir.path(), &exported);
        if (!ffmpegFirst)
            f = ffmpegOnce(input, copy, &copied);
        if (e < 0 || f < 0) {
            state.SkipWithError(e < 0 ? "the export did not finish" : "ffmpeg failed");
            break;
        }
        if (exported != kFrames || copied != kFrames) {
            state.SkipWithError(("frames in the files: export " + std::to_string(exported) + ", ffmpeg " +
                                 std::to_string(copied))
                                    .c_str());
            break;
        }
        state.SetIterationTime(e);
        exportSeconds += e;
        ffmpegSeconds += f;
        sent += static_cast<double>(world.bytesSent() - sent0);
        std::fprintf(stderr,
                     "export round %d (%s first): export %.0f ms, ffmpeg %.0f ms, %.2fx ffmpeg's speed, load %s\n",
                     round, ffmpegFirst ? "ffmpeg" : "export", e * 1000, f * 1000, f / e, loadAverage().c_str());
    }
    model.clearTasks();
    const double rounds = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(sent));
    state.counters["export_ms"] = 1000 * exportSeconds / rounds;
    state.counters["ffmpeg_ms"] = 1000 * ffmpegSeconds / rounds;
    state.counters["speed_vs_ffmpeg"] = ffmpegSeconds / exportSeconds;
    state.counters["frames"] = kFrames;
}

} // namespace

BENCHMARK(BM_ExportBesideFfmpegCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
