// What the stream player and the file player share: callbacks, the picture
// shown and how it is laid out in the window, pause and single-frame steps,
// and the worker thread that decodes and draws. Every callback runs on that
// thread, and the thread is joined before the player is destroyed.
#pragma once

#include "FfmpegPtr.h"
#include "FisheyeViews.h"
#include "X11Renderer.h"

#include <avplayer/AvTypes.h>
#include <qd/QdDisplayPlugin.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace avplayer {

class Player {
public:
    Player() = default;
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    virtual bool isStream() const = 0;
    virtual int inputData(const uint8_t* data, int length, const _AV_FRAME_INFO* frame);
    virtual int startRecord(const __tagQdExportRecordParam* record, int partSeconds);
    virtual int stopRecord();
    virtual int resetBuffer() = 0;
    virtual int setSpeed(long step);

    int play(void* nativeWindow, int displayType);
    // Detaches from the window. Off the worker it waits (at most a second)
    // until the worker has let go of the window, so the caller may destroy
    // it once this returns.
    int stop();
    int pictureSize(int* width, int* height) const;
    void setMessageCallback(QdAvMessageCallback callback, void* user);
    void setDrawCallback(QdAvDrawCallback callback, void* user);
    void setDecodeCallback(QdAvDecodeCallback callback, void* user);
    int showRect(const __tagQdRect* rect);
    int snapshot(const std::string& path);
    int refresh();
    virtual int pause(bool paused);
    int oneByOne();
    int setWindowMode(int mode);
    int setLookAt(int window, const _AV_LOOKAT_PARAM& lookAt);
    int paintShapes(const __tagQdPaintParam* shapes, int count);
    int paintClean();
    // Opens or closes the sound. A file player has none to play: it only
    // says yes.
    virtual int setSound(bool on);
    // Called by close before shutdown, off the worker, once no more frames
    // can arrive.
    virtual void beforeClose() {}
    // Stops the worker, so no callback starts once this returns and nothing
    // more is decoded or drawn. Off the worker it joins it. On the worker
    // itself (a close from inside a callback) it cannot wait for itself:
    // the callbacks are let go at once, the worker stops when the callback
    // returns, and self (the last reference the closer held) is kept until
    // then, so the player goes once its worker has left.
    void shutdown(std::shared_ptr<Player> self);
    // True on this player's worker thread.
    bool onWorkerThread() const;

protected:
    // Starts the worker; subclasses call it once their state is ready.
    void startWorker();
    // Joins the worker; subclasses call it first thing in their destructor.
    void stopWorker();
    // One pass of the worker with the lock held: true when it did work.
    // It may unlock around decoding.
    virtual bool work(std::unique_lock<std::mutex>& lock) = 0;
    // True while paused work must wait (no single-frame step pending).
    bool holdForPause();
    // With the lock held: waits until the picture of media time ptsMs is
    // due at the present speed, applying plays and stops meanwhile. The
    // clock starts anew at the first picture, after a pause, a speed change
    // or a flush, and when the times jump or the pictures fall behind. False
    // when a flush or the stop came first.
    bool waitUntilDue(std::unique_lock<std::mutex>& lock, int64_t ptsMs);
    // With the lock held: the next picture starts the clock anew.
    void restartClock() { m_clockSet = false; }
    // Size, decode callback, drawing, draw callback, last picture. Nothing
    // once the player is stopping.
    void present(AVFrame* frame, uint32_t frameTime);
    // The size of a picture decoded but not yet given out.
    void setPictureSize(int width, int height);
    void sendMessage(long message, void* data);
    // Sends message from the worker, for a caller's thread that must not
    // run callbacks itself.
    void postMessage(long message);
    void wake() { m_wake.notify_all(); }
    // Between play and stop (with the lock held).
    bool playing() const { return m_playing; }
    // True while a play or stop waits for the worker (with the lock held).
    bool windowChangePending() const { return m_windowChanged; }
    // On the worker, with the lock held: applies a pending play or stop. It
    // unlocks around the change.
    void applyWindowChange(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;            // guards everything below but the atomics
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_flush = false;          // held pictures are to be dropped
    bool m_paused = false;
    int m_steps = 0;
    double m_speed = 1.0;
    void* m_handle = this;

private:
    void run();
    void sendPostedMessages(std::unique_lock<std::mutex>& lock);
    // On the worker, with the lock held.
    std::vector<View> layout(int width, int height);

    std::thread m_worker;
    std::shared_ptr<Player> m_self;   // a close from the worker keeps the player until it has left
    std::vector<long> m_postedMessages;
    bool m_clockSet = false;
    std::chrono::steady_clock::time_point m_clockStart;
    int64_t m_clockPts = 0;
    X11Renderer m_renderer;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    // Window requests, applied by the worker (it alone uses the connection).
    bool m_windowChanged = false;
    uint64_t m_windowRequests = 0;   // plays and stops asked for
    uint64_t m_windowApplied = 0;    // of those, the ones the worker has applied
    bool m_workerRunning = false;
    std::condition_variable m_windowDone;
    bool m_playing = false;
    unsigned long m_window = 0;
    bool m_refresh = false;
    std::chrono::steady_clock::time_point m_nextRedraw;   // the earliest next drawing of the last picture
    int m_displayType = 0;
    FisheyeViews m_fisheye;        // the window mode's views and their aims
    std::optional<__tagQdRect> m_showRect;
    std::vector<__tagQdPaintParam> m_shapes;
    QdAvMessageCallback m_messageCallback = nullptr;
    void* m_messageUser = nullptr;
    QdAvDrawCallback m_drawCallback = nullptr;
    void* m_drawUser = nullptr;
    QdAvDecodeCallback m_decodeCallback = nullptr;
    void* m_decodeUser = nullptr;
    std::mutex m_frameMutex;       // the last picture, read by snapshots
    FramePtr m_lastFrame;
};

} // namespace avplayer
