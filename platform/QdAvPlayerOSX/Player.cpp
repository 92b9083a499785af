/*
 * Runs the worker thread of a player. Most public calls only change state under m_mutex and wake
 * the worker; its loop in run() sends queued messages, applies window changes, draws the last
 * picture again and otherwise calls work(). The last picture has a mutex of its own, and the two
 * are taken one after the other here, not nested. Callbacks are copied under m_mutex and called
 * without it, so they may call back into the player.
 */
#include "Player.h"

#include "JpegWriter.h"
#include "WorkerReaper.h"

#include <algorithm>
#include <cmath>

namespace avplayer {
namespace {

// The player whose worker runs on this thread, if any.
thread_local const Player* t_workerOf = nullptr;

// A picture this far behind its time starts the clock anew rather than
// rushing to catch up; one this far ahead means the times jumped.
constexpr std::chrono::milliseconds kLateLimit{500};
constexpr std::chrono::seconds kEarlyLimit{3};
// The last picture is drawn again at most this often (about a screen's
// refresh), however often the shown part changes: a drag sends a new part
// with every mouse move, and the pictures still to come are decoded and
// drawn in between.
constexpr std::chrono::milliseconds kRedrawGap{16};

} // namespace

// When the worker itself drops the last reference, run() has already moved m_worker out, so there
// is nothing to join.
Player::~Player()
{
    stopWorker();
}

void Player::startWorker()
{
    m_worker = std::thread([this] { run(); });
}

// Not for the worker thread, which cannot join itself. A second call finds no thread to join and
// does nothing.
void Player::stopWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so the worker cannot miss it between testing the flag and going to
        // sleep.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

// Called from a callback on the worker, this cannot join. It drops the callbacks, so that none is
// fetched after the close, and gives the worker a reference that keeps the player alive until
// run() ends.
void Player::shutdown(std::shared_ptr<Player> self)
{
    if (!onWorkerThread()) {
        stopWorker();
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    m_messageCallback = nullptr;
    m_drawCallback = nullptr;
    m_decodeCallback = nullptr;
    m_self = std::move(self);
}

bool Player::onWorkerThread() const
{
    return t_workerOf == this;
}

void Player::run()
{
    t_workerOf = this;
    // Declared first: when a close from a callback left the player to its
    // worker, it is destroyed here, after the last use of its members.
    std::shared_ptr<Player> self;
    // The lock is held through the loop and released only around slow work and waiting.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_workerRunning = true;
    while (!m_stopping) {
        // Each job done starts the loop again, so a stop is seen first, and messages and window
        // changes go before drawing.
        if (!m_postedMessages.empty()) {
            sendPostedMessages(lock);
            continue;
        }
        if (m_windowChanged) {
            applyWindowChange(lock);
            continue;
        }
        if (m_refresh && std::chrono::steady_clock::now() >= m_nextRedraw) {
            // Cleared before the lock is released, so a request that comes during the drawing is
            // kept for another round.
            m_refresh = false;
            lock.unlock();
            FramePtr copy;
            {
                std::lock_guard<std::mutex> frameLock(m_frameMutex);
                // The clone shares the picture's buffers instead of copying them, and keeps them
                // alive while render() runs without the frame lock.
                if (m_lastFrame)
                    copy.reset(av_frame_clone(m_lastFrame.get()));
            }
            if (copy && m_renderer.attached()) {
                std::vector<__tagQdPaintParam> shapes;
                std::vector<View> views;
                {
                    // layout() reads the shown part and the aims, and may change the aspect, all
                    // of which belong to m_mutex.
                    std::lock_guard<std::mutex> again(m_mutex);
                    shapes = m_shapes;
                    views = layout(copy->width, copy->height);
                }
                m_renderer.render(copy.get(), views, shapes);
            }
            lock.lock();
            // Counted from the end of the drawing, so a slow redraw still leaves time for work().
            m_nextRedraw = std::chrono::steady_clock::now() + kRedrawGap;
            continue;
        }
        // True goes round again at once; false lets the worker sleep.
        if (work(lock))
            continue;
        // With a redraw pending the sleep ends when that is allowed, otherwise after 100 ms at the
        // latest.
        if (m_refresh)
            m_wake.wait_until(lock, m_nextRedraw);
        else
            m_wake.wait_for(lock, std::chrono::milliseconds(100));
    }
    lock.unlock();
    m_renderer.detach();
    lock.lock();
    // Together with the notification this releases a stop() still waiting for its window request.
    m_workerRunning = false;
    m_windowDone.notify_all();
    self = std::move(m_self);
    // The thread's handle has to leave the player before self destroys it: the destructor would
    // otherwise try to join the very thread it runs on.
    std::thread me;
    if (self)
        me = std::move(m_worker);
    lock.unlock();
    t_workerOf = nullptr;
    if (me.joinable())
        WorkerReaper::instance().adopt(std::move(me));
}

void Player::sendPostedMessages(std::unique_lock<std::mutex>& lock)
{
    std::vector<long> messages;
    // Takes the whole queue, so the callbacks run unlocked and messages posted meanwhile wait for
    // the next round.
    messages.swap(m_postedMessages);
    lock.unlock();
    for (long message : messages)
        sendMessage(message, nullptr);
    lock.lock();
}

// For messages that the worker is to deliver instead of the calling thread.
void Player::postMessage(long message)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_postedMessages.push_back(message);
    }
    wake();
}

