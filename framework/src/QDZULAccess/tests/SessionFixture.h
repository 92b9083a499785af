// What the tests of the exported functions share: a simulated device with
// made-up frames, the library started, a recorder for the one message
// callback and recorders for stream callbacks.
#pragma once

#include <DeviceSim.h>
#include <QDZULAccess.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <sys/time.h>
#include <thread>
#include <vector>

namespace qdzul_test {

using Clock = std::chrono::steady_clock;

// Wall-clock milliseconds cut to 32 bits, so the value wraps about every 49.7 days: 1,700,000,000
// s gives 3,487,918,080. Compare two values by unsigned subtraction, not by order.
inline uint32_t localClockMs()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    // Widened to 64 bits before the multiplication, so that the only loss is the final cut to the
    // low 32 bits.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_usec) / 1000u);
}

// Uses the steady clock, so a change of the system time does not disturb measured durations.
inline long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Waits until pred() holds, checking every few milliseconds.
inline bool eventually(const std::function<bool()>& pred, int timeoutMs)
{
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The predicate runs on the calling thread and is tested at least once, even with a timeout of
    // 0. It has to do its own locking when it reads shared state.
    while (!pred()) {
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Everything the message callback was given.
class MessageLog {
public:
    struct Entry {
        int login;
        long code;
        // Only whether a data pointer came is recorded; the data itself is not looked at.
        bool withData;
    };

    // One log for the whole process. It outlives each test, which is why SetUp clears it.
    static MessageLog& Instance()
    {
        static MessageLog log;
        return log;
    }
    // Ignores the user pointer, so it can be registered with null and still find the log.
    static void Callback(int login, long code, void* data, void*)
    {
        MessageLog& self = Instance();
        std::lock_guard<std::mutex> lock(self.m_mutex);
        self.m_entries.push_back(Entry{login, code, data != nullptr});
        self.m_changed.notify_all();
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }
    std::vector<long> Codes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<long> codes;
        for (const Entry& entry : m_entries)
            codes.push_back(entry.code);
        return codes;
    }
    int Count(long code)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const Entry& entry : m_entries)
            n += entry.code == code ? 1 : 0;
        return n;
    }
    // Counts from the last Clear, including messages that came before this call. To wait for a
    // second occurrence, pass times = 2 or clear the log first.
    bool WaitFor(long code, int timeoutMs, int times = 1)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            int n = 0;
            for (const Entry& entry : m_entries)
                n += entry.code == code ? 1 : 0;
            return n >= times;
        });
    }
    std::vector<Entry> Entries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

// The calls one stream callback received (its user pointer).
class StreamRecorder {
public:
    struct Call {
        int handle;
        long length;
        _QD_STREAM_INFO info;
        uint32_t localMs;  // the local clock when the call came
        std::thread::id thread;
    };

    // Needs a valid info pointer, which it copies; of the data only the length is kept. The hook
    // is copied under the lock but run after it is released, so a slow consumer does not block
    // WaitCalls, Count or SetDuring.
    static void Callback(int handle, char*, long length, _QD_STREAM_INFO* info, void* user)
    {
        auto* self = static_cast<StreamRecorder*>(user);
        std::function<void()> during;
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            // Recorded before the hook runs, so a waiting test sees the call while the consumer is
            // still busy.
            self->m_calls.push_back(Call{handle, length, *info, localClockMs(), std::this_thread::get_id()});
            self->m_changed.notify_all();
            during = self->m_during;
        }
        if (during)
            during();
    }

    // Runs on the stream's thread inside every call (to play a slow consumer).
    void SetDuring(std::function<void()> during)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Applies to calls that arrive later; one that has already copied the former hook finishes
        // with that. An empty function turns the hook off.
        m_during = std::move(during);
    }
    bool WaitCalls(size_t n, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_calls.size() >= n; });
    }
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls.size();
    }
    // Counts the calls whose info has kind 2.
    size_t Headers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const Call& call : m_calls)
            n += call.info.kind == 2 ? 1 : 0;
        return n;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
    std::function<void()> m_during;
};

// Gives each test a started library, a running simulated device and a filled login record.
// TearDown undoes this in reverse dependency order: sessions first, then the library, then the
// device they talked to.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QD_NET_Startup(), 0);
        // Emptied before the callback is registered, so the log holds only messages of this test.
        MessageLog::Instance().Clear();
        QD_NET_SetMessageCallBack(&MessageLog::Callback, nullptr);
        device.Settings().syntheticFrameSize = 2000;
        device.Settings().width = 640;
        device.Settings().height = 480;
        ASSERT_TRUE(device.Start());
        std::memset(&record, 0, sizeof(record));
        std::strcpy(record.address, "127.0.0.1");
        // Read after Start, when the device has its port.
        record.port = device.Port();
        std::strcpy(record.userName, "admin");
        std::strcpy(record.password, "123456");
    }
    void TearDown() override
    {
        // Sessions are closed while the device still answers and before the library is cleaned up.
        for (int handle : logins)
            QD_NET_Logout(handle);
        // Sets the wait values again whatever the test chose, so shortened waits do not carry
        // over.
        QD_NET_SetWaitTime(3000, -1, 10);
        QD_NET_SetMessageCallBack(nullptr, nullptr);
        QD_NET_Cleanup();
        device.Stop();
    }

    // A login that TearDown gives back.
    int Login()
    {
        int handle = QD_NET_Login(&record);
        // A failed login is negative and must not be handed to QD_NET_Logout later.
        if (handle >= 0)
            logins.push_back(handle);
        return handle;
    }
    // For a test that logs out by itself: without this TearDown would log the same handle out
    // again. An unknown handle changes nothing.
    void Forget(int handle)
    {
        for (auto it = logins.begin(); it != logins.end(); ++it) {
            if (*it == handle) {
                logins.erase(it);
                return;
            }
        }
    }
    _QD_CLIENTINFO StreamRecord(int channel, int streamType = 0) const
    {
        // A copy, so the login record keeps its own channel and stream type.
        _QD_CLIENTINFO stream = record;
        stream.channel = channel;
        stream.streamType = streamType;
        return stream;
    }
    // A made-up recording of 600 seconds, from 1700000000 to 1700000600. Fields not set here stay
    // zero.
    static QD_PLAYBACK_FILE_INFO File(uint32_t number)
    {
        QD_PLAYBACK_FILE_INFO file;
        std::memset(&file, 0, sizeof(file));
        file.channel = 1;
        file.recordType = 1;
        file.fileNumber = number;
        file.startTime = 1700000000;
        file.stopTime = 1700000600;
        return file;
    }

    // A recorder that outlives every stream of the test (the streams end
    // with the logins in TearDown, even when the test stopped early).
    StreamRecorder& NewRecorder()
    {
        // Growing a list does not move its elements, so earlier references and user pointers stay
        // valid. A recorder holds a mutex and could not be moved anyway.
        recorders.emplace_back();
        return recorders.back();
    }

    std::list<StreamRecorder> recorders;
    devicesim::DeviceSim device;
    _QD_CLIENTINFO record;
    std::vector<int> logins;
};

}  // namespace qdzul_test
