// What the client SDK tests share: an SDK run over the test plug-ins (one
// build per route) and a display bridge of the test's choice, the plug-in
// instances' controls, device records and an event recorder.
#pragma once

#include "TestDisplayControl.h"
#include "TestPluginControl.h"

#include "ClipFrames.h"

#include <TestPaths.h>
#include <qd/QdClientSDK.h>
#include <qd/QdEvents.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sdk_test {

// Runs the client SDK against test plug-ins and a chosen display. SdkRun writes a settings file,
// names it in the environment, loads the libraries itself to reach their control objects, resets
// those and then initializes the SDK; its destructor cleans up the SDK before letting go of the
// libraries. The record builders fill zeroed records for the calls a test makes. EventLog collects
// events under a mutex, since they can arrive on other threads, and its waitFor polls through
// eventually. The values of TestRoute are used as indexes, so its order must match that of the
// plug-in lists.
enum class TestRoute { Device, Server, P2P };

// The route is the index into names: P2P has the value 2 and gives the third library. A new route
// needs its name at the same place in the list.
inline std::string pluginPath(TestRoute route)
{
    const char* names[] = {"libsdk_test_plugin_device.so", "libsdk_test_plugin_server.so", "libsdk_test_plugin_p2p.so"};
    return testing_support::binDir() + "/" + names[static_cast<int>(route)];
}

inline std::string recordingDisplayPath()
{
    return testing_support::binDir() + "/libsdk_test_display.so";
}

inline std::string realDisplayPath()
{
    return testing_support::binDir() + "/libQDDisplay.so";
}

inline std::string clipPath()
{
    return display_test::mediaPath("clip_480p.h264");
}

// Waits up to timeout for pred, checking every few milliseconds.
inline bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    // The steady clock keeps the limit right when the system time changes during the wait.
    auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, so that a condition that became true during the final sleep still counts.
    // With a timeout of zero this is the sole check.
    return pred();
}

// The values SdkRun writes to its settings file. They are read once, in its constructor, so
// changing them later has no effect on a running SDK. The timings are in milliseconds.
struct SdkOptions {
    std::string display = recordingDisplayPath();
    std::string device = pluginPath(TestRoute::Device);
    std::string server = pluginPath(TestRoute::Server);
    std::string p2p = pluginPath(TestRoute::P2P);
    int startTimeoutMs = 2000;
    int reconnectIntervalMs = 100;
    int requestTimeoutMs = 2000;
    int downloadDataTimeoutMs = 10000;
    int liveStallMs = 5000;
};