// Waits until a picture's time has come, with the lock held on entry and return. False means that
// a flush or a stop ended the wait; a picture that does not fit the running clock starts it anew
// and is due at once.
bool Player::waitUntilDue(std::unique_lock<std::mutex>& lock, int64_t ptsMs)
{
    using namespace std::chrono;
    auto now = steady_clock::now();
    if (m_clockSet && !m_paused && ptsMs >= m_clockPts) {
        // Stream time divided by speed: at double speed a picture 80 ms after the clock's start is
        // due after 40 ms.
        auto due = m_clockStart + microseconds(static_cast<int64_t>((ptsMs - m_clockPts) * 1000 / m_speed));
        if (due + kLateLimit >= now && due <= now + kEarlyLimit) {
            // Tested again after each wake, since the condition variable is also notified for
            // other reasons.
            while (!m_stopping && m_clockSet && steady_clock::now() < due) {
                // A play or stop must not wait for a slow frame.
                if (windowChangePending()) {
                    applyWindowChange(lock);
                    // The lock was released meanwhile, so stop, clock and due time are tested
                    // again.
                    continue;
                }
                m_wake.wait_until(lock, due);
                if (m_flush)
                    return false;
            }
            if (m_clockSet || m_stopping)
                return !m_stopping;
            // The speed changed meanwhile: this picture starts the clock.
            now = steady_clock::now();
        }
    }
    // This picture becomes the point from which the following ones are timed.
    m_clockSet = true;
    m_clockStart = now;
    m_clockPts = ptsMs;
    return !m_stopping;
}

void Player::applyWindowChange(std::unique_lock<std::mutex>& lock)
{
    if (!m_windowChanged)
        return;
    m_windowChanged = false;
    unsigned long window = m_window;
    // Read together with the window, so it confirms just this request; a newer one made during the
    // attach sets m_windowChanged again and gets its own turn.
    uint64_t request = m_windowRequests;
    lock.unlock();
    if (window == 0)
        m_renderer.detach();
    else
        m_renderer.attach(window);
    lock.lock();
    m_windowApplied = request;
    m_windowDone.notify_all();
}

bool Player::holdForPause()
{
    if (!m_paused)
        return false;
    // While paused, each step asked for lets one picture through.
    if (m_steps > 0) {
        --m_steps;
        return false;
    }
    return true;
}

