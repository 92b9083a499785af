// The QD_* functions: handle checks, then the player or recorder object.
#include "FilePlayer.h"
#include "HandleTable.h"
#include "JpegWriter.h"
#include "StreamPlayer.h"
#include "StreamRecorder.h"

#include <avplayer/AvTypes.h>
#include <qd/QdBase.h>
#include <qd/QdDisplayPlugin.h>

#include <NalUnits.h>

#include <string>

using avplayer::FilePlayer;
using avplayer::Player;
using avplayer::StreamPlayer;
using avplayer::StreamRecorder;

namespace {

// The table is a function-local static, built on the first call, and that construction is
// thread-safe in C++. It holds stream and file players alike, which is why closePlayer has to
// check the kind.
avplayer::HandleTable<Player>& players()
{
    static avplayer::HandleTable<Player> table;
    return table;
}

// Recorders have a table of their own, so the record functions look a handle up here and never
// among the players.
avplayer::HandleTable<StreamRecorder>& recorders()
{
    static avplayer::HandleTable<StreamRecorder> table;
    return table;
}

// Looks the handle up and runs fn on the player, passing fn's result back to the caller; an
// unknown handle gives -1 and fn is not run. The local shared_ptr keeps the player alive until fn
// returns, even if another thread closes the handle meanwhile.
template <typename Fn>
int withPlayer(void* handle, Fn fn)
{
    std::shared_ptr<Player> player = players().find(handle);
    if (!player)
        return -1;
    return fn(*player);
}

// Closes a player only if it is of the kind the caller names. A file player's handle passed to
// QD_CloseStream gives -1 and stays open, because the kind is checked before anything is taken out
// of the table.
int closePlayer(void* handle, bool stream)
{
    std::shared_ptr<Player> player = players().find(handle);
    if (!player || player->isStream() != stream)
        return -1;
    // Another thread may have closed the same handle since the find above. Only the caller whose
    // take yields the player goes on, so the shutdown runs once. From here on new calls with this
    // handle fail.
    player = players().take(handle);
    if (!player)
        return -1;
    // A close from inside a callback runs on the worker itself, where beforeClose must not be
    // called.
    if (!player->onWorkerThread())
        player->beforeClose();
    // Other threads may still hold the player for a moment; its worker stops
    // here, so no callback starts after close returns.
    Player& closing = *player;
    // The move empties player, so the call goes through the reference taken before it. The object
    // stays valid because shutdown's own parameter now holds the reference, which it may keep
    // until the worker has left.
    closing.shutdown(std::move(player));
    return 0;
}

// The decode of one picture of a recorded file at a position (seconds).
int pictureFromFile(const std::string& recorded, const std::string& picture, int seconds, int width, int height)
{
    AVFormatContext* raw = nullptr;
    // On failure avformat_open_input leaves nothing to close, so the context is handed to its
    // owning pointer only after it has opened.
    if (recorded.empty() || avformat_open_input(&raw, recorded.c_str(), nullptr, nullptr) < 0)
        return -1;
    avplayer::InputFormatPtr input(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0)
        return -1;
    int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return -1;
    AVStream* stream = raw->streams[index];
    avplayer::VideoDecoder decoder;
    if (!decoder.open(stream->codecpar->codec_id, stream->codecpar))
        return -1;
    // The position is converted to the stream's own time units: 5 seconds at a time base of
    // 1/90000 become 450000. Zero or a negative position means the first decoded picture, without
    // a seek.
    int64_t target = seconds > 0 ? av_rescale_q(seconds, AVRational{1, 1}, stream->time_base) : 0;
    // The backward flag lands on a key frame at or before the target, since decoding cannot start
    // between key frames. The result of the seek is not checked: the sink drops earlier pictures
    // anyway, so a failed seek only means more decoding.
    if (seconds > 0)
        av_seek_frame(raw, index, target, AVSEEK_FLAG_BACKWARD);
    avplayer::PacketPtr packet(av_packet_alloc());
    int result = -1;
    bool done = false;
    // Takes the first picture at or after the target and ignores the rest, as one packet may yield
    // several. With a target of 450000, a picture at 446400 is skipped and one at 450000 is
    // written. A picture without a time stamp is accepted at once.
    auto sink = [&](AVFrame* frame) {
        int64_t pts = frame->best_effort_timestamp;
        if (done || (pts != AV_NOPTS_VALUE && pts < target))
            return;
        done = true;
        result = avplayer::JpegWriter::write(frame, picture, width, height);
    };
    while (!done && packet && av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == index)
            decoder.decode(packet.get(), sink);
        av_packet_unref(packet.get());
    }
    // The decoder may still hold back pictures at the end of the file; a null packet drains them.
    // If none reaches the target, for instance when the position lies past the end, result is
    // still -1.
    if (!done)
        decoder.decode(nullptr, sink);
    return result;
}

} // namespace

