/*
 * Translates between the host's plug-in records and the NimbrelProAccess facade for one device.
 * Connect stores the login in m_basicInfo, and StreamParam copies it into later play, playback,
 * download and search requests, so the login has to be there first. Stream and search requests
 * carry `this` as their user pointer; the free callbacks cast it back and pass frames, messages
 * and results to the Process methods, which convert them and call the host's stored callback. The
 * search state sits behind m_searchMutex, since a new search can rewrite it while an answer is
 * being converted.
 */
#include "P2PImplementNew.h"

#include "RecordFileList.h"

#include <qd/QdBase.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace netaccess_p2p {

using netaccess_nimbrelpro::NimbrelProAccess;

namespace {

enum { VENDOR_P2P = 13, STATUS_CHANNEL = 200, SEARCH_FILE_TYPE = 4 };

bool OneOf(int value, std::initializer_list<int> values)
{
    for (int v : values) {
        if (v == value)
            return true;
    }
    return false;
}

}  // namespace

// The cast is unchecked, so `user` must be the P2PImplementNew pointer that Connect or StreamParam
// stored. The kind passed on decides which host callback gets the frame. A null user drops the
// frame and still returns 0.
int newP2PRealplayVideoCallback(__tagNewP2PDataParam* frame, void* user)
{
    if (user != nullptr)
        static_cast<P2PImplementNew*>(user)->ProcessVideoData(frame, P2P_VIDEO_LIVE);
    return 0;
}

// PlaybackRecord and DownloadRecord both name this callback, so their frames reach the host
// through the same stored pair.
int newP2PPlaybackVideoCallback(__tagNewP2PDataParam* frame, void* user)
{
    if (user != nullptr)
        static_cast<P2PImplementNew*>(user)->ProcessVideoData(frame, P2P_VIDEO_PLAYBACK);
    return 0;
}

int newP2PMessageCallback(__tagNewP2PMessageParam* message, void* user)
{
    if (user != nullptr)
        static_cast<P2PImplementNew*>(user)->ProcessMessage(message);
    return 0;
}

int newP2PSearchRecordCallback(__tagNewP2pRecordParam* records, void* user)
{
    if (user != nullptr)
        static_cast<P2PImplementNew*>(user)->ProcessSearchRecord(records);
    return 0;
}

P2PImplementNew::P2PImplementNew() : m_access(std::make_unique<NimbrelProAccess>())
{
    qd::zeroFill(m_param);
}

// A stream the host left running, or a search result still to come, would
// call back into this object once it is gone: both end with it (and a result
// being delivered now is waited for).
P2PImplementNew::~P2PImplementNew()
{
    if (!m_access)
        return;
    m_access->P2PStopVideo();
    // `this` is the user pointer SearchRecord registered, so it identifies the search that belongs
    // to this object.
    m_access->P2PStopSearchRecord(this);
}

int P2PImplementNew::Init()
{
    // Created before the facade starts, so that ProcessSearchRecord finds a cache for its results.
    // Only the facade's own result is returned.
    CRecordFileList::CreateInstence();
    return NimbrelProAccess::Init();
}

void P2PImplementNew::Uninit()
{
    CRecordFileList::ReleaseInstence();
    NimbrelProAccess::Uninit();
}

// Keeps user, password and serial for later requests, then asks the facade for the session status
// on STATUS_CHANNEL; no video is started here. Any non-zero status is reported as -1.
int P2PImplementNew::Connect(int, const std::string&, int, const std::string& user, const std::string& password,
                             const std::string&, int, const std::string& serial)
{
    qd::writeText(m_basicInfo.deviceUser, user);
    qd::writeText(m_basicInfo.devicePassword, password);
    qd::writeText(m_basicInfo.deviceId, serial);
    __tagNewP2PPlayParam param;
    qd::zeroFill(param);
    qd::writeText(param.deviceId, qd::readText(m_basicInfo.deviceId));
    qd::writeText(param.deviceUser, qd::readText(m_basicInfo.deviceUser));
    qd::writeText(param.devicePassword, qd::readText(m_basicInfo.devicePassword));
    param.channel = STATUS_CHANNEL;
    param.frameCallback = newP2PRealplayVideoCallback;
    param.messageCallback = newP2PMessageCallback;
    param.user = this;
    if (!m_access)
        return 0;
    return m_access->GetSessionStatus(&param) == 0 ? 0 : -1;
}

