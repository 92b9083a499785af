// A host data callback that keeps every record it is handed (the frame
// bytes only as far as a test looks at them) and when it came.
#pragma once

#include <qd/QdContext.h>
#include <qd/QdRecords.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

namespace zul_host {

// Callback appends under m_mutex and wakes the waiters. The readers take the same mutex and hand
// out copies or counts, so a test can look at the records while another thread is still adding to
// them.
class DataLog {
public:
    static constexpr size_t kKeptBytes = 64;

    struct Entry {
        __tagQdDataParam record{};
        bool dataNull = true;
        std::vector<uint8_t> bytes;  // the first kKeptBytes
        __tagQdChannelContext* channel = nullptr;
        std::chrono::steady_clock::time_point arrival;
    };

    // The user pointer must be the DataLog itself. The entry is filled before the mutex is taken,
    // so copying the bytes holds up no reader.
    static int Callback(__tagQdChannelContext* channel, __tagQdDataParam* data, void* user)
    {
        auto* self = static_cast<DataLog*>(user);
        Entry entry;
        entry.record = *data;
        // Kept apart because the pointer in the copied record is cleared below.
        entry.dataNull = data->data == nullptr;
        if (data->data != nullptr && data->length > 0) {
            // A record of 1500 bytes keeps 64, one of 20 keeps all 20; record.length still tells
            // the full length. The check for a positive length comes first, since a negative one
            // would turn huge in the cast.
            size_t kept = static_cast<size_t>(data->length) < kKeptBytes ? static_cast<size_t>(data->length) : kKeptBytes;
            entry.bytes.assign(data->data, data->data + kept);
        }
        // The entry has its own bytes, so the caller's pointer is not held beyond this call.
        entry.record.data = nullptr;
        entry.channel = channel;
        entry.arrival = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_entries.push_back(std::move(entry));
        self->m_changed.notify_all();
        return 0;
    }

    std::vector<Entry> Entries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    size_t Size()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }
    // Records of one media kind (0 video, 1 audio, 2 stream header).
    size_t CountKind(int kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const Entry& entry : m_entries)
            n += qd::mediaKindOf(entry.record.header) == kind && !entry.dataNull ? 1 : 0;
        return n;
    }
    // Returns at once if the condition already holds, and false if it still fails at the timeout.
    // The condition runs with m_mutex held, so it must look only at the vector it is given:
    // calling Entries() or Size() from it would lock the same mutex twice.
    bool WaitUntil(const std::function<bool(const std::vector<Entry>&)>& done, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(m_entries); });
    }
    // Counts records without data too, which CountKind leaves out.
    bool WaitForSize(size_t size, int timeoutMs)
    {
        return WaitUntil([&](const std::vector<Entry>& entries) { return entries.size() >= size; }, timeoutMs);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

}  // namespace zul_host
