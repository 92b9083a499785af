// Bounded frame queue between a stream and its delivery stage. A live
// stream drops whole groups of frames when its consumer falls behind;
// playback and download streams (throw-packet off) make their producer wait.
#pragma once

#include <qdnet/QdNetTypes.h>

#include <ThreadLib/ThreadMutex.h>

#include <atomic>
#include <deque>
#include <memory>

namespace netaccess_zul {

// One queued frame: its description and bytes, owned by the queue while
// queued and by the taker afterwards.
struct __tagDataParam {
    std::unique_ptr<_QD_STREAM_INFO> info;
    std::unique_ptr<char[]> data;
    int length = 0;
};

class CDataQueue {
public:
    explicit CDataQueue(int capacity);
    ~CDataQueue();
    CDataQueue(const CDataQueue&) = delete;
    CDataQueue& operator=(const CDataQueue&) = delete;

    // A copy of one frame as an item.
    static std::unique_ptr<__tagDataParam> MakeItem(const char* data, int length, const _QD_STREAM_INFO& info);

    int ClearQueue();
    void SetThrowPacket(bool on) { m_throwPacket.store(on); }
    // Queues or drops the item; the number of items queued afterwards.
    int InputDataToQueue(std::unique_ptr<__tagDataParam> item);
    // The first item, or null when the queue is empty.
    std::unique_ptr<__tagDataParam> OutputDataFromQueue();
    void SetRestoreFrame(unsigned value) { m_restoreFrame.store(value); }
    unsigned RestoreFrame() const { return m_restoreFrame.load(); }
    int QueueSize();
    // Ends every wait for room and drops what comes later: the queue is
    // about to go, and a producer waiting on a consumer that has stopped
    // would never return.
    void Release();

private:
    ThreadLib::ThreadMutex m_mutex;
    std::deque<std::unique_ptr<__tagDataParam>> m_items;
    const int m_capacity;
    std::atomic<unsigned> m_restoreFrame{0};
    std::atomic<bool> m_throwPacket{true};
    bool m_dropping = false;
    std::atomic<bool> m_released{false};
};

}  // namespace netaccess_zul
