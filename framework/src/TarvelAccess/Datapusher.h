// Delivery task of one stream: the receive loop queues frames, this task
// hands them to the data callback on its own thread, in arrival order.
#pragma once

#include <qd/QdAccessPlugin.h>

#include <ThreadLib/TaskObject.h>
#include <ThreadLib/ThreadMutex.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace netaccess_tarvel {

class Datastatus;

struct __tagRealData {
    std::vector<char> bytes;
    __tagQdStreamHeader header;
};

class Datapusher : public ThreadLib::TaskObject {
public:
    Datapusher(__enumQdVenderType vendor, __tagQdChannelContext* channel, QdDataCallback callback, void* user,
               Datastatus* status, int streamId);
    ~Datapusher() override;

    // Receive loop only: copies the frame into the batch of this read;
    // nothing after SetFinish.
    int DataPush(const char* frame, int length, const __tagQdStreamHeader& header);
    // Receive loop only: hands the batch to the task with one wake-up.
    void Flush();
    // Ends delivery: a call in progress completes, none follows.
    void SetFinish();
    void ClearData();
    void OnTaskRuning() override;

    // Frames handed over and not yet delivered.
    size_t Queued();
    bool Finished() const { return m_finished.load(); }

private:
    bool TakeQueued(std::deque<__tagRealData>* frames);
    void Deliver(const __tagRealData& frame);
    // Receive loop: a buffer from those the task gave back, else a new one.
    std::vector<char> TakeBuffer();

    __enumQdVenderType m_vendor;
    __tagQdChannelContext* m_channel;
    QdDataCallback m_callback;
    void* m_user;
    Datastatus* m_status;
    int m_streamId;
    ThreadLib::ThreadMutex m_cbmutex;
    std::atomic<bool> m_finished{false};
    std::mutex m_queuemutex;
    std::condition_variable m_queuewake;
    std::deque<__tagRealData> m_queue;
    // Delivered frames' buffers, given back under m_queuemutex. Buffers are
    // allocated and freed on the receive loop only: a free on the task's
    // thread would contend with the loop's allocations.
    std::vector<std::vector<char>> m_returned;
    // Receive loop only.
    std::deque<__tagRealData> m_batch;
    std::vector<std::vector<char>> m_spare;
};

} // namespace netaccess_tarvel
