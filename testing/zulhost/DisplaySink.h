// A host data callback that shows a live stream as the client SDK does: the
// first record (the stream header) opens a display stream object with a
// codec context of kind 2 holding that record's header and a window context
// with native window 0 (decode only); the video frames that follow are fed
// to it. Decoded frames are counted by the position callback.
#pragma once

#include "DataLog.h"

#include <qd/QdContext.h>
#include <qd/QdRecords.h>

#include <atomic>
#include <mutex>

namespace zul_host {

class DisplaySink {
public:
    DisplaySink();
    ~DisplaySink();
    DisplaySink(const DisplaySink&) = delete;
    DisplaySink& operator=(const DisplaySink&) = delete;

    static int Callback(__tagQdChannelContext* channel, __tagQdDataParam* data, void* user);

    // Every record as it came (the frame bytes cut).
    DataLog& Records() { return m_records; }
    bool Opened() const { return m_opened.load(); }
    int Decoded() const { return m_decoded.load(); }
    // QdGetVideoSize of the display stream object; false before it opened.
    bool VideoSize(int& width, int& height);
    // Closes the display stream object (no frame is fed after this).
    void Close();

private:
    static int Position(__tagQdPositionParam* position, void* user);
    void Feed(__tagQdDataParam* data);

    DataLog m_records;
    std::mutex m_mutex;
    __tagQdCodecContext* m_codec = nullptr;
    __tagQdWindowContext* m_window = nullptr;
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_closed{false};
    std::atomic<int> m_decoded{0};
};

}  // namespace zul_host
