// Live stream, record search, playback and downloads on the engine's
// connection, with the delivery that hands their frames to the data callback.
#include "TarvelImplment.h"

#include "Datapusher.h"
#include "Datastatus.h"
#include "EngineClock.h"
#include "KeyManage.h"
#include "ThreadpoolImp.h"

#include <TarvelProtocol/TarvelProtocol.h>

#include <Logsmith/Logsmith.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace netaccess_tarvel {

namespace {

constexpr int kMediaBuffer = 262144;
// Live, playback and download requests carry this fixed number and register no pending entry.
// Their answers are turned into plugin events and not matched to a request, unlike those of
// searches and controls.
constexpr unsigned int kMediaSeq = 1;
// This many bytes lead each stream body and are cut off before the payload reaches the pusher.
constexpr int kStreamHeaderLength = static_cast<int>(sizeof(__tagQdStreamHeader));

// Only the first channel of the context counts. A null or empty context gives an empty string,
// which lets PlaybackCtrl pass its channel on without checking it.
std::string ChannelGuid(const __tagQdChannelContext* channel)
{
    if (channel == nullptr || channel->channels == nullptr || channel->channelCount < 1)
        return {};
    return qd::readText(channel->channels[0].guid);
}

} // namespace

// Does nothing when a pusher exists already; that one keeps the channel, callback and user pointer
// it was made with.
void TarvelImplment::AttachPusher(__tagQdChannelContext* channel, QdDataCallback callback, void* user)
{
    if (m_datapusher.load() != nullptr)
        return;
    m_datapusher = new Datapusher(static_cast<__enumQdVenderType>(m_vendor), channel, callback, user, m_datastatus,
                                  static_cast<int>(SeqNum()));
}

// The return value tells only whether the request went out. Whether the stream runs comes later as
// a plugin event, from the answer in DealWithStartRealplay, from the first frame in
// DealWithStreamData, or from the time limit in CheckRealplayDelay.
int TarvelImplment::RealPlayStart(__tagQdChannelContext* channel, QdDataCallback callback, void* user)
{
    if (channel == nullptr || channel->channels == nullptr || channel->channelCount < 1)
        return -1;
    // The service serves one media request per connection: a second one
    // would be refused there, and the first stream's frames would reach
    // the second caller.
    if (m_mediastarted) {
        Jw_Write_Log(300, "RealPlayStart", "The connection already carried a stream");
        return -1;
    }
    m_livechannel = channel;
    m_datacbfun = callback;
    m_datauser = user;
    // Set before the send, because DealWithStreamData and CheckRealplayDelay act on a live start
    // only while the operator is OPERATOR_REALPLAY.
    m_operator = OPERATOR_REALPLAY;
    std::string token;
    if (m_keymng == nullptr)
        std::printf("m_keymng object is NULL \n");
    else
        token = m_keymng->GetToken(m_tokenext);
    std::vector<char> buffer(kMediaBuffer, 0);
    int length = tarvelprotocol::GetRealPlayStartReqEncode(token, ChannelGuid(channel), channel->channels[0].streamType,
                                                           m_ip, kMediaSeq, buffer.data(), kMediaBuffer);
    // Ready before the request leaves: the answer and the first frames can
    // come before the send returns, and must find the start check armed.
    AttachPusher(channel, callback, user);
    // The time is set before the flag is cleared. In the opposite order, a delay check running
    // between the two lines would measure from an old start time and could report a failure at
    // once.
    m_livetime = EngineClock::Now();
    m_livechecked = false;
    int result = SendEncoded(buffer, length, "GetRealPlayStartReqEncode");
    // Only a request that went out uses up the connection's single stream; after a failed send a
    // new start is not turned away by the check above.
    if (result == 0) {
        m_mediastarted = true;
        SetThreadStart();
    }
    return result;
}

// Tells the thread to finish before the pusher is released. No stop request is sent to the
// service.
int TarvelImplment::RealPlayStop()
{
    SetThreadFinish();
    return RealPlayStopIn();
}

