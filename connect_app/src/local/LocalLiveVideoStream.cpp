/*
 * Starts and stops a live stream on one channel: a play first pushes a player status as JSON
 * through the shared singleton, then opens the base class's media connection, which a stop closes.
 */
#include "LocalLiveVideoStream.h"

#include "CloudLog.h"
#include "JsonAbout.h"
#include "LocalGlobalResourceSingleton.h"

LocalLiveVideoStream::LocalLiveVideoStream(LocalAppDevSubSession* subsession, std::string device_id)
    : LocalBasicStream(subsession, std::move(device_id))
{
}

// Runs the same stop, so CloseConnection can come a second time after an explicit stop.
LocalLiveVideoStream::~LocalLiveVideoStream() { stop_video_stream(); }

int LocalLiveVideoStream::play_video_stream(int channel, int stream)
{
    CLOUD_DEBUG("play_video_stream..channelid = %d, streamid = %d\n", channel, stream);
    _channel = channel;
    _stream_id = stream;
    std::string json;
    JsonAbout::JsonLivePlayerStatus(json, _devid.c_str(), channel, 0, 30);
    LocalGlobalResourceSingleton::GetInstance()->PushMessage(json);
    CLOUD_DEBUG("live video stream Play request success..\n");
    OpenConnection(static_cast<uint32_t>(stream), 1);
    return 0;
}

int LocalLiveVideoStream::stop_video_stream()
{
    CloseConnection();
    return 0;
}
