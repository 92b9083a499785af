// The stream a sub-session owns: the live or record stream of one channel.
// Its destructor stops it.
#pragma once

#include <stdint.h>

#include "BasicObject.h"

class BasicStream : public BasicObject {
public:
    ~BasicStream() override = default;
    virtual int search_record_file(int channel, int file_type, int time_zone, uint64_t start_time,
                                   uint64_t end_time) = 0;
    virtual int play_video_stream(int channel, int stream_id) = 0;
    virtual int play_video_stream(int channel, int time_zone, uint64_t start_time, uint64_t end_time,
                                  int duration) = 0;
    virtual int skip_play_video_stream(int time_zone, uint64_t start_time, uint64_t end_time, int duration) = 0;
    virtual int continue_stream() = 0;
    virtual int stop_video_stream() = 0;
};
