// The live stream of a gate-type-3 device through its older relay server.
#pragma once

#include "NimbrelBasicStream.h"

// Holds the channel and stream number of the latest play_video_stream call, since they are needed
// again when the sn check passes and when the stream is stopped.
class NimbrelLiveVideoStream : public NimbrelBasicStream {
public:
    NimbrelLiveVideoStream(AppDevSubSession* subsession, std::string device_id, uint32_t dev_loginid);
    ~NimbrelLiveVideoStream() override;

    int play_video_stream(int channel, int stream_id) override;
    int stop_video_stream() override;

    // `user` is the stream that sent the address request.
    static int PlayRequestSucCallback(char timed_out, void* answer, unsigned long length, void* user);

private:
    void OnDisconnect() override;
    void OnSnChecked() override;
    void OnMediaBody(const void* body, unsigned long length) override;
    void PushLive(int code, int percent);
};
