// The record stream of a LAN-only channel: keeps the play's values when the
// command is sent and opens its media connection once the device accepts.
#pragma once

#include "LocalBasicStream.h"

class LocalRecordVideoStream : public LocalBasicStream {
public:
    LocalRecordVideoStream(LocalAppDevSubSession* subsession, std::string device_id);
    ~LocalRecordVideoStream() override;

    int play_video_stream(int channel, int time_zone, uint64_t start, uint64_t end, int duration) override;
    void start_record_stream() override;

private:
    uint64_t _start_time = 0;
    uint64_t _end_time = 0;
    int _duration = 0;
    int _time_zone = 0;
};
