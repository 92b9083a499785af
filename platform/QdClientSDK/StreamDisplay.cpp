/*
 * Turns a stream's records into a picture: the first record given to feed opens a codec context
 * and starts play, later ones go on to that codec. Settings that come earlier, such as window,
 * display mode, speed, pause or a recording, are kept in members and applied while opening. Calls
 * that act on the picture, such as snapshot and sound, give -1 while no codec is open. Closing is
 * final, since nothing turns feeding on again.
 */
#include "StreamDisplay.h"

#include <cstring>

namespace qdsdk {

StreamDisplay::StreamDisplay(const DisplayEntries* entries, DisplayCallbacks callbacks)
    : m_entries(entries), m_callbacks(callbacks)
{
}

StreamDisplay::~StreamDisplay()
{
    close();
}

void StreamDisplay::setWindow(std::shared_ptr<PlayWindow> window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_window = std::move(window);
    if (m_codec == nullptr || m_playingWindow == nullptr)
        return;
    // A new window for a stream that already draws: play again into it.
    m_entries->QdStopPlay(m_codec, m_playingWindow);
    // Chosen after QdStopPlay, which still takes the window that was playing. A null or invalid
    // new window yields the empty window context, so decoding goes on.
    m_playingWindow = windowLocked();
    m_entries->QdCreatePlayWindow(m_playingWindow);
    m_entries->QdStartPlay(m_codec, m_playingWindow);
}

void StreamDisplay::setDisplayMode(int mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_displayMode = mode;
    if (m_codec != nullptr)
        m_entries->QdSetDisplayMode(m_codec, static_cast<__enumQdDisplayMode>(mode));
}

void StreamDisplay::setPlaybackStart(uint32_t start)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read when the first record opens the codec, so a value set later has no effect.
    m_playbackStart = start;
}

int StreamDisplay::feed(__tagQdDataParam* data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_failed latches a failed opening: later records give -1 without another try. Past this
    // check m_entries is not null, so wherever a codec exists the entries do too.
    if (!m_feeding || m_failed || m_entries == nullptr)
        return -1;
    if (m_codec == nullptr && !openLocked(*data))
        return -1;
    return m_entries->QdInputData(m_codec, data);
}

// Needs the lock held and no codec yet. On failure m_codec is null again and m_failed set; on
// success the codec is playing and has been given the settings held so far.
bool StreamDisplay::openLocked(const __tagQdDataParam& first)
{
    m_codec = Alloc_CODEC_CONTEXT();
    if (m_codec == nullptr) {
        m_failed = true;
        return false;
    }
    m_codec->kind = qd::codec_kind::Stream;
    std::memcpy(m_codec->body + qd::codec_body::StreamHeader, &first.header, sizeof(first.header));
    std::memcpy(m_codec->body + qd::codec_body::PlaybackStart, &m_playbackStart, sizeof(m_playbackStart));
    if (m_entries->QdOpenCodecObject(m_codec) != 1) {
        Free_CODEC_CONTEXT(m_codec);
        m_codec = nullptr;
        m_failed = true;
        return false;
    }
    m_playingWindow = windowLocked();
    m_entries->QdCreatePlayWindow(m_playingWindow);
    // -1 means that no mode was set, and the bridge then keeps its own.
    if (m_displayMode >= 0)
        m_entries->QdSetDisplayMode(m_codec, static_cast<__enumQdDisplayMode>(m_displayMode));
    m_entries->QdStartPlay(m_codec, m_playingWindow);
    m_entries->QdSetVideoDrawCallback(m_codec, m_callbacks.draw, m_callbacks.user);
    m_entries->QdSetPlayerPositionCallback(m_codec, m_callbacks.position, m_callbacks.user);
    m_entries->QdSetPlayerMessageCallback(m_codec, m_callbacks.message, m_callbacks.user);
    applyHeldControls();
    if (m_recordPending) {
        m_recordPending = false;
        // The startRecord that left this pending has already returned 0, so a refusal here shows
        // only later, as -1 from stopRecord.
        m_recording = m_entries->QdStartRecord(m_codec, &m_record) >= 0;
    }
    return true;
}

// Needs the lock held. The empty window context is made once and reused until close frees it; the
// context of a PlayWindow is not freed by this class.
__tagQdWindowContext* StreamDisplay::windowLocked()
{
    if (m_window && m_window->valid())
        return m_window->context();
    if (m_noWindow == nullptr) {
        __tagQdWindowDesc none{};
        m_noWindow = Alloc_WINDOW_CONTEXT(&none);
    }
    return m_noWindow;
}

void StreamDisplay::stopFeeding()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_feeding = false;
}

void StreamDisplay::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_feeding = false;
    if (m_codec != nullptr) {
        if (m_recording)
            m_entries->QdStopRecord(m_codec);
        // QdStopPlay still uses the playing window, so m_noWindow is freed and m_window released
        // only further down. A second close, such as the destructor's, finds the pointers null and
        // calls nothing in the bridge.
        m_entries->QdStopPlay(m_codec, m_playingWindow);
        m_entries->QdCloseCodecObject(m_codec);
        Free_CODEC_CONTEXT(m_codec);
        m_codec = nullptr;
    }
    m_recording = false;
    m_recordPending = false;
    m_playingWindow = nullptr;
    if (m_noWindow != nullptr) {
        Free_WINDOW_CONTEXT(m_noWindow);
        m_noWindow = nullptr;
    }
    m_window.reset();
}

