// Delivery task of one stream: the receive loop queues frames, this task
// hands them to the data callback on its own thread, in arrival order.
#pragma once

#include <qd/QdAccessPlugin.h>

#include <ThreadLib/TaskObject.h>
#include <ThreadLib/ThreadMutex.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace netaccess_tarvel {

class Datastatus;

struct __tagRealData {
    char* data;
    int length;
    __tagQdStreamHeader header;
};

class Datapusher : public ThreadLib::TaskObject {
public:
    Datapusher(__enumQdVenderType vendor, __tagQdChannelContext* channel, QdDataCallback callback, void* user,
               Datastatus* status, int streamId);
    ~Datapusher() override;

    // Queues a copy of the frame; nothing after SetFinish.
    int DataPush(const char* frame, int length, const __tagQdStreamHeader& header);
    // Ends delivery: a call in progress completes, none follows.
    void SetFinish();
    void ClearData();
    void OnTaskRuning() override;

    size_t Queued();

private:
    bool TakeQueued(std::deque<__tagRealData>* frames);
    bool Finished();
    void Deliver(const __tagRealData& frame);

    __enumQdVenderType m_vendor;
    __tagQdChannelContext* m_channel;
    QdDataCallback m_callback;
    void* m_user;
    Datastatus* m_status;
    int m_streamId;
    ThreadLib::ThreadMutex m_cbmutex;
    bool m_finished = false;
    std::mutex m_queuemutex;
    std::condition_variable m_queuewake;
    std::deque<__tagRealData> m_queue;
};

} // namespace netaccess_tarvel
