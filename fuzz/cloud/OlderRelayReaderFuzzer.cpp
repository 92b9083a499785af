// The older relay client's reader in both framings fed arbitrary bytes, its
// media bodies classified and assembled into frames. The first byte picks
// the connection (command, media, single) and the framing.
#include <event2/event.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CloudFuzzWorld.h"
#include "NimbrelUnits.h"
#include "nimbrelapp_relay.h"

namespace {

// Points at the current run's local units so that the plain callback onMedia can reach them. It
// must be set before the reader runs and is stale once the run returns.
NimbrelUnits* g_units = nullptr;

void onDisconnect(RqToRelaySvr*, short, void*) {}
void onSnCheck(RqToRelaySvr*, char, void*) {}
void onRecordEnd(RqToRelaySvr*, void* body, unsigned long length, void*)
{
    // Touching the last byte lets a memory checker notice a length that overruns the body;
    // volatile keeps the read from being dropped.
    volatile char last = length > 0 ? static_cast<char*>(body)[length - 1] : 0;
    (void)last;
}
void onMedia(RqToRelaySvr*, void* body, unsigned long length, void*)
{
    g_units->OnBody(static_cast<const char*>(body), length, nullptr, [](FramePacket& frame) {
        volatile char last = frame.data_len > 0 ? frame.data[frame.data_len - 1] : 0;
        (void)last;
        return true;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Made once and shared by all runs; each run only creates and frees its own event on it.
    static struct event_base* base = [] {
        cloud_fuzz::resources();
        return event_base_new();
    }();
    NimbrelUnits units;
    g_units = &units;
    RqToRelaySvr client;
    client.bNewRelay = (data[0] & 4) != 0 ? 1 : 0;
    client.pSplitter = PtcSplitterNew(4);
    client.fnDisconnect = onDisconnect;
    client.fnMedia = onMedia;
    client.fnRecordEnd = onRecordEnd;
    client.fnSnCheck = onSnCheck;
    client.alive = std::make_shared<char>(0);
    // The event has no descriptor and is not added here; it gives the client a valid heartbeat
    // event to work with.
    client.pHeartbeatEvent = event_new(base, -1, EV_PERSIST, [](int, short, void*) {}, nullptr);
    RelayLinkReader& reader = client.mediaReader;
    // Bits 0 and 1 pick the role, with 2 and 3 both meaning SINGLE; bit 2 picks the framing and
    // bit 3 the starting state. For example 0x0D gives MEDIA, bNewRelay 1 and HEAD.
    int role = data[0] & 3;
    reader.role = role == 0 ? RelayLinkReader::CMD : role == 1 ? RelayLinkReader::MEDIA : RelayLinkReader::SINGLE;
    reader.state = (data[0] & 8) != 0 ? RelayLinkReader::HEAD : RelayLinkReader::SN_HEAD;
    // Fed in two pieces, as two reads deliver it.
    size_t half = (size - 1) / 2;
    reader.pending.assign(reinterpret_cast<const char*>(data) + 1, half);
    // The rest is appended only if the reader returned true, and joins whatever it left pending.
    // With size 10 the pieces are 4 and 5 bytes.
    if (Nimbrel::ProcessReader(&client, reader)) {
        reader.pending.append(reinterpret_cast<const char*>(data) + 1 + half, size - 1 - half);
        Nimbrel::ProcessReader(&client, reader);
    }
    // The event and the splitter are created anew for each input, so both must be released before
    // returning.
    event_free(client.pHeartbeatEvent);
    PtcSplitterFree(client.pSplitter);
    return 0;
}