// The releasing half of the stop on its own, for use where the thread must not be told to finish.
int TarvelImplment::RealPlayStopIn()
{
    return ReleasePusher();
}

int TarvelImplment::PtzControl(const std::string& serverKey, __tagQdChannelContext* channel,
                               __tagQdPtzParam* command)
{
    if (channel == nullptr || command == nullptr)
        return -1;
    std::string token;
    // Resolved before RegisterPending, so an unknown server key leaves no pending entry behind.
    if (!TokenFor(serverKey, &token))
        return -1;
    // Registered without a callback: the caller learns from the return value only whether the
    // command was sent.
    unsigned int seq = RegisterPending(OPERATOR_PTZCONTROL, 0, nullptr, nullptr);
    std::vector<char> buffer(kMediaBuffer, 0);
    int length = tarvelprotocol::GetPtzReqEncode(token, ChannelGuid(channel), command, m_ip, seq, buffer.data(),
                                                 kMediaBuffer);
    return SendRequest(seq, buffer, length, "GetPtzReqEncode");
}

// Raises one event for the answer. When the answer can be read, the service's code is itself the
// event type; otherwise StreamFailed is raised.
int TarvelImplment::DealWithStartRealplay(TiXmlDocument* answer)
{
    int code = 0;
    int error = -1;
    int type = qd::plugin_event::StreamFailed;
    if (tarvelprotocol::GetRealPlayStartRespDecode(answer, &code, &error) != 0 || error != 0) {
        m_result = -1;
    } else {
        type = code;
        // NoData is passed on as an event but does not count as a failure, so m_result keeps its
        // value.
        if (code != qd::plugin_event::StreamStarted && code != qd::plugin_event::NoData)
            m_result = -1;
    }
    // Stops CheckRealplayDelay and the first frame from raising a start event of their own after
    // this one.
    m_livechecked = true;
    Jw_Write_Log(600, "DealWithStartRealplay", "GetRealPlayStartRespDecode m_eventcbfun callback");
    RaiseEvent(type, nullptr, qd::plugin_event::ThirdPlain);
    return 0;
}

// Nothing depends on this answer: delivery ends in RealPlayStopIn.
int TarvelImplment::DealWithStopRealplay(TiXmlDocument*)
{
    return 0;
}

// Strips the stream header from a frame and hands the rest to the pusher. For a live stream the
// first body also serves as proof that the stream has started.
int TarvelImplment::DealWithStreamData(const char* body, int length)
{
    // Frames can overtake the start answer, so the first one reports the start and ends the delay
    // check. Playback and downloads run under another operator and get their start event from
    // DealWithMediaAnswer.
    if (!m_livechecked && m_operator == OPERATOR_REALPLAY) {
        m_livechecked = true;
        Jw_Write_Log(600, "DealWithStreamData", "GetRealPlayStartRespDecode(Stream) m_eventcbfun callback");
        RaiseEvent(qd::plugin_event::StreamStarted, nullptr, qd::plugin_event::ThirdPlain);
    }
    // Checked after the start event, so even a body too short to deliver counts as a sign of life.
    // A body of exactly the header's length passes and is pushed with a payload of zero bytes.
    if (body == nullptr || length < kStreamHeaderLength)
        return 0;
    // No pusher: no stream is open on this engine, and the frame is dropped.
    std::lock_guard<std::mutex> lock(m_pushermutex);
    // Loaded under the lock, which stays held until DataPush has returned; code that takes
    // m_pushermutex to replace or release the pusher therefore waits for the frame to be handed
    // over.
    Datapusher* pusher = m_datapusher.load();
    if (pusher == nullptr)
        return 0;
    __tagQdStreamHeader header;
    // Copied out because the body is a plain byte buffer with no promise of the alignment the
    // structure needs.
    std::memcpy(&header, body, sizeof(header));
    pusher->DataPush(body + kStreamHeaderLength, length - kStreamHeaderLength, header);
    return 0;
}

