/*
 * Plays live video through a chain of callbacks: play_video_stream asks for the relay address,
 * PlayRequestSucCallback opens the relay, and OnSnChecked starts the stream. The app follows
 * progress through the JSON that PushLive sends, with code 0 and 30 percent once the address
 * answer has arrived and code 200 for a timeout, a failed open or a disconnect.
 */
#include "NimbrelLiveVideoStream.h"

#include "CloudLog.h"
#include "GlobalResourceSingleton.h"
#include "JsonAbout.h"

NimbrelLiveVideoStream::NimbrelLiveVideoStream(AppDevSubSession* subsession, std::string device_id,
                                               uint32_t dev_loginid)
    : NimbrelBasicStream(subsession, std::move(device_id), dev_loginid)
{
}

NimbrelLiveVideoStream::~NimbrelLiveVideoStream()
{
    // Inside a destructor this runs this class's own version. It has to come here, because the
    // base destructor destroys the relay without sending a stop message.
    stop_video_stream();
    _working = false;
}

void NimbrelLiveVideoStream::PushLive(int code, int percent)
{
    std::string json;
    JsonAbout::JsonLivePlayerStatus(json, _devid.c_str(), static_cast<int>(_channel), code, percent);
    GlobalResourceSingleton::GetInstance()->PushMessage(json);
}

int NimbrelLiveVideoStream::play_video_stream(int channel, int stream_id)
{
    _channel = static_cast<uint32_t>(channel);
    _stream_id = static_cast<uint32_t>(stream_id);
    return AskRelayAddress(PlayRequestSucCallback);
}

int NimbrelLiveVideoStream::PlayRequestSucCallback(char timed_out, void* answer, unsigned long, void* user)
{
    NimbrelLiveVideoStream* s = static_cast<NimbrelLiveVideoStream*>(user);
    if (!s->_working || !s->StrictId()) {
        CLOUD_DEBUG("Request callback failed....\n");
        return -1;
    }
    if (timed_out) {
        s->PushLive(200, 0);
        return -1;
    }
    s->PushLive(0, 30);
    // A relay that cannot be reached is a failed play, not a silent one.
    if (!s->OpenRelay(answer))
        s->PushLive(200, 0);
    return 0;
}

void NimbrelLiveVideoStream::OnSnChecked()
{
    CLOUD_DEBUG("start real stream...\n");
    PlayRealStreamMsg msg;
    // Sent one higher than the app's number: stream 0 goes out as 1. stop_video_stream must apply
    // the same shift to name the same stream.
    msg.stream = static_cast<uint16_t>(_stream_id + 1);
    msg.channel = static_cast<uint16_t>(_channel);
    struct timeval timeout = {10, 0};
    Nimbrel::NimbrelRelay_StartRealStream(_relay, &msg, nullptr, nullptr, &timeout);
    _relay_started = true;
}

int NimbrelLiveVideoStream::stop_video_stream()
{
    if (_relay_started && _relay != nullptr) {
        StopRealStreamMsg msg;
        msg.stream = static_cast<uint16_t>(_stream_id + 1);
        msg.channel = static_cast<uint16_t>(_channel);
        Nimbrel::NimbrelRelay_StopRealStream(_relay, &msg);
    }
    // A second call then sends no stop message, and a new relay can pass on to OnSnChecked again.
    _relay_started = false;
    DestroyRelay();
    return 0;
}

void NimbrelLiveVideoStream::OnDisconnect()
{
    stop_video_stream();
    CLOUD_DEBUG("RelayDisconnect return json === 200\n");
    PushLive(200, 0);
}

void NimbrelLiveVideoStream::OnMediaBody(const void* body, unsigned long length) { OnMedia(body, length, nullptr); }