int P2PImplementNew::DisConnect()
{
    if (m_access)
        m_access->P2PLogoutUserPlatform();
    return 0;
}

// Gives the first channel of the last context passed to a play, playback or download call, or null
// when there is none or it lists no channels.
const __tagQdChannelParam* P2PImplementNew::CurrentChannel() const
{
    if (m_channel == nullptr || m_channel->channelCount < 1)
        return nullptr;
    return m_channel->channels;
}

// Builds the request shared by live, playback, download and search from the stored login and the
// first channel of the context. The context must therefore be non-null with at least one channel.
// `frames` selects where the video goes, while messages go to newP2PMessageCallback.
__tagNewP2PPlayParam P2PImplementNew::StreamParam(__tagQdChannelContext* channel, NewP2PFrameCallback frames)
{
    __tagNewP2PPlayParam param;
    qd::zeroFill(param);
    qd::writeText(param.deviceId, qd::readText(m_basicInfo.deviceId));
    qd::writeText(param.deviceUser, qd::readText(m_basicInfo.deviceUser));
    qd::writeText(param.devicePassword, qd::readText(m_basicInfo.devicePassword));
    param.channel = channel->channels[0].number;
    param.stream = channel->channels[0].streamType;
    param.frameCallback = frames;
    param.messageCallback = newP2PMessageCallback;
    param.user = this;
    return param;
}

int P2PImplementNew::RealPlayStart(__tagQdChannelContext* channel, QdDataCallback callback, void* user)
{
    if (!m_access)
        return -1;
    // Stored before the start call, so a frame that arrives while P2PStartVideo is still running
    // finds its callback. The context is kept by pointer and handed back with each frame, so it
    // must outlive the stream.
    m_liveCallback = callback;
    m_liveUser = user;
    m_channel = channel;
    m_param = StreamParam(channel, newP2PRealplayVideoCallback);
    return m_access->P2PStartVideo(&m_param);
}

int P2PImplementNew::RealPlayStop()
{
    return m_access ? m_access->P2PStopVideo() : -1;
}

int P2PImplementNew::CtrlPtz(__tagQdChannelContext*, __tagQdPtzParam* ptz)
{
    if (!m_access)
        return -1;
    __tagNewP2pPtzParam param;
    qd::zeroFill(param);
    // A null request is still sent, with every field zero.
    if (ptz != nullptr) {
        param.kind = ptz->kind;
        param.command = ptz->command;
        param.value = ptz->value;
    }
    return m_access->P2PCtrlPTZ(&param);
}

int P2PImplementNew::SearchRecord(__tagQdChannelContext* channel, __tagQdSearchRecordParam* search,
                                  QdRecordCallback callback, void* user)
{
    if (!m_access)
        return -1;
    // Reused for the login and channel only. The stream fields are cleared afterwards because
    // results arrive through newP2PSearchRecordCallback, not as frames.
    m_param = StreamParam(channel, nullptr);
    m_param.stream = 0;
    m_param.frameCallback = nullptr;
    m_param.messageCallback = nullptr;
    m_param.user = nullptr;
    {
        // ProcessSearchRecord reads these fields from another thread, so they change together
        // under the lock. They are copies, so the answer doesn't depend on the caller's channel or
        // search record staying alive.
        std::lock_guard<std::mutex> lock(m_searchMutex);
        qd::zeroFill(m_searchChannel);
        if (channel->channelCount >= 1)
            m_searchChannel = channel->channels[0];
        m_search = *search;
        m_recordCallback = callback;
        m_recordUser = user;
    }
    __tagNewP2pSearchRecordParam param;
    qd::zeroFill(param);
    qd::writeText(param.deviceId, qd::readText(m_basicInfo.deviceId));
    param.channel = channel->channels[0].number;
    param.begin = search->startTime;
    param.end = search->stopTime;
    param.fileType = SEARCH_FILE_TYPE;
    return m_access->P2PSearchRecord(&m_param, &param, newP2PSearchRecordCallback, this);
}