// Gives up on a live start that brought neither an answer nor a frame in time. It has to be called
// repeatedly, as it sets no timer of its own.
int TarvelImplment::CheckRealplayDelay()
{
    if (m_livechecked)
        return 0;
    long now = EngineClock::Now();
    // The comparison is strict: at exactly kLiveStartSeconds after the start nothing happens yet,
    // and the failure is raised on a later check. Setting m_livechecked limits it to one report
    // per start.
    if (now - m_livetime > kLiveStartSeconds && m_operator == OPERATOR_REALPLAY) {
        m_livechecked = true;
        m_result = -1;
        Jw_Write_Log(600, "CheckRealplayDelay", "GetRealPlayStartRespDecode(Delay) m_eventcbfun callback");
        RaiseEvent(qd::plugin_event::StreamFailed, nullptr, qd::plugin_event::ThirdPlain);
        m_livetime = now;
    }
    return 0;
}

// Sends the search and returns at once; the records come through the callback from
// DealWithSearchRecord, which finds it by the sequence number.
int TarvelImplment::SearchRecord(__tagQdChannelParam* channel, const std::string& serverKey,
                                 __tagQdSearchRecordParam* search, QdRecordCallback callback, void* user)
{
    Jw_Write_Log(600, "SearchRecord", "TarvelImplment::SearchRecord m_testnum:%u", m_testnum);
    if (channel == nullptr || search == nullptr)
        return -1;
    if (m_keymng == nullptr) {
        Jw_Write_Log(600, "SearchRecord", "TarvelImplment::SearchRecord failed1 m_testnum:%u", m_testnum);
        return -1;
    }
    std::string token;
    if (!TokenFor(serverKey, &token)) {
        Jw_Write_Log(600, "SearchRecord", "TarvelImplment::SearchRecord failed2 m_testnum:%u", m_testnum);
        return -1;
    }
    // The callback is registered before the send, so that a quick answer already finds it.
    unsigned int seq = RegisterPending(OPERATOR_SEARCHRECORD, 0, reinterpret_cast<void*>(callback), user);
    std::vector<char> buffer(kMediaBuffer, 0);
    int length = tarvelprotocol::GetSearchRecordReqEncode(m_ip, token, seq, qd::readText(channel->guid), search,
                                                          buffer.data(), kMediaBuffer);
    if (SendRequest(seq, buffer, length, "GetSearchRecordReqEncode") < 0) {
        Jw_Write_Log(600, "SearchRecord", "TarvelImplment::SearchRecord failed5 m_testnum:%u, seqnum:%u", m_testnum,
                     seq);
        return -1;
    }
    Jw_Write_Log(600, "SearchRecord", "TarvelImplment::SearchRecord success m_testnum:%u, seqnum:%u", m_testnum, seq);
    return 0;
}

namespace {

// The receiver's own copy (malloc, freed by the receiver with free): every
// element carries the record's channel GUID.
__tagQdRecordParam* CopyRecords(const __tagQdRecordParam& decoded)
{
    auto* copy = static_cast<__tagQdRecordParam*>(std::malloc(sizeof(__tagQdRecordParam)));
    if (copy == nullptr)
        return nullptr;
    *copy = decoded;
    // The structure copy also took over the pointer to the decoder's elements. It must go before
    // the early returns, because the caller releases the decoded record right after this call.
    copy->elements = nullptr;
    if (decoded.count < 1 || decoded.elements == nullptr) {
        copy->count = 0;
        return copy;
    }
    size_t bytes = static_cast<size_t>(decoded.count) * sizeof(__tagQdRecordElementParam);
    copy->elements = static_cast<__tagQdRecordElementParam*>(std::malloc(bytes));
    if (copy->elements == nullptr) {
        // A failed allocation still gives a record, one with no elements; count and pointer always
        // agree, so the receiver can loop over count.
        copy->count = 0;
        return copy;
    }
    std::memcpy(copy->elements, decoded.elements, bytes);
    // Overwrites the GUID in each element with that of the record. The length is that of the
    // record's field, so the element's field must be at least as large.
    for (int i = 0; i < decoded.count; ++i)
        std::memcpy(copy->elements[i].ChannelGuid, decoded.ChannelGuid, sizeof(decoded.ChannelGuid));
    return copy;
}

} // namespace

