// One download of recorded video. Its blocks reach the caller stamped in
// seconds since 1970 (the piece's start plus the media time delivered), and
// one last block, data null, carries the request's stop time. Device
// plug-ins that download only whole listed files get the range as the
// overlapping files, in turn, each searched right before it starts, and
// cut to the range: from the key frame at or before its start through the
// last frame of its stop second, the first frame past it ending the
// download. A cloud camera plays a time range from the key frame at or
// before its start, its frames stamped with their recorded seconds, once
// the range was searched: the range is asked for one second longer and cut
// the same way. A file whose stream ends before its media reaches the file's
// length was cut off and ends the download with event 3 instead of the
// last block. No block for the settings' data time-out ends it with event
// 10 (nothing came at all) or 3 (the stream stalled).
#pragma once

#include "CallbackSlot.h"
#include "Connection.h"
#include "MediaClock.h"
#include "RangeCut.h"

#include <qd/QdClientSDK.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qdsdk {

class Download : public std::enable_shared_from_this<Download> {
public:
    Download(std::shared_ptr<Connection> connection, const __tagQdChannelParam& channel,
             const __tagQdPlayBackParam& playback);
    ~Download();
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    void setHandle(int handle) { m_handle = handle; }
    Connection& connection() { return *m_connection; }
    void setCallback(QdSdkDownloadCallback callback, void* user) { m_callback.set(callback, user); }
    // 0 once the download runs; a refusal by the plug-in comes as event 10.
    int start();
    // Idempotent; no block is delivered once it has returned.
    void stop();

    void onData(__tagQdDataParam* data);
    void onContextEvent(const EventCopy& event);

private:
    struct Piece {
        uint32_t start;
        uint32_t stop;
    };

    void run();
    std::vector<Piece> pieces(DeviceContext& context);
    int startPiece(DeviceContext& context, const Piece& piece);
    void stopPiece(DeviceContext& context);
    // False when the download was stopped, its connection closed or its
    // data stopped coming.
    bool waitPieceEnd();
    // The piece's stream delivered media up to the piece's length.
    bool pieceWhole(const Piece& piece) const;
    bool rangeDone();
    void post(int streamEvent);
    void deliverEnd();
    void fail();
    template <typename Fn>
    int onContext(Fn fn);

    std::shared_ptr<Connection> m_connection;
    __tagQdChannelParam m_channel{};
    __tagQdPlayBackParam m_playback{};
    std::vector<__tagQdRecordElementParam> m_elements;
    int m_handle = 0;
    CallbackSlot<QdSdkDownloadCallback> m_callback;
    MediaClock m_clock;
    // Only the thread that delivers the blocks uses it.
    RangeCut m_cut;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_stopping = false;
    bool m_pieceEnded = false;
    bool m_closedByPeer = false;
    bool m_finished = false;
    // The device stream went past the range: the download is done.
    bool m_rangeDone = false;
    bool m_usesMain = false;
    // Blocks delivered so far, and when the last one (or the start) came.
    uint64_t m_blocks = 0;
    std::chrono::steady_clock::time_point m_lastBlock;
    std::unique_ptr<DeviceContext> m_ownContext;
    __tagQdChannelContext* m_channelContext = nullptr;
    std::thread m_worker;
};

int relayDownloadData(__tagQdChannelContext* channel, __tagQdDataParam* data, void* user);

} // namespace qdsdk
