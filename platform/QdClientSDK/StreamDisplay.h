// The display side of one stream: a codec context of the display bridge,
// opened with the stream header of the first record, drawing into the
// stream's window (or decoding only, without one). Every call into the
// bridge for the context is made under one lock, frames and the caller's
// calls alike, as the bridge needs.
#pragma once

#include "PlayWindow.h"
#include "PluginEntries.h"

#include <memory>
#include <optional>
#include <mutex>

namespace qdsdk {

struct DisplayCallbacks {
    QdDrawCallback draw;
    QdPlayerPositionCallback position;
    QdPlayerMessageCallback message;
    void* user;
};

class StreamDisplay {
public:
    StreamDisplay(const DisplayEntries* entries, DisplayCallbacks callbacks);
    ~StreamDisplay();
    StreamDisplay(const StreamDisplay&) = delete;
    StreamDisplay& operator=(const StreamDisplay&) = delete;

    void setWindow(std::shared_ptr<PlayWindow> window);
    void setDisplayMode(int mode);
    // Passed in the codec context after the stream header (seconds since
    // 1970, u32 at byte 32 of the body), for a player that reports it.
    void setPlaybackStart(uint32_t start);

    // One record of the stream; the first one opens the display. The
    // bridge's result, or -1 once feeding has stopped.
    int feed(__tagQdDataParam* data);
    // Returns once no feed runs; none succeeds afterwards.
    void stopFeeding();
    // Stops the picture and closes the codec object; frees the contexts.
    void close();

    bool opened();
    int startRecord(const __tagQdExportRecordParam& record);
    int stopRecord();
    int snapshot(const char* path);
    int openSound();
    int closeSound();
    int refresh();
    // Drops the pictures queued and held back for the position left, so
    // that the next key frame shows at once; -1 when the bridge cannot.
    int seek(__tagQdPlayBackCtrl* control);
    // Pause, resume, speed and single steps for the player, so that what it
    // holds queued obeys them too, not only what the source sends next. A
    // pause or speed given before the picture opened holds from its start.
    int control(__tagQdPlayBackCtrl* control);
    int videoSize(int* width, int* height);
    int showRect(__tagQdRect* rect);
    int setFishEyeMode(int window, int mode);
    int setFisheyeLookAt(int subView, __tagQdFisheyeLookAtParam* lookAt);
    int paintShape(__tagQdPaintParam* shapes, int count);
    int paintClean();

private:
    bool openLocked(const __tagQdDataParam& first);
    __tagQdWindowContext* windowLocked();
    // With the lock held, once the player exists.
    void applyHeldControls();
    template <typename Fn>
    int withCodec(Fn fn);

    const DisplayEntries* m_entries;
    DisplayCallbacks m_callbacks;
    std::mutex m_mutex;
    bool m_feeding = true;
    bool m_failed = false;
    __tagQdCodecContext* m_codec = nullptr;
    std::shared_ptr<PlayWindow> m_window;
    __tagQdWindowContext* m_playingWindow = nullptr;
    __tagQdWindowContext* m_noWindow = nullptr;
    int m_displayMode = -1;
    uint32_t m_playbackStart = 0;
    std::optional<__tagQdPlayBackCtrl> m_pause;
    std::optional<__tagQdPlayBackCtrl> m_speed;
    bool m_recordPending = false;
    bool m_recording = false;
    __tagQdExportRecordParam m_record{};
};

} // namespace qdsdk