// Finds the search that belongs to the answer and hands its callback a copy of the records. A
// failed search or decode still calls back, with a null pointer, so the receiver must expect null.
int TarvelImplment::DealWithSearchRecord(TiXmlDocument* answer, const char* records, int length)
{
    int error = -1;
    unsigned int seq = tarvelprotocol::GetSeqnumberDecode(answer, &error);
    int code = tarvelprotocol::GetResponseErrorcodeDecode(answer, &error);
    __TagMessgeParm record = GetMsg(seq);
    QdRecordCallback callback = nullptr;
    void* user = nullptr;
    __tagQdRecordParam* copy = nullptr;
    if (record.kind == OPERATOR_SEARCHRECORD) {
        callback = reinterpret_cast<QdRecordCallback>(record.cbfun);
        user = record.userdata;
        if (error == 0 && code == 0) {
            int decodeError = -1;
            __tagQdRecordParam* decoded = tarvelprotocol::GetSearchRecordResultDecode(records, length, &decodeError);
            if (decoded != nullptr) {
                // The decoder's memory goes back to its library at once; the receiver gets a
                // malloc copy, which it can release without that library.
                copy = CopyRecords(*decoded);
                tarvelprotocol::ReleaseRecordParam(decoded);
            }
        }
        // The callback and its user pointer are already in local variables, so the entry can go
        // before the callback runs.
        DelMsg(seq);
    } else {
        std::lock_guard<std::mutex> lock(m_msgmutex);
        // The number led to no search. If exactly one request is pending and it is a search, the
        // answer is taken to be for it, and it gets a null result. With two pending requests the
        // answer could belong to either, so none is called.
        if (m_msgmap.size() == 1 && m_msgmap.begin()->second.kind == OPERATOR_SEARCHRECORD) {
            callback = reinterpret_cast<QdRecordCallback>(m_msgmap.begin()->second.cbfun);
            user = m_msgmap.begin()->second.userdata;
            m_msgmap.clear();
        }
    }
    {
        // The lock on m_msgmutex has ended by now, so the callback runs under m_cbmutex alone.
        ThreadLib::MutexGuard guard(m_cbmutex);
        if (callback != nullptr) {
            Jw_Write_Log(600, "DealWithSearchRecord",
                         "TarvelImplment::DealWithSearchRecord callback success m_testnum:%u, seqnum:%u", m_testnum,
                         seq);
            // Ownership of the copy passes to the receiver here, which is why this path returns
            // without freeing it.
            callback(copy, user);
            return 0;
        }
    }
    // No callback took the copy, so it is released here, the elements before the record that
    // points to them.
    if (copy != nullptr) {
        std::free(copy->elements);
        std::free(copy);
    }
    return 0;
}