int P2PImplementNew::PlaybackRecord(std::string, __tagQdChannelContext* channel, __tagQdPlayBackParam* playback,
                                    QdDataCallback callback, void* user)
{
    if (!m_access)
        return -1;
    // Playback and download share this pair, so starting one replaces the callback of the other.
    m_playbackCallback = callback;
    m_playbackUser = user;
    m_channel = channel;
    __tagNewP2PPlayParam param = StreamParam(channel, newP2PPlaybackVideoCallback);
    __tagNewP2pPlayBackParam period;
    qd::zeroFill(period);
    period.begin = playback->startTime;
    period.end = playback->stopTime;
    return m_access->PlaybackRecord(&param, &period);
}

int P2PImplementNew::DownloadRecord(__tagQdChannelContext* channel, __tagQdPlayBackParam* playback,
                                    QdDataCallback callback, void* user)
{
    if (!m_access)
        return -1;
    m_playbackCallback = callback;
    m_playbackUser = user;
    m_channel = channel;
    __tagNewP2PPlayParam param = StreamParam(channel, newP2PPlaybackVideoCallback);
    __tagNewP2pPlayBackParam period;
    qd::zeroFill(period);
    period.begin = playback->startTime;
    period.end = playback->stopTime;
    return m_access->DownloadRecord(&param, &period);
}

int P2PImplementNew::PlaybackStop()
{
    return m_access ? m_access->PlaybackStop() : -1;
}

int P2PImplementNew::DownloadStop()
{
    return m_access ? m_access->DownloadStop() : -1;
}

// Turns a speed text into a signed power of two by its place in the table, with "1/1" in the
// middle at index 4. "1/16" is index 0 and gives -4, "2/1" is index 5 and gives 1, "16/1" gives 4.
// Unknown text gives 0, the same as normal speed.
int P2PImplementNew::SpeedStep(const char* text, size_t width)
{
    static const char* const speeds[] = {"1/16", "1/8", "1/4", "1/2", "1/1", "2/1", "4/1", "8/1", "16/1"};
    std::string speed = qd::readText(text, width);
    for (int i = 0; i < 9; ++i) {
        if (speed == speeds[i])
            return i - 4;
    }
    return 0;
}

int P2PImplementNew::PlaybackCtrl(__tagQdPlayBackCtrl* control)
{
    if (!m_access || control == nullptr)
        return -1;
    // Codes 1 and 2 are pause and resume through the same facade call. A code not listed returns
    // -1 without reaching the facade.
    switch (control->code) {
    case 1:
        return m_access->PlaybackPause(1);
    case 2:
        return m_access->PlaybackPause(0);
    case 3:
        return m_access->PlaybackSpeed(SpeedStep(control->speed, sizeof(control->speed)));
    case 5:
        return m_access->PlaybackSeek(control->position.time);
    case 9:
        return m_access->OneByOne(1);
    default:
        return -1;
    }
}

void P2PImplementNew::ConvertFrame(const __tagNewP2PDataParam& frame, __tagQdDataParam* out)
{
    qd::zeroFill(*out);
    out->venderType = static_cast<__enumQdVenderType>(VENDOR_P2P);
    // Only the two lowest bits are kept: flags of 6 become 2.
    out->header.kindAndFrameType = frame.flags & 3;
    // Codec numbers outside the list are replaced by a default, 96 for video and 2 for audio, so
    // the host never receives an unlisted value.
    out->header.videoCodec = OneOf(frame.videoCodec, {26, 96, 99, 150}) ? frame.videoCodec : 96;
    out->header.audioCodec = OneOf(frame.audioCodec, {1, 2, 4, 5, 6, 7, 19, 20, 32}) ? frame.audioCodec : 2;
    out->header.word12 = frame.reserved12;
    out->header.timeStamp = frame.timeSeconds;
    out->header.frameRate = frame.frameRate;
    out->header.word28 = static_cast<uint32_t>(frame.timeMs);
    // Only the pointer is passed on, so the host must copy the data if it needs it after its
    // callback returns.
    out->data = frame.data;
    out->length = frame.length;
}

void P2PImplementNew::ProcessVideoData(__tagNewP2PDataParam* frame, int kind)
{
    if (frame == nullptr)
        return;
    __tagQdDataParam data;
    ConvertFrame(*frame, &data);
    QdDataCallback callback = kind == P2P_VIDEO_LIVE ? m_liveCallback : m_playbackCallback;
    void* user = kind == P2P_VIDEO_LIVE ? m_liveUser : m_playbackUser;
    if (callback != nullptr)
        callback(m_channel, &data, user);
}