extern "C" {

int QD_OpenStream(const _AV_STREAM_INFO* info, void** handle)
{
    if (info == nullptr || handle == nullptr)
        return -1;
    auto player = std::make_shared<StreamPlayer>();
    // The player enters the table only after it has opened. On failure the handle is left
    // unwritten and the shared_ptr destroys the player.
    if (!player->open(*info))
        return -1;
    *handle = players().add(player);
    return 0;
}

int QD_CloseStream(void* handle)
{
    return closePlayer(handle, true);
}

int QD_OpenRecFile(const char* path, void** handle)
{
    if (path == nullptr || handle == nullptr)
        return -1;
    auto player = std::make_shared<FilePlayer>();
    if (!player->open(path))
        return -1;
    *handle = players().add(player);
    return 0;
}

int QD_CloseRecFile(void* handle)
{
    return closePlayer(handle, false);
}

int QD_Play(void* handle, void* nativeWindow)
{
    return withPlayer(handle, [&](Player& p) { return p.play(nativeWindow, 0); });
}

int QD_Play2(void* handle, void* nativeWindow, int displayType)
{
    // Display types outside 0 to 2 fall back to 0, the one QD_Play uses, instead of failing the
    // call.
    if (displayType < 0 || displayType > 2)
        displayType = 0;
    return withPlayer(handle, [&](Player& p) { return p.play(nativeWindow, displayType); });
}

int QD_Stop(void* handle)
{
    return withPlayer(handle, [](Player& p) { return p.stop(); });
}

int QD_InputData(void* handle, const void* data, int length, const _AV_FRAME_INFO* frame)
{
    return withPlayer(handle,
                      [&](Player& p) { return p.inputData(static_cast<const uint8_t*>(data), length, frame); });
}

int QD_GetPictureSize(void* handle, int* width, int* height)
{
    return withPlayer(handle, [&](Player& p) { return p.pictureSize(width, height); });
}

int QD_SetMSGCallBack(void* handle, QdAvMessageCallback callback, void* user)
{
    // The setter returns nothing, so the lambda supplies the 0 that withPlayer passes on; -1 then
    // only means an unknown handle.
    return withPlayer(handle, [&](Player& p) {
        p.setMessageCallback(callback, user);
        return 0;
    });
}

int QD_SetDrawCallBack(void* handle, QdAvDrawCallback callback, void* user)
{
    return withPlayer(handle, [&](Player& p) {
        p.setDrawCallback(callback, user);
        return 0;
    });
}

int QD_SetDecodeCallBack(void* handle, QdAvDecodeCallback callback, void* user)
{
    return withPlayer(handle, [&](Player& p) {
        p.setDecodeCallback(callback, user);
        return 0;
    });
}

int QD_ShowRect(void* handle, const __tagQdRect* rect)
{
    return withPlayer(handle, [&](Player& p) { return p.showRect(rect); });
}

int QD_OpenSound(void* handle)
{
    return withPlayer(handle, [](Player& p) { return p.setSound(true); });
}

int QD_CloseSound(void* handle)
{
    return withPlayer(handle, [](Player& p) { return p.setSound(false); });
}

int QD_StartRecord(void* handle, const __tagQdExportRecordParam* record, int partSeconds)
{
    return withPlayer(handle, [&](Player& p) { return p.startRecord(record, partSeconds); });
}

int QD_StopRecord(void* handle)
{
    return withPlayer(handle, [](Player& p) { return p.stopRecord(); });
}

int QD_Snapshot(void* handle, const char* path, int)
{
    // The path must be checked here, because snapshot takes a std::string and building one from a
    // null pointer is undefined. The last parameter is ignored.
    if (path == nullptr)
        return -1;
    return withPlayer(handle, [&](Player& p) { return p.snapshot(path); });
}

// value1: position in the file in seconds; value2 and value3: picture width
// and height (0 keeps the recorded size).
int QD_SnapshotFromFile(const char* recordedFile, const char* pictureFile, int value1, int value2, int value3)
{
    if (recordedFile == nullptr || pictureFile == nullptr)
        return -1;
    // Needs no handle: the file is opened, decoded and closed within this call, on the caller's
    // thread.
    return pictureFromFile(recordedFile, pictureFile, value1, value2, value3);
}

int QD_Refresh(void* handle)
{
    return withPlayer(handle, [](Player& p) { return p.refresh(); });
}

int QD_Pause(void* handle, int pause)
{
    return withPlayer(handle, [&](Player& p) { return p.pause(pause != 0); });
}

int QD_SetSpeed(void* handle, long step)
{
    return withPlayer(handle, [&](Player& p) { return p.setSpeed(step); });
}

int QD_ResetVideoBuffer(void* handle)
{
    return withPlayer(handle, [](Player& p) { return p.resetBuffer(); });
}

int QD_OneByOne(void* handle)
{
    return withPlayer(handle, [](Player& p) { return p.oneByOne(); });
}

int QD_SetWindowMode(void* handle, int fisheyeMode)
{
    return withPlayer(handle, [&](Player& p) { return p.setWindowMode(fisheyeMode); });
}

int QD_SetLookAtParam(void* handle, int window, const _AV_LOOKAT_PARAM* lookAt)
{
    // setLookAt takes a reference, so a null pointer has to be turned away before it is
    // dereferenced.
    if (lookAt == nullptr)
        return -1;
    return withPlayer(handle, [&](Player& p) { return p.setLookAt(window, *lookAt); });
}

int QD_PaintShape(void* handle, const __tagQdPaintParam* shapes, int count)
{
    return withPlayer(handle, [&](Player& p) { return p.paintShapes(shapes, count); });
}

int QD_PaintClean(void* handle)
{
    return withPlayer(handle, [](Player& p) { return p.paintClean(); });
}

int QD_OpenStreamRecord(const __tagQdExportRecordParam* record, const _AV_STREAM_INFO* info, void** handle,
                        const void* firstFrame, int firstLength)
{
    if (record == nullptr || info == nullptr || handle == nullptr)
        return -1;
    // An export without a stated codec is H.264, the system's default.
    videobitstream::Codec codec = videobitstream::codecFromNumber(info->videoCodec == 0 ? 96 : info->videoCodec);
    auto recorder = std::make_shared<StreamRecorder>();
    // The first frame is passed along at opening, before any QD_InputRecordData call. A negative
    // result drops the recorder and leaves the handle unwritten.
    if (recorder->open(qd::readText(record->path), codec, info->width, info->height, info->frameRate,
                       static_cast<const uint8_t*>(firstFrame), firstLength) < 0)
        return -1;
    *handle = recorders().add(recorder);
    return 0;
}

int QD_InputRecordData(void* handle, const void* data, int length, const _AV_FRAME_INFO* frame)
{
    std::shared_ptr<StreamRecorder> recorder = recorders().find(handle);
    if (!recorder)
        return -1;
    // Kind 1 goes to the sound track. Kind 0, or no frame description at all, counts as video, and
    // then the time stamp is 0. Other kinds are skipped with 0, so a caller can feed a mixed
    // stream without seeing errors.
    if (frame != nullptr && frame->mediaKind == 1)
        return recorder->writeSound(frame->audioCodec, frame->sampleRate, static_cast<const uint8_t*>(data), length,
                                    frame->timeStamp);
    if (frame != nullptr && frame->mediaKind != 0)
        return 0;
    return recorder->write(static_cast<const uint8_t*>(data), length, frame != nullptr ? frame->timeStamp : 0);
}

int QD_CloseStreamRecord(void* handle)
{
    // Taking the recorder out first lets only one caller close it; a second close of the same
    // handle gets -1. The result of close is passed on, so the caller learns how the closing went.
    std::shared_ptr<StreamRecorder> recorder = recorders().take(handle);
    if (!recorder)
        return -1;
    return recorder->close();
}

} // extern "C"