// Shared start of playback and download, which differ in the encoder, the log text and the
// operator recorded. As with a live start, the return value covers only the sending; the outcome
// comes as an event from DealWithMediaAnswer.
int TarvelImplment::StartMedia(int kind, __tagQdChannelContext* channel, const __tagQdPlayBackParam* play,
                               QdDataCallback callback, void* user)
{
    if (channel == nullptr || channel->channels == nullptr || channel->channelCount < 1 || play == nullptr)
        return -1;
    // The same limit as in RealPlayStart and the same flag, so a connection that has carried a
    // live stream takes no playback or download either.
    if (m_mediastarted) {
        Jw_Write_Log(300, "StartMedia", "The connection already carried a stream");
        return -1;
    }
    std::string token;
    if (m_keymng == nullptr)
        std::printf("m_keymng object is NULL \n");
    else
        token = m_keymng->GetToken(m_tokenext);
    // Any kind other than OPERATOR_PLAYBACK is encoded as a download.
    bool playback = kind == OPERATOR_PLAYBACK;
    Jw_Write_Log(600, "StartMedia",
                 playback ? "GetPlaybackControlReqEncode StartTime:%d, StopTime:%d, PlayBackMode:%d"
                          : "GetDownloadRecordReqEncode StartTime:%d, StopTime:%d, PlayBackMode:%d",
                 static_cast<int>(play->startTime), static_cast<int>(play->stopTime), static_cast<int>(play->playMode));
    std::vector<char> buffer(kMediaBuffer, 0);
    int length = playback ? tarvelprotocol::GetPlaybackRecordReqEncode(m_ip, token, kMediaSeq, ChannelGuid(channel),
                                                                       play, buffer.data(), kMediaBuffer)
                          : tarvelprotocol::GetDownloadRecordReqEncode(m_ip, token, kMediaSeq, ChannelGuid(channel),
                                                                       play, buffer.data(), kMediaBuffer);
    int result = SendEncoded(buffer, length, playback ? "GetPlaybackRecordReqEncode" : "GetDownloadRecordReqEncode");
    AttachPusher(channel, callback, user);
    m_operator = kind;
    // A failed send leaves the flag unset, so it does not use up the connection's stream.
    if (result == 0) {
        m_mediastarted = true;
        SetThreadStart();
    }
    return result;
}

int TarvelImplment::PlaybackRecord(__tagQdChannelContext* channel, const __tagQdPlayBackParam* play,
                                   QdDataCallback callback, void* user)
{
    return StartMedia(OPERATOR_PLAYBACK, channel, play, callback, user);
}

int TarvelImplment::DownloadRecord(__tagQdChannelContext* channel, __tagQdPlayBackParam* play,
                                   QdDataCallback callback, void* user)
{
    return StartMedia(OPERATOR_DOWNLOADRECORD, channel, play, callback, user);
}

// Raises one event per answer, with the service's code as its type, or StreamFailed when the
// answer cannot be read. The name serves only as a label in the log.
int TarvelImplment::DealWithMediaAnswer(TiXmlDocument* answer, const char* name)
{
    int code = 0;
    int error = -1;
    int type = qd::plugin_event::StreamFailed;
    if (tarvelprotocol::GetRealPlayStartRespDecode(answer, &code, &error) != 0 || error != 0) {
        m_result = -1;
        Jw_Write_Log(600, name, "%s failed", name);
    } else {
        type = code;
        switch (code) {
        case qd::plugin_event::StreamStarted:
            Jw_Write_Log(600, name, "%s success", name);
            break;
        case qd::plugin_event::ChannelDisabled:
            m_result = -1;
            Jw_Write_Log(600, name, "%s failed(qd_msg_channel_disabled)", name);
            break;
        case qd::plugin_event::StreamFailed:
            m_result = -1;
            Jw_Write_Log(600, name, "%s failed", name);
            break;
        // NoData and NoVideo go out as events without marking a failure in m_result, unlike
        // ChannelDisabled and StreamFailed.
        case qd::plugin_event::NoData:
            Jw_Write_Log(600, name, "%s qd_msg_stream_no_data", name);
            break;
        case qd::plugin_event::NoVideo:
            Jw_Write_Log(600, name, "%s qd_msg_no_video", name);
            break;
        // An unknown code is recorded as a failure, yet the event still carries it unchanged, so
        // receivers must be ready for types not listed here.
        default:
            m_result = -1;
            Jw_Write_Log(600, name, "%s other cammand:%d", name, code);
            break;
        }
    }
    Jw_Write_Log(600, name, "%s msgcall", name);
    RaiseEvent(type, nullptr, qd::plugin_event::ThirdPlain);
    return 0;
}

int TarvelImplment::PlaybackStop(const std::string&, __tagQdChannelContext*)
{
    // Delivery stops as for a closed live stream; the service ends its task
    // when the connection closes.
    return RealPlayStop();
}

// Ends as playback does: the thread is told to finish and the pusher is released. The key and
// channel are not needed, since the engine carries one stream.
int TarvelImplment::DownloadStop(const std::string&, __tagQdChannelContext*)
{
    return RealPlayStop();
}

