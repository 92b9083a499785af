// The client program's two waits a person sees, each beside a reference in
// the same run, on a private X server: from the start of the program to
// its login dialog mapped (beside a bare Qt program showing an empty
// dialog), and from the Return that connects to the main window mapped,
// with 256 devices of 4 channels on the server (beside the same login and
// load done in process through the client SDK and the server access
// plug-in, without any window). Wall-clock times per round; the lowest and
// highest round of each run are counters, and so are, for the two starts,
// the shared libraries mapped when the window shows.
#include "ClientBenchWorld.h"
#include "MapWatch.h"
#include "../support/LoadEnd.h"
#include "../support/ProgramPlugins.h"

#include <ProgramRun.h>
#include <SdkTestSupport.h>
#include <XdoTool.h>
#include "../support/LoadAverage.h"
#include "../support/MappedLibraries.h"
#include "../support/Range.h"

#include <qd/QdEvents.h>
#include <sharedata/CClient.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>

using namespace std::chrono_literals;

namespace {

const char* const kLoginTitle = "Connect to Server";
const char* const kMainTitle = "Wardex";
const char* const kBareTitle = "Bare Dialog";
// The user field inside the fixed-size login dialog.
const int kUserFieldX = 420;
const int kUserFieldY = 121;
constexpr auto kWindowWait = 30s;

using Clock = std::chrono::steady_clock;

ClientBenchWorld& TheWorld()
{
    static ClientBenchWorld world;
    return world;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void ReportRange(benchmark::State& state, const benchsupport::Range& range)
{
    state.counters["round_min_ms"] = range.low * 1000;
    state.counters["round_max_ms"] = range.high * 1000;
    state.SetLabel("load " + loadAverage());
}

// What the program has mapped once its window shows: the number of shared
// libraries and whether the web engine is among them.
void ReportLibraries(benchmark::State& state, pid_t pid)
{
    const std::set<std::string> files = benchsupport::mappedLibraries(pid);
    state.counters["libraries_mapped"] = static_cast<double>(files.size());
    state.counters["webkit_mapped"] = benchsupport::anyNamed(files, "libQt5WebKit") ? 1 : 0;
}

// The bare program with the client's environment: its home, temporary
// and XDG folders, the display, the xcb platform.
std::vector<std::string> BareEnvironment(const std::string& folder, const std::string& display)
{
    return {"HOME=" + folder + "/home",           "TMPDIR=" + folder + "/tmp",
            "XDG_CONFIG_HOME=" + folder + "/config", "XDG_DATA_HOME=" + folder + "/data",
            "XDG_CACHE_HOME=" + folder + "/cache",   "XDG_RUNTIME_DIR=" + folder + "/runtime",
            "DISPLAY=" + display,                    "QT_QPA_PLATFORM=xcb"};
}

void BM_BareDialogShown(benchmark::State& state)
{
    ClientBenchWorld& world = TheWorld();
    wardex_testing::ProgramOptions options;
    options.environment = BareEnvironment(world.client().folder(), world.display());
    const std::string program = testing_support::binDir() + "/bench_bare_dialog";
    benchsupport::Range range;
    int round = 0;
    for (auto _ : state) {
        wardex_testing::ProgramRun bare;
        MapWatch watch(world.display());
        auto start = Clock::now();
        if (!bare.start({program}, options) || watch.waitMapped(kBareTitle, kWindowWait) == 0) {
            state.SkipWithError("the bare dialog did not show");
            break;
        }
        double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        range.Add(seconds);
        std::fprintf(stderr, "bare dialog round %d: %.1f ms\n", ++round, seconds * 1000);
        ReportLibraries(state, bare.pid());
        bare.stop(3s);
    }
    ReportRange(state, range);
}
BENCHMARK(BM_BareDialogShown)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StartToLoginDialog(benchmark::State& state)
{
    ClientBenchWorld& world = TheWorld();
    wardex_testing::ClientProcess& client = world.client();
    benchsupport::Range range;
    int round = 0;
    for (auto _ : state) {
        MapWatch watch(world.display());
        auto start = Clock::now();
        if (!client.start() || watch.waitMapped(kLoginTitle, kWindowWait) == 0) {
            state.SkipWithError(("the login dialog did not show: " + client.log()).c_str());
            client.stop();
            break;
        }
        double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        range.Add(seconds);
        std::fprintf(stderr, "start to login dialog round %d: %.1f ms\n", ++round, seconds * 1000);
        ReportLibraries(state, client.pid());
        client.stop(3s);
    }
    ReportRange(state, range);
}
BENCHMARK(BM_StartToLoginDialog)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_SdkLoginToLoaded(benchmark::State& state)
{
    ClientBenchWorld& world = TheWorld();
    sdk_test::SdkRun sdk(ProgramPlugins());
    CClient* client = CClient::CreateInstence();
    __tagQdDeviceParam login = sdk_test::serverRecord("bench-client-key");
    qd::writeText(login.userName, "admin");
    qd::writeText(login.password, world.server().Password());
    login.port = login.port2 = world.server().Port();
    benchsupport::Range range;
    int round = 0;
    for (auto _ : state) {
        LoadEnd end;
        __tagQdDeviceParam record = login;
        auto start = Clock::now();
        int code = client->LoginServer(&record);
        if (code != qd::login_result::LoggedIn) {
            state.SkipWithError(("the login failed with " + std::to_string(code)).c_str());
            break;
        }
        client->SetEventCallback(&LoadEnd::callback, &end);
        client->LoadClientInfo();
        int type = end.wait(kWindowWait);
        double seconds = SecondsSince(start);
        client->SetEventCallback(nullptr, nullptr);
        client->LogoutServer();
        client->CleanupClientInfo();
        if (type != qd::data_event::LoadFinished) {
            state.SkipWithError(("the load ended with " + std::to_string(type)).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        range.Add(seconds);
        std::fprintf(stderr, "SDK login and load round %d: %.1f ms\n", ++round, seconds * 1000);
    }
    CClient::ReleaseInstence();
    ReportRange(state, range);
}
BENCHMARK(BM_SdkLoginToLoaded)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Types the administrator's login into the shown dialog, all but the
// Return, as a person does: into the user field (the Connect button has the
// focus), over what the history put there, then the password.
bool TypeLoginBeforeReturn(wardex_testing::XdoTool& input, unsigned long dialog, const std::string& password)
{
    return input.focus(dialog) && input.click(dialog, kUserFieldX, kUserFieldY) && input.key({"ctrl+a"}) &&
           input.type("admin") && input.key({"Tab", "ctrl+a"}) && input.type(password);
}

void BM_LoginToMainWindow(benchmark::State& state)
{
    ClientBenchWorld& world = TheWorld();
    wardex_testing::ClientProcess& client = world.client();
    wardex_testing::XdoTool input(world.display());
    benchsupport::Range range;
    // How long xdotool's run for the Return took: the key went out within
    // it, so the figures are at most that much too high.
    benchsupport::Range keyRun;
    int round = 0;
    for (auto _ : state) {
        MapWatch dialogWatch(world.display());
        if (!client.start()) {
            state.SkipWithError("the client did not start");
            break;
        }
        unsigned long dialog = dialogWatch.waitMapped(kLoginTitle, kWindowWait);
        if (dialog == 0 || !TypeLoginBeforeReturn(input, dialog, world.server().Password())) {
            state.SkipWithError("the login could not be typed");
            client.stop();
            break;
        }
        MapWatch mainWatch(world.display());
        auto start = Clock::now();
        bool pressed = input.key({"Return"});
        keyRun.Add(SecondsSince(start));
        if (!pressed || mainWatch.waitMapped(kMainTitle, kWindowWait) == 0) {
            state.SkipWithError(("the main window did not show: " + client.log()).c_str());
            client.stop();
            break;
        }
        double seconds = SecondsSince(start);
        state.SetIterationTime(seconds);
        range.Add(seconds);
        std::fprintf(stderr, "login to main window round %d: %.1f ms\n", ++round, seconds * 1000);
        client.stop(3s);
    }
    ReportRange(state, range);
    state.counters["xdotool_key_max_ms"] = keyRun.high * 1000;
    state.counters["devices"] = world.devicesRunning() ? ClientBenchWorld::kDevices : 0;
}
BENCHMARK(BM_LoginToMainWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    std::string error;
    if (!TheWorld().start(&error)) {
        std::fprintf(stderr, "client bench: %s\n", error.c_str());
        TheWorld().stop();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    TheWorld().stop();
    return 0;
}
