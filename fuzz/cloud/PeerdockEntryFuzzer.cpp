// The plug-in's entry points fed arbitrary host records (device, channel,
// search, playback and control records) over a cloud SDK that answers every
// command and reports each status query's stream as up.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <qd/QdAccessPlugin.h>
#include <qd/QdContext.h>

#include "FakeSdk.h"
#include "NimbrelProTask.h"

#include <qd/QdBase.h>

namespace {

int OnData(__tagQdChannelContext*, __tagQdDataParam*, void*)
{
    return 0;
}
int OnRecords(__tagQdRecordParam*, void*)
{
    return 0;
}

// Does its work on the first call only. The fake SDK and its replies must be in place before
// QdNetAccessInitialize, so that the plug-in finds them from the start.
void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // With both waits at zero, a run is not slowed by pauses between retries or status queries.
    netaccess_nimbrelpro::TaskTimings::Current().retry_pause_ms = 0;
    netaccess_nimbrelpro::TaskTimings::Current().status_wait_ms = 0;
    facade_test::FakeSdk* sdk = facade_test::FakeSdk::Install();
    sdk->keep_sent = false;
    // Replies are pushed from inside the send itself. Only the two commands named here get one,
    // and both carry the device name that each run writes into device.mac.
    sdk->OnSend([sdk](const std::string& command) {
        if (command == "cmd_get_stream_info")
            sdk->PushHere("{\"type\":\"stream_info\",\"device_id\":\"FUZZDEVICE\",\"channel_id\":200,\"code\":0}");
        if (command == "cmd_start_record_search")
            sdk->PushHere("{\"type\":\"cmd_start_record_search\",\"device_id\":\"FUZZDEVICE\",\"channel_id\":0,"
                          "\"code\":0,\"data\":[{\"ST\":1000,\"ET\":2000,\"TT\":1000}]}");
    });
    QdNetAccessInitialize(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Start();
    __tagQdDeviceParam device{};
    __tagQdChannelParam channel{};
    __tagQdSearchRecordParam search{};
    __tagQdPlayBackParam playback{};
    __tagQdPlayBackCtrl control{};
    size_t offset = 0;
    // Fills the records in a fixed order from one running offset. A short input leaves the
    // remaining bytes zero, so a few bytes already exercise the whole call sequence.
    auto take = [&](void* target, size_t bytes) {
        size_t n = size - offset < bytes ? size - offset : bytes;
        memcpy(target, data + offset, n);
        offset += n;
    };
    take(&device, sizeof(device));
    take(&channel, sizeof(channel));
    take(&search, sizeof(search));
    take(&playback, sizeof(playback));
    take(&control, sizeof(control));
    // The record was filled with raw input, so this pointer would hold arbitrary bits; it has to
    // be cleared before the plug-in sees the record.
    playback.elements = nullptr;
    // One device: each device and channel keeps its status task for good.
    qd::writeText(device.mac, "FUZZDEVICE");
    __tagQdDeviceContext* dc = Alloc_DEVICE_CONTEXT(&device, 1);
    __tagQdChannelContext* cc = Alloc_CHANNEL_CONTEXT(0, &channel, 1);
    // The operations need a connected device, so a refused connect skips them all, the disconnect
    // included. The contexts are freed either way.
    if (QdConnectDevice(dc) == 0) {
        // Results are ignored on purpose of coverage: each close or stop follows its open even
        // when that open failed.
        QdOpenRealplay(dc, cc, OnData, nullptr);
        QdCloseRealplay(dc, cc);
        QdSearchRecord(dc, cc, &search, OnRecords, nullptr);
        QdPlaybackRecord(dc, cc, &playback, OnData, nullptr);
        QdPlaybackCtrl(dc, cc, &control);
        QdPlaybackStop(dc, cc);
        QdDownloadRecord(dc, cc, &playback, OnData, nullptr);
        QdDownloadStop(dc, cc);
        QdDisConnectDevice(dc);
    }
    // Both contexts outlive the disconnect, since the calls above still use them.
    Free_CHANNEL_CONTEXT(cc);
    Free_DEVICE_CONTEXT(dc);
    return 0;
}
