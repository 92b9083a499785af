// The SDK's settings: which file serves each route and the display, and the
// few times it waits. Read from clientsdk.ini beside the library (or the
// file named by QDCLIENTSDK_CONFIG); missing keys keep their defaults.
//
//   [plugins]  device=libZULAccess.so  server=libTarvelAccess.so
//              p2p=libPeerdock.so      display=libQDDisplay.so
//   [timing]   start_timeout_ms=10000  reconnect_interval_ms=5000
//              search_hold_off_ms=50   request_timeout_ms=65000
//              download_data_timeout_ms=10000  live_stall_ms=5000
//
// Relative file names are taken from the settings file's folder.
#pragma once

#include "Route.h"

#include <map>
#include <string>

namespace qdsdk {

class SdkSettings {
public:
    static SdkSettings load();
    // The settings of one file; used by load and by tests.
    static SdkSettings fromFile(const std::string& path);

    std::string pluginFile(Route route) const;
    std::string displayFile() const;
    // A stream that neither started nor failed by then reports event 10.
    int startTimeoutMs() const { return number("timing/start_timeout_ms", 10000); }
    // Interval of the SDK's own reconnection of a server connection.
    int reconnectIntervalMs() const { return number("timing/reconnect_interval_ms", 5000); }
    // The first device search report waits this long after the opening call.
    int searchHoldOffMs() const { return number("timing/search_hold_off_ms", 50); }
    // A record search without an answer ends with a null result.
    int requestTimeoutMs() const { return number("timing/request_timeout_ms", 65000); }
    // A download that receives no block for this long ends with an error
    // event: the device refused it without a word, or its stream stalled.
    int downloadDataTimeoutMs() const { return number("timing/download_data_timeout_ms", 10000); }
    // A live stream that started and then receives nothing for this long
    // reports itself closed (event 3), so that a tile never shows a frozen
    // picture as live; 0 leaves it alone.
    int liveStallMs() const { return number("timing/live_stall_ms", 5000); }

private:
    std::string text(const std::string& key, const std::string& fallback) const;
    int number(const std::string& key, int fallback) const;
    std::string resolve(const std::string& file) const;

    std::map<std::string, std::string> m_values;
    std::string m_folder;
};

} // namespace qdsdk