void P2PImplementNew::ProcessMessage(__tagNewP2PMessageParam* message)
{
    if (message == nullptr || m_eventCallback == nullptr)
        return;
    // Codes other than 9 and 10 are dropped. Code 9 is reported as two events, type 1 and then
    // type 9, while code 10 gives a single event of type 10.
    if (message->code != 9 && message->code != 10)
        return;
    __tagQdMessageParam record;
    qd::zeroFill(record);
    if (const __tagQdChannelParam* channel = CurrentChannel()) {
        memcpy(record.deviceGuid, channel->deviceGuid, sizeof(record.deviceGuid));
        memcpy(record.channelGuid, channel->guid, sizeof(record.channelGuid));
        // memcpy copies the full field width, so the last byte is forced to zero in case the
        // source filled it.
        record.deviceGuid[sizeof(record.deviceGuid) - 1] = '\0';
        record.channelGuid[sizeof(record.channelGuid) - 1] = '\0';
    }
    __tagQdEventInfo event;
    qd::zeroFill(event);
    // The event points at a local record, so both are valid only until the host's callback
    // returns.
    event.data = &record;
    if (message->code == 9) {
        record.messageType = event.type = 1;
        m_eventCallback(&event, 1, 0, m_eventUser);
        record.messageType = event.type = 9;
        m_eventCallback(&event, 1, 0, m_eventUser);
        return;
    }
    record.messageType = event.type = 10;
    m_eventCallback(&event, 1, 0, m_eventUser);
}

void P2PImplementNew::ProcessSearchRecord(__tagNewP2pRecordParam* records)
{
    // A null answer, a count of zero or less, or missing items all count as an empty result, which
    // is still delivered so the host learns that the search ended.
    int count = records != nullptr && records->count > 0 && records->items != nullptr ? records->count : 0;
    auto* list = static_cast<__tagQdRecordParam*>(calloc(1, sizeof(__tagQdRecordParam)));
    if (list == nullptr)
        return;
    // The answer comes on the facade's thread; once its callback has run, the
    // caller may start the next search, which rewrites the search kept here.
    std::string guid;
    QdRecordCallback callback = nullptr;
    void* user = nullptr;
    uint32_t startTime = 0;
    uint32_t stopTime = 0;
    {
        // Copied out under the lock, which is released before the host is called. The callback may
        // start a new search, and SearchRecord takes this same non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_searchMutex);
        guid = qd::readText(m_searchChannel.guid);
        callback = m_recordCallback;
        user = m_recordUser;
        startTime = m_search.startTime;
        stopTime = m_search.stopTime;
    }
    qd::writeText(list->ChannelGuid, guid);
    list->flag = 1;
    if (count > 0) {
        list->elements = static_cast<__tagQdRecordElementParam*>(calloc(count, sizeof(__tagQdRecordElementParam)));
        // Without memory for the elements, the result is delivered as an empty list.
        if (list->elements == nullptr)
            count = 0;
    }
    list->count = count;
    for (int i = 0; i < count; ++i) {
        const __tagNewP2pRecordInfo& item = records->items[i];
        __tagQdRecordElementParam& element = list->elements[i];
        qd::writeText(element.ChannelGuid, guid);
        element.RecordType = static_cast<__enumQdRecordType>(1);
        element.RecordMode = static_cast<__enumQdRecordMode>(1);
        element.StartTime = item.begin;
        element.StopTime = item.end;
        element.value112 = item.total;
        // The name is built from the item's times: begin 100 and end 160 give "100_160.h264".
        snprintf(element.FileName, sizeof(element.FileName), "%d_%d.h264", int(item.begin), int(item.end));
    }
    // Runs before the hand-over to the cache; after InputRecordFile this method no longer touches
    // the list.
    if (callback != nullptr)
        callback(list, user);
    CRecordFileList* cache = CRecordFileList::GetInstence();
    // With no cache to take the list, it is freed here, after the host has seen it.
    if (cache == nullptr) {
        CRecordFileList::DeleteRecordParam(list);
        return;
    }
    // The entry carries the period that was searched, not the span of the items found, and empty
    // results are stored too.
    auto* entry = new p2p_record_info{startTime, stopTime, list};
    cache->InputRecordFile(entry);
}

}  // namespace netaccess_p2p
