// Event sink of the channel tests: keeps every event and frame and lets a
// test wait for them.
#pragma once

#include <IAccessEvent.h>

#include <Logsmith/Logsmith.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace qdzul_test {

// Events and frames are kept in separate lists. framesBefore ties them together, so a test can
// tell how much data came before an event.
struct SeenEvent {
    int type;
    short index;
    std::vector<char> data;  // first 8 bytes of the data, when there is data
    size_t framesBefore = 0; // frames already delivered when the event came
};

// Holds copies, so a test can look at a frame after the callback that delivered it has returned.
struct SeenFrame {
    short index;
    _QD_STREAM_INFO info;
    std::vector<char> bytes;
};

// Callbacks may come from a channel's thread while the test waits on its own. One mutex guards
// both lists, and each callback wakes the waiters.
class RecordingSink : public netaccess_zul::IAccessEvent {
public:
    // info must not be null. A length of 0 is kept as a frame without bytes.
    int ProcessData(short index, char* data, int length, _QD_STREAM_INFO* info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SeenFrame frame{index, *info, std::vector<char>(data, data + length)};
        m_frames.push_back(std::move(frame));
        m_changed.notify_all();
        return 0;
    }

    int MessageNotify(int type, short index, void* data) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SeenEvent event{type, index, {}, m_frames.size()};
        // Copies 8 bytes whatever the type, so data that is not null must point to at least that
        // many.
        if (data != nullptr)
            event.data.assign(static_cast<char*>(data), static_cast<char*>(data) + 8);
        m_events.push_back(event);
        m_changed.notify_all();
        return 0;
    }

    // Searches the whole history, so an event that came before the call counts. A second wait for
    // the same type therefore returns the same first event at once. On a timeout out is left
    // alone.
    bool WaitEvent(int type, int timeoutMs, SeenEvent* out = nullptr)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            for (const SeenEvent& event : m_events) {
                if (event.type == type) {
                    if (out != nullptr)
                        *out = event;
                    return true;
                }
            }
            return false;
        });
    }

    // count is the total since the sink was made, not the number of new frames.
    bool WaitFrames(size_t count, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_frames.size() >= count; });
    }

    int CountEvents(int type)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const SeenEvent& event : m_events)
            n += event.type == type ? 1 : 0;
        return n;
    }

    std::vector<SeenEvent> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    // Returns a copy, so the caller can walk it while more frames arrive.
    std::vector<SeenFrame> Frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<SeenEvent> m_events;
    std::vector<SeenFrame> m_frames;
};

// Collects the log lines written while it lives.
class LogCapture {
public:
    // The hook holds this, so it must be gone before the object is.
    LogCapture()
    {
        Logsmith::SetCaptureHook([this](int level, const std::string& function, const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(Line{level, function, text});
        });
    }
    // Sets an empty hook and not an earlier one, so captures should not overlap.
    ~LogCapture() { Logsmith::SetCaptureHook({}); }

    struct Line {
        int level;
        std::string function;
        std::string text;
    };

    // Matches the whole text, including a trailing newline, and does not wait for a line still to
    // come.
    bool Has(const std::string& function, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Line& line : m_lines) {
            if (line.function == function && line.text == text)
                return true;
        }
        return false;
    }

    std::vector<Line> Lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<Line> m_lines;
};

}  // namespace qdzul_test