// Gives the parts of the window to draw and what each shows. Call it with m_mutex held.
std::vector<View> Player::layout(int width, int height)
{
    bool fisheye = m_displayType == 1 || m_displayType == 2;
    if (fisheye && m_fisheye.dewarps()) {
        // The whole picture is dewarped; a shown part does not apply.
        if (m_renderer.windowWidth() > 0 && m_renderer.windowHeight() > 0)
            m_fisheye.setAspect(static_cast<double>(m_renderer.windowWidth()) / m_renderer.windowHeight());
        std::vector<View> views;
        for (int i = 0; i < m_fisheye.count(); ++i) {
            FisheyeViews::Place place = m_fisheye.place(i);
            View view;
            view.source = SourceRect{0, 0, width, height};
            view.left = place.left;
            view.top = place.top;
            view.width = place.width;
            view.height = place.height;
            view.dewarp = true;
            view.camera = m_fisheye.camera(i);
            views.push_back(view);
        }
        return views;
    }
    SourceRect base{0, 0, width, height};
    if (m_showRect) {
        const __tagQdRect& rect = *m_showRect;
        // Keeps the part inside the picture and at least 2 by 2: in a width of 1920, left 3000 and
        // right 100 become 1918 and 1920.
        int left = std::clamp(rect.left, 0, width - 2);
        int top = std::clamp(rect.top, 0, height - 2);
        int right = std::clamp(rect.right, left + 2, width);
        int bottom = std::clamp(rect.bottom, top + 2, height);
        base = SourceRect{left, top, right - left, bottom - top};
    }
    View whole;
    whole.source = base;
    return {whole};
}

// Hands a picture to the decode callback, draws it and keeps it for redraws and snapshots. Call it
// without m_mutex, which it takes itself.
void Player::present(AVFrame* frame, uint32_t frameTime)
{
    m_width.store(frame->width);
    m_height.store(frame->height);
    QdAvDecodeCallback decodeCallback;
    void* decodeUser;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        // Function and user pointer are copied under one lock, so they belong together even if
        // another thread is setting new ones.
        decodeCallback = m_decodeCallback;
        decodeUser = m_decodeUser;
    }
    if (decodeCallback != nullptr) {
        _AV_FRAME_INFO info{};
        info.frameTime = frameTime;
        info.keyFrame = frame->key_frame ? 1 : 0;
        decodeCallback(m_handle, reinterpret_cast<char*>(frame->data[0]), reinterpret_cast<char*>(frame->data[1]),
                       reinterpret_cast<char*>(frame->data[2]), frame->width, frame->height, &info, decodeUser);
    }
    QdAvDrawCallback drawCallback;
    void* drawUser;
    std::vector<__tagQdPaintParam> shapes;
    std::vector<View> views;
    {
        // A stop asked for meanwhile (also from the decode callback) is
        // applied first: its window may be gone already.
        std::unique_lock<std::mutex> lock(m_mutex);
        // Closed from inside the decode callback.
        if (m_stopping)
            return;
        applyWindowChange(lock);
        drawCallback = m_drawCallback;
        drawUser = m_drawUser;
        if (m_renderer.attached()) {
            shapes = m_shapes;
            views = layout(frame->width, frame->height);
            // This picture shows the part and shapes asked for so far.
            m_refresh = false;
        }
    }
    // Without a window there are no views, so neither the drawing nor its callback takes place.
    if (!views.empty() && m_renderer.render(frame, views, shapes) && drawCallback != nullptr)
        drawCallback(m_handle, m_renderer.drawingContext(), drawUser);
    std::lock_guard<std::mutex> frameLock(m_frameMutex);
    if (!m_lastFrame)
        m_lastFrame.reset(av_frame_alloc());
    if (m_lastFrame) {
        // The frame object is reused; it must give up the old picture before it can refer to the
        // new one, whose buffers are shared.
        av_frame_unref(m_lastFrame.get());
        av_frame_ref(m_lastFrame.get(), frame);
    }
}

void Player::sendMessage(long message, void* data)
{
    QdAvMessageCallback callback;
    void* user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_messageCallback;
        user = m_messageUser;
    }
    if (callback != nullptr)
        callback(m_handle, message, data, user);
}

int Player::inputData(const uint8_t*, int, const _AV_FRAME_INFO*)
{
    return -1;
}

int Player::startRecord(const __tagQdExportRecordParam*, int)
{
    return -1;
}

int Player::stopRecord()
{
    return -1;
}

int Player::setSpeed(long step)
{
    if (step < -4 || step > 4)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The step is a power of two: -4 is a sixteenth of normal speed, 0 normal, 4 sixteen times.
    m_speed = std::ldexp(1.0, static_cast<int>(step));
    // Due times reckoned from the old start at the new speed would jump.
    restartClock();
    return 0;
}

