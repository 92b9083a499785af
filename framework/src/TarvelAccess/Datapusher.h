// Delivery of one stream: the receive loop hands each frame to the data
// callback on its own thread, in arrival order, straight from its receive
// cache, so that no frame is copied or queued on its way.
#pragma once

#include <qd/QdAccessPlugin.h>

#include <atomic>

namespace netaccess_tarvel {

class Datastatus;

class Datapusher {
public:
    Datapusher(__enumQdVenderType vendor, __tagQdChannelContext* channel, QdDataCallback callback, void* user,
               Datastatus* status, int streamId);

    // Receive loop only, under its owner's lock: the data callback gets the
    // frame at once; its bytes are valid during the call only. Nothing after
    // SetFinish.
    int DataPush(const char* frame, int length, const __tagQdStreamHeader& header);
    // Receive loop only: tells the watchdog about the frames of this read.
    void Flush();
    // Ends delivery: frames pushed from now on are dropped. The owner then
    // takes its lock, which waits for a call in progress.
    void SetFinish();

private:
    __enumQdVenderType m_vendor;
    __tagQdChannelContext* m_channel;
    QdDataCallback m_callback;
    void* m_user;
    Datastatus* m_status;
    int m_streamId;
    std::atomic<bool> m_finished{false};
    // Receive loop only: frames since the last Flush.
    bool m_pushed = false;
};

} // namespace netaccess_tarvel