bool StreamDisplay::opened()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_codec != nullptr;
}

// Takes the lock itself, and m_mutex is not recursive: a caller must not hold it, and fn must not
// call a method that takes it.
template <typename Fn>
int StreamDisplay::withCodec(Fn fn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_codec == nullptr || m_entries == nullptr)
        return -1;
    return fn(m_codec);
}

int StreamDisplay::startRecord(const __tagQdExportRecordParam& record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recording || m_recordPending || m_entries == nullptr || !m_feeding)
        return -1;
    m_record = record;
    if (m_codec == nullptr) {
        // Starts with the picture.
        m_recordPending = true;
        return 0;
    }
    int result = m_entries->QdStartRecord(m_codec, &m_record);
    m_recording = result >= 0;
    return result >= 0 ? 0 : -1;
}

int StreamDisplay::stopRecord()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recordPending) {
        m_recordPending = false;
        return 0;
    }
    if (!m_recording || m_codec == nullptr)
        return -1;
    // Cleared before the bridge answers, so a new startRecord is accepted even after a failed
    // stop.
    m_recording = false;
    return m_entries->QdStopRecord(m_codec) >= 0 ? 0 : -1;
}

int StreamDisplay::snapshot(const char* path)
{
    return withCodec([&](__tagQdCodecContext* codec) {
        return m_entries->QdSnapshot(codec, path, QD_PICTURE_TYPE_DEFAULT) >= 0 ? 0 : -1;
    });
}

int StreamDisplay::openSound()
{
    return withCodec([&](__tagQdCodecContext* codec) { return m_entries->QdOpenSound(codec) >= 0 ? 0 : -1; });
}

int StreamDisplay::closeSound()
{
    return withCodec([&](__tagQdCodecContext* codec) { return m_entries->QdCloseSound(codec) >= 0 ? 0 : -1; });
}

int StreamDisplay::refresh()
{
    return withCodec([&](__tagQdCodecContext* codec) { return m_entries->QdRefreshWindow(codec); });
}

int StreamDisplay::seek(__tagQdPlayBackCtrl* control)
{
    // Can be tested without the lock, since m_entries is set only in the constructor.
    if (m_entries == nullptr || m_entries->QdPlayerCtrl == nullptr)
        return -1;
    return withCodec([&](__tagQdCodecContext* codec) { return m_entries->QdPlayerCtrl(codec, control); });
}

int StreamDisplay::control(__tagQdPlayBackCtrl* control)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries == nullptr || m_entries->QdPlayerCtrl == nullptr)
        return -1;
    switch (control->code) {
    case qd::playback_ctrl::Pause:
    case qd::playback_ctrl::Resume:
        // Pause and resume share one slot, so the later one wins. A single step given before the
        // picture opens returns 0 but is not kept.
        m_pause = *control;
        break;
    case qd::playback_ctrl::Speed:
        m_speed = *control;
        break;
    case qd::playback_ctrl::SingleFrame:
        break;
    default:
        return -1;
    }
    // Kept until the picture opens.
    if (m_codec == nullptr)
        return 0;
    return m_entries->QdPlayerCtrl(m_codec, control);
}

// Speed is sent first, then pause. A held resume is skipped because play has just started: pause
// then resume before the first record leaves resume in m_pause, and no pause is sent.
void StreamDisplay::applyHeldControls()
{
    if (m_entries->QdPlayerCtrl == nullptr)
        return;
    if (m_speed)
        m_entries->QdPlayerCtrl(m_codec, &*m_speed);
    if (m_pause && m_pause->code == qd::playback_ctrl::Pause)
        m_entries->QdPlayerCtrl(m_codec, &*m_pause);
}

int StreamDisplay::videoSize(int* width, int* height)
{
    int result = withCodec([&](__tagQdCodecContext* codec) { return m_entries->QdGetVideoSize(codec, width, height); });
    // Covers a display not yet open too: withCodec gives -1 and both sizes become 0.
    if (result < 0) {
        *width = 0;
        *height = 0;
    }
    return result;
}

int StreamDisplay::showRect(__tagQdRect* rect)
{
    return withCodec([&](__tagQdCodecContext* codec) { return m_entries->QdShowRect(codec, rect); });
}

int StreamDisplay::setFishEyeMode(int window, int mode)
{
    return withCodec([&](__tagQdCodecContext* codec) {
        return m_entries->QdSetFishEyeMode(codec, window, static_cast<__enumQdFishEyeMode>(mode));
    });
}

int StreamDisplay::setFisheyeLookAt(int subView, __tagQdFisheyeLookAtParam* lookAt)
{
    return withCodec([&](__tagQdCodecContext* codec) { return m_entries->QdSetFisheyeLookAt(codec, subView, lookAt); });
}

int StreamDisplay::paintShape(__tagQdPaintParam* shapes, int count)
{
    return withCodec([&](__tagQdCodecContext* codec) { return m_entries->QdPaintShape(codec, shapes, count); });
}

int StreamDisplay::paintClean()
{
    return withCodec([&](__tagQdCodecContext* codec) { return m_entries->QdPaintClean(codec); });
}

} // namespace qdsdk