// One SDK life over a settings file of the test's own.
class SdkRun {
public:
    // The order matters: the settings file and the variable naming it must exist before
    // QdInitClientSDK, and the controls must be reset before it too, or the reset would wipe out
    // calls recorded during the initialization.
    explicit SdkRun(const SdkOptions& options = SdkOptions())
    {
        // The process id keeps test programs that run at the same time apart. Two runs in one
        // process get the same name, so one must end before the next begins.
        m_ini = testing_support::workDir() + "/clientsdk_" + std::to_string(getpid()) + ".ini";
        std::ofstream out(m_ini);
        out << "[plugins]\n"
            << "device=" << options.device << "\nserver=" << options.server << "\np2p=" << options.p2p
            << "\ndisplay=" << options.display << "\n[timing]\nstart_timeout_ms=" << options.startTimeoutMs
            << "\nreconnect_interval_ms=" << options.reconnectIntervalMs
            << "\nrequest_timeout_ms=" << options.requestTimeoutMs
            << "\ndownload_data_timeout_ms=" << options.downloadDataTimeoutMs
            << "\nlive_stall_ms=" << options.liveStallMs << "\n";
        // Closing writes out the buffered text; without it the SDK could read an incomplete file.
        out.close();
        setenv("QDCLIENTSDK_CONFIG", m_ini.c_str(), 1);
        // The test holds the instances too, so their state outlives a run and
        // is reset here.
        for (const std::string& path : {options.device, options.server, options.p2p}) {
            // Loading the same library again in one process gives the same instance, so the
            // control object reached here is the one whose entries the SDK calls.
            void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            // A handle that is null is stored as well, so that the position in the list stays the
            // route's number.
            m_handles.push_back(handle);
            auto control = handle != nullptr ? reinterpret_cast<TestPluginControl* (*)()>(dlsym(handle, "TestPlugin_Control"))
                                             : nullptr;
            m_plugins.push_back(control != nullptr ? control() : nullptr);
        }
        // The display stays loaded to the end of the program. The real one
        // pulls in the codec stack, whose constructors keep what they
        // allocate in static state (a leak to the leak checker once
        // unloaded), and the race detector cannot unload the libraries it
        // is told to look past.
        m_displayHandle = dlopen(options.display.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        auto displayControl =
            m_displayHandle != nullptr
                ? reinterpret_cast<TestDisplayControl* (*)()>(dlsym(m_displayHandle, "TestDisplay_Control"))
                : nullptr;
        m_display = displayControl != nullptr ? displayControl() : nullptr;
        for (TestPluginControl* plugin : m_plugins) {
            if (plugin != nullptr) {
                plugin->reset();
                // The plug-in puts this size and rate into the header of each frame; they are not
                // read from the clip.
                plugin->setClip(clipPath(), 640, 480, 25);
            }
        }
        if (m_display != nullptr)
            m_display->reset();
        // The result is kept and not checked here, so that a test can also look at an
        // initialization that fails.
        m_init = QdInitClientSDK();
    }

    // The SDK goes first, while the plug-ins it calls during its cleanup are still loaded and the
    // settings file is still there.
    ~SdkRun()
    {
        QdClientSDKCleanup();
        for (void* handle : m_handles) {
            if (handle != nullptr)
                dlclose(handle);
        }
        // This gives back the reference only: RTLD_NODELETE keeps the library in memory.
        if (m_displayHandle != nullptr)
            dlclose(m_displayHandle);
        unsetenv("QDCLIENTSDK_CONFIG");
        std::remove(m_ini.c_str());
    }

    // A copy would clean up the SDK and close the same handles a second time.
    SdkRun(const SdkRun&) = delete;
    SdkRun& operator=(const SdkRun&) = delete;

    int initResult() const { return m_init; }
    // The plug-in must have loaded and must have a control object; hasPlugin tells whether it has.
    TestPluginControl& plugin(TestRoute route) { return *m_plugins.at(static_cast<int>(route)); }
    bool hasPlugin(TestRoute route) const { return m_plugins.at(static_cast<int>(route)) != nullptr; }
    // Null when the display in use is not the recording one.
    TestDisplayControl* display() { return m_display; }

private:
    std::string m_ini;
    std::vector<void*> m_handles;
    std::vector<TestPluginControl*> m_plugins;
    void* m_displayHandle = nullptr;
    TestDisplayControl* m_display = nullptr;
    int m_init = -1;
};

// Fields not set here stay zero. An empty guid is made from the address, so the address "cam1"
// gives the guid "dev-cam1".
inline __tagQdDeviceParam deviceRecord(int vendor, int type, const std::string& address, const std::string& guid = "")
{
    __tagQdDeviceParam device;
    qd::zeroFill(device);
    device.vendor = static_cast<__enumQdVenderType>(vendor);
    device.deviceType = static_cast<__enumQdDeviceType>(type);
    qd::writeText(device.address, address);
    qd::writeText(device.guid, guid.empty() ? "dev-" + address : guid);
    qd::writeText(device.userName, "admin");
    qd::writeText(device.password, "secret");
    device.port = 6858;
    device.port2 = 6858;
    return device;
}

// The test plug-in records the key as the text of its QdLoginDevice call, so a test can see which
// key was used to log in.
inline __tagQdDeviceParam serverRecord(const std::string& key = "server-key")
{
    __tagQdDeviceParam server = deviceRecord(QD_VENDER_QUENDRA, QD_DEVICE_TYPE_SERVER, "127.0.0.1", "server-1");
    qd::writeText(server.serverKey, key);
    return server;
}

inline __tagQdChannelParam channelRecord(const std::string& guid, int number = 0)
{
    __tagQdChannelParam channel;
    qd::zeroFill(channel);
    qd::writeText(channel.guid, guid);
    qd::writeText(channel.deviceGuid, "dev-1");
    channel.number = number;
    return channel;
}

// The device build of the test plug-in compares these times with its last record search and
// refuses a playback or download that does not fit.
inline __tagQdPlayBackParam playbackRecord(uint32_t start, uint32_t stop, int mode = QD_SEARCH_MODE_BY_TIME)
{
    __tagQdPlayBackParam playback;
    qd::zeroFill(playback);
    qd::writeText(playback.playGuid, "playback-guid");
    playback.playMode = static_cast<__enumQdSearchMode>(mode);
    playback.startTime = start;
    playback.stopTime = stop;
    return playback;
}

// A download from the device build needs a playback record with exactly these start and stop
// times.
inline __tagQdRecordElementParam recordElement(const std::string& channel, uint32_t start, uint32_t stop)
{
    __tagQdRecordElementParam element;
    qd::zeroFill(element);
    qd::writeText(element.ChannelGuid, channel);
    element.StartTime = start;
    element.StopTime = stop;
    element.RecordType = QD_RECORD_TYPE_1;
    element.RecordMode = QD_RECORD_MODE_NORMAL;
    return element;
}

// The events a connection's callback received, in order.
class EventLog {
public:
    // The user pointer must be an EventLog that lives as long as the callback is set. A null event
    // is logged as -1, so the types and the threads keep the same length.
    static int callback(__tagQdEventInfo* event, int, int, void* user)
    {
        auto* log = static_cast<EventLog*>(user);
        std::lock_guard<std::mutex> lock(log->m_mutex);
        log->m_types.push_back(event != nullptr ? event->type : -1);
        log->m_threads.push_back(std::this_thread::get_id());
        return 0;
    }

    std::vector<int> types()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_types;
    }

    int count(int type)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (int t : m_types)
            n += t == type ? 1 : 0;
        return n;
    }

    // Counts from the creation of the log, not from this call. After one event of a type was seen,
    // waiting for the next one needs times = 2.
    bool waitFor(int type, int times = 1, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        return eventually([&] { return count(type) >= times; }, timeout);
    }

    // Tells whether an event was delivered on the given thread, for instance on the test's own.
    bool anyOn(std::thread::id thread)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto id : m_threads) {
            if (id == thread)
                return true;
        }
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_types;
    std::vector<std::thread::id> m_threads;
};

// The entries of one plug-in's calls, in order, with filters.
inline std::vector<std::string> entries(const std::vector<PluginCall>& calls,
                                        const std::function<bool(const PluginCall&)>& keep = nullptr)
{
    std::vector<std::string> names;
    for (const PluginCall& call : calls) {
        // An empty function tests as false, so without a filter each call is taken.
        if (!keep || keep(call))
            names.push_back(call.entry);
    }
    return names;
}

inline std::vector<std::string> displayEntries(const std::vector<DisplayCall>& calls,
                                               const std::function<bool(const DisplayCall&)>& keep = nullptr)
{
    std::vector<std::string> names;
    for (const DisplayCall& call : calls) {
        if (!keep || keep(call))
            names.push_back(call.entry);
    }
    return names;
}

} // namespace sdk_test
