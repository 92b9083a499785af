#include "Datapusher.h"

#include "Datastatus.h"

#include <chrono>
#include <cstring>
#include <utility>

namespace netaccess_tarvel {

namespace {
// The longest the loop sleeps on an empty queue; a queued frame wakes it.
constexpr int kIdleMs = 30;
// Buffers kept for reuse; what comes back beyond them is freed.
constexpr size_t kSpareBuffers = 32;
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

std::vector<char> Datapusher::TakeBuffer()
{
    if (m_spare.empty()) {
        std::lock_guard<std::mutex> lock(m_queuemutex);
        m_spare.swap(m_returned);
    }
    if (m_spare.size() > kSpareBuffers)
        m_spare.resize(kSpareBuffers);
    if (m_spare.empty())
        return {};
    std::vector<char> buffer = std::move(m_spare.back());
    m_spare.pop_back();
    return buffer;
}

int Datapusher::DataPush(const char* frame, int length, const __tagQdStreamHeader& header)
{
    if (length < 0 || m_finished)
        return 0;
    __tagRealData element;
    element.bytes = TakeBuffer();
    // One byte more: an empty frame still has a data pointer.
    element.bytes.reserve(static_cast<size_t>(length) + 1);
    element.bytes.assign(frame, frame + length);
    element.header = header;
    m_batch.push_back(std::move(element));
    return 0;
}

void Datapusher::Flush()
{
    if (m_batch.empty())
        return;
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_queuemutex);
        if (m_finished) {
            m_batch.clear();
            return;
        }
        wasEmpty = m_queue.empty();
        for (__tagRealData& element : m_batch)
            m_queue.push_back(std::move(element));
    }
    m_batch.clear();
    // The task waits only on an empty queue, and takes all of it per wake-up.
    if (wasEmpty)
        m_queuewake.notify_one();
    if (m_status != nullptr)
        m_status->CommitStatus(m_streamId);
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
    m_queue.clear();
    m_returned.clear();
}

size_t Datapusher::Queued()
{
    std::lock_guard<std::mutex> lock(m_queuemutex);
    return m_queue.size();
}

bool Datapusher::TakeQueued(std::deque<__tagRealData>* frames)
{
    std::unique_lock<std::mutex> lock(m_queuemutex);
    // The buffers of the last batch go back with the same lock.
    for (__tagRealData& frame : *frames)
        m_returned.push_back(std::move(frame.bytes));
    frames->clear();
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
    record.data = reinterpret_cast<uint8_t*>(const_cast<char*>(frame.bytes.data()));
    record.length = static_cast<int>(frame.bytes.size());
    ThreadLib::MutexGuard guard(m_cbmutex);
    if (m_callback != nullptr)
        m_callback(m_channel, &record, m_user);
}

void Datapusher::OnTaskRuning()
{
    std::deque<__tagRealData> frames;
    while (!m_finished) {
        // Everything queued is taken at once and delivered in order; a
        // finish request drops what is left of it.
        if (!TakeQueued(&frames))
            continue;
        for (const __tagRealData& frame : frames) {
            if (m_finished)
                break;
            Deliver(frame);
        }
    }
}

} // namespace netaccess_tarvel
