// The record stream of one channel of a gate-type-2 device: record search
// through the gateway (answers in one or several parts, gathered into one
// result text per channel), then play, skip, continue and stop of the found
// recordings over the media path the play chose. Lives on the cloud ground.
#pragma once

#include <map>

#include "BasicStream.h"

class BasicConnection;

// The packed head of a search answer part; its records follow.
struct DevSearchRecordResp {
    uint32_t channel_no;
    uint8_t is_final_resp;
    uint32_t total;
    uint32_t count;  // records in this part, as many as fit the part
    const unsigned char* records;
};

class RecordVideoStream : public BasicStream {
public:
    enum { RECORD_LENGTH = 53, PART_HEAD_LENGTH = 13 };

    RecordVideoStream(AppDevSubSession* subsession, std::string device_id, uint32_t dev_loginid);
    ~RecordVideoStream() override;

    int search_record_file(int channel, int search_flag, int time_zone, uint64_t start_time,
                           uint64_t end_time) override;
    int play_video_stream(int channel, int time_zone, uint64_t start_time, uint64_t end_time, int duration) override;
    int skip_play_video_stream(int time_zone, uint64_t start_time, uint64_t end_time, int duration) override;
    int continue_stream() override;
    int stop_video_stream() override;

    static int StartRecordSearchRsp(char timed_out, void* answer, unsigned long length, void* user);
    static int PlayRequestSucCallback(char timed_out, void* answer, unsigned long length, void* user);
    void GenerateRecordJson(const DevSearchRecordResp* part);

    // Reads a part from msg_data; false when it is shorter than its head.
    // The count is cut to the records the bytes hold.
    static bool ParsePart(const std::string& data, DevSearchRecordResp& part);

    BasicConnection* Connection() const { return _basicconnect; }

private:
    std::string PlayBody(uint32_t conn_type) const;
    void PushFailedSearch();

    BasicConnection* _basicconnect = nullptr;
    std::map<int, std::string> _record_json;
    uint64_t _start_time = 0;
    uint64_t _end_time = 0;
    uint32_t _duration = 0;
    uint32_t _time_zone = 0;
    uint32_t _play_msgid = 0;
};
