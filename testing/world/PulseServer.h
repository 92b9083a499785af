// A private PulseAudio daemon with one null sink, for one test: its own
// runtime folder and socket, nothing shared with the machine's sound. The
// programs a test starts reach it through clientEnvironment() (libpulse
// would start a daemon of its own when it finds none; the client settings
// given there forbid that too).
#pragma once

#include "ProgramRun.h"

#include <chrono>
#include <string>
#include <vector>

namespace wardex_testing {

class PulseServer {
public:
    // Starts the daemon with a sink of that name and waits until the sink
    // is there; started() says whether that worked.
    explicit PulseServer(std::string sinkName = "wardex_test_sink");
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    bool started() const { return m_started; }
    const std::string& sinkName() const { return m_sinkName; }
    // "unix:<socket>", the PULSE_SERVER value.
    std::string serverAddress() const;
    // Variables for every program that plays or records through this
    // daemon: PULSE_SERVER and a client settings file without autospawn.
    std::vector<std::string> clientEnvironment() const;
    // The folder of its socket, settings and log.
    const std::string& runtimeFolder() const { return m_folder; }

    // Stops the daemon, reaps it and removes its folder. True when no
    // process that names the folder is left.
    bool stop();
    // Processes whose command line or environment names the folder: the
    // daemon, and any daemon a client started on its own.
    static int processesNaming(const std::string& text);

    static bool installed();

private:
    bool waitForSink();

    std::string m_sinkName;
    std::string m_folder;
    ProgramRun m_daemon;
    bool m_started = false;
};

} // namespace wardex_testing
