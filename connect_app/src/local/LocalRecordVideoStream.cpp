/*
 * Plays a recording in two steps: play_video_stream only stores the channel and the time range,
 * and start_record_stream later pushes the player status and opens the media connection.
 */
#include "LocalRecordVideoStream.h"

#include "CloudLog.h"
#include "JsonAbout.h"
#include "LocalGlobalResourceSingleton.h"

LocalRecordVideoStream::LocalRecordVideoStream(LocalAppDevSubSession* subsession, std::string device_id)
    : LocalBasicStream(subsession, std::move(device_id))
{
}

LocalRecordVideoStream::~LocalRecordVideoStream() { CloseConnection(); }

// A 0 means only that the values were kept; start_record_stream reads _channel, so this call comes
// first.
int LocalRecordVideoStream::play_video_stream(int channel, int time_zone, uint64_t start, uint64_t end,
                                              int duration)
{
    _channel = channel;
    _time_zone = time_zone;
    _start_time = start;
    _end_time = end;
    _duration = duration;
    return 0;
}

void LocalRecordVideoStream::start_record_stream()
{
    std::string json;
    JsonAbout::JsonRecordPlayerStatus(json, _devid.c_str(), _channel, 0, 30);
    LocalGlobalResourceSingleton::GetInstance()->PushMessage(json);
    OpenConnection(0, 3);
    CLOUD_DEBUG("record video stream Play request success..\n");
}