// Registers, replaces or removes the callback for one playback ID. Registering also sends the
// service a position command, and DealWithPlaybackCtrl later looks the callback up by the ID in
// each report.
int TarvelImplment::SetPlaybackPositionCallback(__tagQdChannelContext* channel, const __tagQdPlayBackCtrl* control,
                                                QdPositionCallback callback, void* user)
{
    if (control == nullptr)
        return -1;
    std::string playbackId = qd::readText(control->playbackId);
    // A null callback means removal. It is purely local, so it sends nothing and succeeds even
    // when the ID was never registered.
    if (callback == nullptr) {
        ThreadLib::WriteGuard guard(m_playbacklock);
        m_playbacks.erase(playbackId);
        return 0;
    }
    __TagMessgeParm entry;
    entry.cbfun = reinterpret_cast<void*>(callback);
    entry.userdata = user;
    // Stored as a plain pointer and handed back with each position report, so the channel has to
    // stay valid until the registration is removed; the same goes for the user pointer.
    entry.param1 = channel;
    entry.sendtime = static_cast<int>(EngineClock::Now());
    std::string token;
    if (!TokenFor(m_tokenext, &token))
        return -1;
    // A bare number is enough here: the callback is kept in m_playbacks, not among the pending
    // requests.
    unsigned int seq = FreeSeqNum();
    // The caller's structure is const, so the command code is changed in a copy; the request is
    // sent as a position command whatever code the caller gave.
    __tagQdPlayBackCtrl copy = *control;
    copy.code = qd::playback_ctrl::Position;
    std::vector<char> buffer(kMediaBuffer, 0);
    int length = tarvelprotocol::GetPlaybackControlReqEncode(token, ChannelGuid(channel), &copy, m_ip, seq,
                                                             buffer.data(), kMediaBuffer);
    if (SendEncoded(buffer, length, "GetPlaybackControlReqEncode") < 0)
        return -1;
    SetThreadStart();
    // Stored only after a successful send, and only if the caller itself asked for Position and
    // named a playback; an empty ID could not be told apart from others. A later registration for
    // the same ID replaces the earlier one.
    if (control->code == qd::playback_ctrl::Position && !playbackId.empty()) {
        ThreadLib::WriteGuard guard(m_playbacklock);
        m_playbacks[playbackId] = entry;
    }
    return 0;
}

// Sends one control command for a running playback. The return value covers the sending; the
// service's verdict comes as a ControlSucceeded or ControlFailed event.
int TarvelImplment::PlaybackCtrl(const std::string& serverKey, __tagQdChannelContext* channel,
                                 __tagQdPlayBackCtrl* control)
{
    if (control == nullptr)
        return -1;
    // State 1 means that a pause has been sent, so a second one succeeds without a request. Pause,
    // Pause, Resume sends two commands and leaves the state at 2.
    if (control->code == qd::playback_ctrl::Pause && m_playbackstate == 1)
        return 0;
    if (m_keymng == nullptr) {
        Jw_Write_Log(600, "PlaybackCtrl", "m_keymng object is NULL");
        return -1;
    }
    std::string token = m_keymng->GetToken(serverKey);
    if (token.empty()) {
        Jw_Write_Log(600, "PlaybackCtrl", "not found tokenext:[%s]", serverKey.c_str());
        return -1;
    }
    // Registered without a callback; DealWithPlaybackCtrl removes the entry when the answer
    // arrives.
    unsigned int seq = RegisterPending(OPERATOR_PLAYBACKCTRL, 0, nullptr, nullptr);
    std::vector<char> buffer(kMediaBuffer, 0);
    int length = tarvelprotocol::GetPlaybackControlReqEncode(token, ChannelGuid(channel), control, m_ip, seq,
                                                             buffer.data(), kMediaBuffer);
    if (SendRequest(seq, buffer, length, "GetPlaybackControlReqEncode") < 0)
        return -1;
    // Only a command that went out changes the pause state.
    if (control->code == qd::playback_ctrl::Pause)
        m_playbackstate = 1;
    else if (control->code == qd::playback_ctrl::Resume)
        m_playbackstate = 2;
    return 0;
}

