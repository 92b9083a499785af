// The control side of the test access plug-in: a test reaches the plug-in
// instance a route loaded (dlopen with RTLD_NOLOAD on its file) and calls
// TestPlugin_Control() there. The plug-in records every entry call, answers
// from this script and plays a clip as live, playback and download data
// from its own threads.
#pragma once

#include <qd/QdRecords.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sdk_test {

struct PluginCall {
    std::string entry;     // the entry point's name, or FreeDeviceContext / FreeChannelContext
    uint32_t device = 0;   // device context id
    uint32_t channel = 0;  // channel context id
    int count = 0;         // records in the device context, or the count argument
    int type = 0;          // request type, control code, event type
    uint32_t start = 0;    // playback, download and search ranges
    uint32_t stop = 0;
    std::string text;      // the first device record's address, or a channel GUID
    std::vector<uint8_t> bytes; // the record as passed: playback control
};

// When a start (event 9) or an answer comes.
enum class When { Never = 0, Inside = 1, Later = 2 };

struct ServerContent {
    std::vector<__tagQdDeviceParam> devices;
    std::vector<__tagQdChannelParam> channels;
    __tagQdUserInfo user{};
    std::vector<__tagQdUserChannelRights> rights;
    std::vector<__tagQdServerInfo> servers;
    std::vector<__tagQdViewGroupInfo> viewGroups;
    // One tree per view group, in the order of viewGroups; the plug-in
    // hands out copies.
    std::vector<__tagQdViewGroup> viewGroupTrees;
    std::vector<__tagQdEMapInfo> maps;
    std::vector<__tagQdEMapItemParam> mapItems;
};

class TestPluginControl {
public:
    virtual ~TestPluginControl() = default;

    virtual void reset() = 0;
    virtual std::vector<PluginCall> calls() = 0;
    virtual void clearCalls() = 0;

    // Result of an entry point; entries without one answer as the real
    // plug-ins do (login: 7 on a server build, 0 elsewhere). The result
    // "QdConnectDevice.hold", while not 0, holds every connect attempt
    // (for at most 30 s) after it was recorded: a connection that hangs;
    // "QdLoginDevice.hold" holds every login the same way.
    // "QdLoginDevice.user:NAME" and "QdLoginDevice.type:N" answer the login
    // of that user name or device type before "QdLoginDevice" does;
    // "QdGetNetParam.port2" is the second port the network parameters
    // report (8554 by default); "QdSearchRecord.feedsPlayback", while not 0,
    // makes a search send one more playback frame of the device, past the
    // frame limit, before it answers.
    virtual void setResult(const std::string& entry, int result) = 0;

    // Annex B clip played by every stream: frames cut into access units,
    // stamped with the local millisecond clock when sent.
    virtual void setClip(const std::string& path, int width, int height, int frameRate) = 0;
    // 1 plays at the clip's rate, 0 as fast as possible, 4 four times faster.
    virtual void setPace(double speed) = 0;
    // Frames a live or playback stream sends before it falls silent (-1: the
    // clip over and over); a download always sends the clip once.
    virtual void setFrameLimit(int frames) = 0;
    // Frames a download sends before it falls silent without its end
    // (-1, the default: the whole clip, then the end).
    virtual void setDownloadFrameLimit(int frames) = 0;
    virtual void setStartEvent(When when) = 0;

    // Record search answers; elements are handed out malloc'ed.
    virtual void setRecords(const std::vector<__tagQdRecordElementParam>& records, When when) = 0;
    // Device search answers (request type 7 each, then 8).
    virtual void setFoundDevices(const std::vector<__tagQdDeviceNetParam>& devices, When when) = 0;
    virtual void setServerContent(const ServerContent& content, When when) = 0;
    // Bytes written into picture buffers; reportedSize is the size claimed
    // (it may exceed the buffer, as a faulty peer's does).
    virtual void setPicture(const std::vector<uint8_t>& bytes, int reportedSize) = 0;

    // Raises an event on every connected context from the plug-in's thread.
    virtual void fireEvent(int type, const std::vector<uint8_t>& payload) = 0;
    // Frames sent so far by all streams.
    virtual int framesSent() = 0;
    // Streams whose feeder thread still runs.
    virtual int runningStreams() = 0;
};

} // namespace sdk_test

extern "C" sdk_test::TestPluginControl* TestPlugin_Control();