int Player::play(void* nativeWindow, int displayType)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_window = reinterpret_cast<unsigned long>(nativeWindow);
        m_windowChanged = true;
        // Numbers the request, so that a waiting stop() can tell which one the worker has reached.
        ++m_windowRequests;
        m_playing = true;
        m_displayType = displayType;
    }
    wake();
    return 0;
}

// Waits for the worker to let go of the window, but for one second at most, and returns 0 either
// way.
int Player::stop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_window = 0;
    m_windowChanged = true;
    m_playing = false;
    uint64_t request = ++m_windowRequests;
    m_wake.notify_all();
    // The worker cannot wait for itself; it applies the stop before it
    // draws again.
    if (onWorkerThread())
        return 0;
    // A later request counts too, as the worker may have skipped straight to it; a worker that has
    // ended has already detached.
    m_windowDone.wait_for(lock, std::chrono::seconds(1),
                          [&] { return m_windowApplied >= request || !m_workerRunning; });
    return 0;
}

// Gives pictureSize() an answer before the first picture; present() then stores the real size.
void Player::setPictureSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    m_width.store(width);
    m_height.store(height);
}

int Player::pictureSize(int* width, int* height) const
{
    if (width == nullptr || height == nullptr)
        return -1;
    *width = m_width.load();
    *height = m_height.load();
    return 0;
}

void Player::setMessageCallback(QdAvMessageCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messageCallback = callback;
    m_messageUser = user;
}

void Player::setDrawCallback(QdAvDrawCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drawCallback = callback;
    m_drawUser = user;
}

void Player::setDecodeCallback(QdAvDecodeCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_decodeCallback = callback;
    m_decodeUser = user;
}

int Player::showRect(const __tagQdRect* rect)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Null shows the whole picture again. The part is stored as given and fitted by layout()
        // for each picture, whose size may change.
        if (rect == nullptr)
            m_showRect.reset();
        else
            m_showRect = *rect;
    }
    refresh();
    return 0;
}

int Player::snapshot(const std::string& path)
{
    // Held until the file is written, so the picture cannot be replaced meanwhile; the worker
    // waits if it needs it.
    std::lock_guard<std::mutex> frameLock(m_frameMutex);
    if (!m_lastFrame)
        return -1;
    return JpegWriter::write(m_lastFrame.get(), path);
}

// Fails before the first picture. The setters ignore that, since the first picture is drawn with
// their new state anyway.
int Player::refresh()
{
    {
        std::lock_guard<std::mutex> frameLock(m_frameMutex);
        if (!m_lastFrame)
            return -1;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refresh = true;
    }
    wake();
    return 0;
}

int Player::pause(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused = paused;
        // Steps not yet used are dropped, so they do not let pictures through at the next pause.
        m_steps = 0;
        // The time spent paused must not count as lateness.
        restartClock();
    }
    wake();
    return 0;
}

int Player::oneByOne()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused = true;
        // Steps add up: three quick calls let three pictures through.
        ++m_steps;
    }
    wake();
    return 0;
}

int Player::setWindowMode(int mode)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fisheye.setMode(mode);
    }
    refresh();
    return 0;
}

int Player::setLookAt(int window, const _AV_LOOKAT_PARAM& lookAt)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only values 2, 3 and 4 are used: zoom, vertical and horizontal.
        if (!m_fisheye.step(window, lookAt.values[2], lookAt.values[3], lookAt.values[4]))
            return -1;
    }
    refresh();
    return 0;
}

int Player::paintShapes(const __tagQdPaintParam* shapes, int count)
{
    if (count < 0 || (count > 0 && shapes == nullptr))
        return -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied, so the caller's array may go after the call; a count of 0 empties the list.
        m_shapes.assign(shapes, shapes + count);
    }
    refresh();
    return 0;
}

int Player::paintClean()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shapes.clear();
    }
    refresh();
    return 0;
}

// Accepted without any effect.
int Player::setSound(bool)
{
    return 0;
}

} // namespace avplayer
