// The live stream of a LAN-only channel: opens its media connection once the
// device has accepted the play.
#pragma once

#include "LocalBasicStream.h"

class LocalLiveVideoStream : public LocalBasicStream {
public:
    LocalLiveVideoStream(LocalAppDevSubSession* subsession, std::string device_id);
    ~LocalLiveVideoStream() override;

    int play_video_stream(int channel, int stream) override;
    int stop_video_stream() override;
};
