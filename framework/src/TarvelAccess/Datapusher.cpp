#include "Datapusher.h"

#include "Datastatus.h"

#include <chrono>
#include <cstring>

namespace netaccess_tarvel {

namespace {
// The longest the loop sleeps on an empty queue; a queued frame wakes it.
constexpr int kIdleMs = 30;
}

Datapusher::Datapusher(__enumQdVenderType vendor, __tagQdChannelContext* channel, QdDataCallback callback,
                       void* user, Datastatus* status, int streamId)
    : m_vendor(vendor), m_channel(channel), m_callback(callback), m_user(user), m_status(status),
      m_streamId(streamId)
{
}

Datapusher::~Datapusher()
{
    ClearData();
}

int Datapusher::DataPush(const char* frame, int length, const __tagQdStreamHeader& header)
{
    if (length < 0)
        return 0;
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_queuemutex);
        if (m_finished)
            return 0;
        wasEmpty = m_queue.empty();
        __tagRealData element;
        element.data = new char[static_cast<size_t>(length) + 1];
        if (length > 0)
            std::memcpy(element.data, frame, static_cast<size_t>(length));
        element.length = length;
        element.header = header;
        m_queue.push_back(element);
    }
    // The loop waits only on an empty queue.
    if (wasEmpty)
        m_queuewake.notify_one();
    if (m_status != nullptr)
        m_status->CommitStatus(m_streamId);
    return 0;
}

void Datapusher::SetFinish()
{
    {
        std::lock_guard<std::mutex> lock(m_queuemutex);
        m_finished = true;
    }
    m_queuewake.notify_all();
    {
        ThreadLib::MutexGuard guard(m_cbmutex);
        m_callback = nullptr;
    }
    ClearData();
}

void Datapusher::ClearData()
{
    std::lock_guard<std::mutex> lock(m_queuemutex);
    for (__tagRealData& element : m_queue)
        delete[] element.data;
    m_queue.clear();
}

size_t Datapusher::Queued()
{
    std::lock_guard<std::mutex> lock(m_queuemutex);
    return m_queue.size();
}

bool Datapusher::TakeQueued(std::deque<__tagRealData>* frames)
{
    std::unique_lock<std::mutex> lock(m_queuemutex);
    if (m_queue.empty() && !m_finished)
        m_queuewake.wait_for(lock, std::chrono::milliseconds(kIdleMs));
    if (m_finished || m_queue.empty())
        return false;
    frames->swap(m_queue);
    return true;
}

void Datapusher::Deliver(const __tagRealData& frame)
{
    __tagQdDataParam record;
    qd::zeroFill(record);
    record.venderType = m_vendor;
    record.header = frame.header;
    record.data = reinterpret_cast<uint8_t*>(frame.data);
    record.length = frame.length;
    ThreadLib::MutexGuard guard(m_cbmutex);
    if (m_callback != nullptr)
        m_callback(m_channel, &record, m_user);
}

void Datapusher::OnTaskRuning()
{
    std::deque<__tagRealData> frames;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_queuemutex);
            if (m_finished)
                return;
        }
        // Everything queued is taken at once and delivered in order; a
        // finish request drops what is left of it.
        if (!TakeQueued(&frames))
            continue;
        while (!frames.empty()) {
            __tagRealData frame = frames.front();
            frames.pop_front();
            if (!Finished())
                Deliver(frame);
            delete[] frame.data;
        }
    }
}

bool Datapusher::Finished()
{
    std::lock_guard<std::mutex> lock(m_queuemutex);
    return m_finished;
}

} // namespace netaccess_tarvel