// Two sorts of message arrive here. Position reports go to the callback registered for their
// playback; other messages are answers to a control command and end in a plugin event.
int TarvelImplment::DealWithPlaybackCtrl(TiXmlDocument* answer)
{
    Jw_Write_Log(300, "DealWithPlaybackCtrl", "TarvelImplment::DealWithPlaybackCtrl");
    int error = -1;
    int code = tarvelprotocol::GetResponseErrorcodeDecode(answer, &error);
    const TiXmlElement* response = tarvelprotocol::GetResponseElement(answer);
    __tagQdPlayBackCtrl control = tarvelprotocol::GetPlayBackCtrlParamDecode(response, &error);
    // A position report ends here even when no callback is registered for its ID, so it raises no
    // event and leaves m_result alone.
    if (error == 0 && control.code == qd::playback_ctrl::Position) {
        // The callback runs under this read lock, while SetPlaybackPositionCallback takes the
        // write lock on it. A position callback must therefore not register or remove callbacks
        // itself.
        ThreadLib::ReadGuard guard(m_playbacklock);
        auto found = m_playbacks.find(qd::readText(control.playbackId));
        if (found != m_playbacks.end() && found->second.cbfun != nullptr)
            reinterpret_cast<QdPositionCallback>(found->second.cbfun)(
                static_cast<__tagQdChannelContext*>(found->second.param1), &control.position,
                found->second.userdata);
        return 0;
    }
    unsigned int seq = tarvelprotocol::GetSeqnumberDecode(answer, &error);
    // The kind is compared first, so that a number belonging to another sort of request does not
    // remove that request.
    if (GetMsg(seq).kind == OPERATOR_PLAYBACKCTRL)
        DelMsg(seq);
    int type = qd::plugin_event::ControlSucceeded;
    if (error != 0) {
        type = qd::plugin_event::ControlFailed;
        m_result = -1;
        Jw_Write_Log(300, "DealWithPlaybackCtrl", "TarvelImplment::DealWithPlaybackCtrl qd_msg_playbackctrl_failed2");
    } else if (code != 0) {
        type = qd::plugin_event::ControlFailed;
        m_result = -1;
        Jw_Write_Log(300, "DealWithPlaybackCtrl", "TarvelImplment::DealWithPlaybackCtrl qd_msg_playbackctrl_failed1");
    } else {
        m_result = 0;
        Jw_Write_Log(300, "DealWithPlaybackCtrl", "TarvelImplment::DealWithPlaybackCtrl qd_msg_playbackctrl_ok");
    }
    Jw_Write_Log(300, "DealWithPlaybackCtrl", "TarvelImplment::DealWithPlaybackCtrl m_msgcbfun");
    RaiseEvent(type, nullptr, qd::plugin_event::ThirdPlain);
    return 0;
}

// Asks the service to record the given channel. The return value tells only whether the request
// was sent.
int TarvelImplment::ManualRecord(__tagQdChannelParam* channel, const std::string& serverKey)
{
    Jw_Write_Log(600, "ManualRecord", "TarvelImplment::ManualRecord");
    if (channel == nullptr)
        return -1;
    std::string token;
    // As in PtzControl, the token comes first, so a failed lookup leaves nothing registered.
    if (!TokenFor(serverKey, &token))
        return -1;
    unsigned int seq = RegisterPending(OPERATOR_MANUALRECORD, 0, nullptr, nullptr);
    std::vector<char> buffer(kMediaBuffer, 0);
    int length = tarvelprotocol::GetManualRecordReqEncode(m_ip, token, seq, qd::readText(channel->guid),
                                                          buffer.data(), kMediaBuffer);
    return SendRequest(seq, buffer, length, "GetManualRecordReqEncode");
}

int TarvelImplment::DealWithManualRecord(TiXmlDocument*)
{
    return 0;
}

} // namespace netaccess_tarvel
