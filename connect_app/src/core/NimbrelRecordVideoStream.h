// The record stream of a gate-type-3 device through its older relay server:
// one search, then plays, skips and the stop of what it found.
#pragma once

#include "NimbrelBasicStream.h"

class NimbrelRecordVideoStream : public NimbrelBasicStream {
public:
    NimbrelRecordVideoStream(AppDevSubSession* subsession, std::string device_id, uint32_t dev_loginid);
    ~NimbrelRecordVideoStream() override;

    int search_record_file(int channel, int search_flag, int time_zone, uint64_t start_time,
                           uint64_t end_time) override;
    int play_video_stream(int channel, int time_zone, uint64_t start_time, uint64_t end_time, int duration) override;
    int skip_play_video_stream(int time_zone, uint64_t start_time, uint64_t end_time, int duration) override;
    int stop_video_stream() override;

    static int SearchFileInitCallback(char timed_out, void* answer, unsigned long length, void* user);
    static int RecordSearchRspCallback(char timed_out, void* body, unsigned long length, void* user);
    // The whole search result text from a _playrecordresp body; -1 when an
    // entry starts in a later year than it ends.
    int GenerateRecordJson(std::string& text, const void* body, unsigned long length) const;

private:
    void OnDisconnect() override;
    void OnSnChecked() override;
    void OnRecordEnd() override;
    void OnMediaBody(const void* body, unsigned long length) override;
    _playrecordmsg RangeMessage() const;
    void PushFailedSearch();

    uint32_t _frame_count = 0;
    uint32_t _search_flag = 0;
    uint64_t _start_time = 0;
    uint64_t _end_time = 0;
    uint32_t _duration = 0;
    int _time_zone = 0;
};
