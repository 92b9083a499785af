/*
 * Runs a live stream as a request and a callback. play_video_stream picks a path and sends the
 * command with this object as the callback's argument. PlayRequestSucCallback then either reports
 * failure or opens the media connection, and stop_video_stream drops the pending request and the
 * connection. Progress goes out as JSON pushes, while the parent session counts plays that timed
 * out in a row.
 */
#include "LiveVideoStream.h"

#include <string.h>

#include "AppDevSession.h"
#include "AppDevSubSession.h"
#include "BasicConnection.h"
#include "CloudLog.h"
#include "DeviceCommand.h"
#include "GlobalResourceSingleton.h"
#include "JsonAbout.h"
#include "StreamMedia.h"

namespace {

enum : uint32_t { CMD_LIVE_PLAY = 0x20000020, CMD_LIVE_STOP = 0x20000028 };

const unsigned kPlayTimeoutUs = 10000000;
const unsigned kStopTimeoutUs = 5000000;

void putU32(std::string& body, size_t at, uint32_t value) { memcpy(&body[at], &value, sizeof value); }

void push(const std::string& json) { GlobalResourceSingleton::GetInstance()->PushMessage(json); }

}  // namespace

LiveVideoStream::LiveVideoStream(AppDevSubSession* subsession, std::string device_id, uint32_t dev_loginid)
    : BasicStream(subsession, std::move(device_id), dev_loginid)
{
}

LiveVideoStream::~LiveVideoStream()
{
    CLOUD_DEBUG("release ~LiveVideoStream().....\n");
    stop_video_stream();
    CLOUD_DEBUG("release connection.....\n");
    CLOUD_DEBUG("_basicconnect = %p\n", static_cast<void*>(_basicconnect));
    // stop_video_stream returns early when its command cannot be sent and then leaves the
    // connection in place, so it is deleted here; after a successful stop the pointer is null and
    // the delete does nothing.
    delete _basicconnect;
    _basicconnect = nullptr;
    CLOUD_DEBUG("relase _basic connection ok..\n");
    _working = false;
}

int LiveVideoStream::play_video_stream(int channel, int stream_id)
{
    _channel = static_cast<uint32_t>(channel);
    _stream_id = static_cast<uint32_t>(stream_id);
    ChooseConnType();
    std::string body(12, '\0');
    putU32(body, 0, _conn_type);
    putU32(body, 4, _stream_id);
    putU32(body, 8, _channel);
    return DeviceCommand::Send(_dev_loginid, _devid, CMD_LIVE_PLAY, &body, PlayRequestSucCallback, this,
                               kPlayTimeoutUs, this, &_play_msgid);
}

int LiveVideoStream::PlayRequestSucCallback(char timed_out, void*, unsigned long, void* user)
{
    LiveVideoStream* s = static_cast<LiveVideoStream*>(user);
    if (!s->_working) {
        CLOUD_DEBUG("Request callback failed....\n");
        return -1;
    }
    AppDevSession* session = s->_subsession != nullptr ? s->_subsession->Parent() : nullptr;
    std::string json;
    // A timeout counts as failure only when StrictId holds; otherwise it falls through and the
    // media connection is opened as after an answer.
    if (timed_out && s->StrictId()) {
        if (session != nullptr) {
            // The old count is compared: the first three timeouts read 0, 1 and 2, and the fourth
            // reads 3 and marks the session dead. A play that gets through sets the count back to
            // 0.
            uint32_t failed = session->PlayFailedTimes()++;
            if (failed >= 3)
                session->SetSessionStatus(AppDevSession::STATUS_DEAD);
        }
        JsonAbout::JsonLivePlayerStatus(json, s->_devid.c_str(), static_cast<int>(s->_channel), 200, 0);
        push(json);
        return -1;
    }
    JsonAbout::JsonLivePlayerStatus(json, s->_devid.c_str(), static_cast<int>(s->_channel), 0, 30);
    push(json);
    if (session != nullptr)
        session->PlayFailedTimes() = 0;
    AppSubSessionReq request;
    request.app_login_id = GlobalResourceSingleton::GetInstance()->AppLoginId();
    request.stream_id = s->_stream_id;
    request.channel = s->_channel;
    request.type = 1;
    delete s->_basicconnect;
    s->_basicconnect = nullptr;
    s->_basicconnect = StreamMedia::Open(s->_conn_type, s->_devid, s->_dev_loginid, s->_channel, &request,
                                         s->_subsession);
    return 0;
}

int LiveVideoStream::stop_video_stream()
{
    std::string body(8, '\0');
    // The stop body has no path field, so stream and channel sit 4 bytes earlier than in the play
    // body.
    putU32(body, 0, _stream_id);
    putU32(body, 4, _channel);
    unsigned play = _play_msgid;
    if (DeviceCommand::Send(_dev_loginid, _devid, CMD_LIVE_STOP, &body, nullptr, this, kStopTimeoutUs, nullptr) != 0)
        return -1;
    DeleteRecord(TransReqKey(_dev_loginid, play));
    delete _basicconnect;
    _basicconnect = nullptr;
    return 0;
}
