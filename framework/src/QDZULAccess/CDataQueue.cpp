/*
 * Passes frames from a producer thread to a consumer thread in first-in, first-out order, under
 * one mutex. When the queue is full, the throw-packet flag decides whether the producer loses
 * frames or sleeps until there is room. Release ends such waits and makes later input a no-op;
 * nothing here takes it back.
 */
#include "CDataQueue.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace netaccess_zul {

namespace {

constexpr int kWaitStepMs = 10;

}  // namespace

CDataQueue::CDataQueue(int capacity) : m_capacity(capacity) {}

CDataQueue::~CDataQueue()
{
    ClearQueue();
}

std::unique_ptr<__tagDataParam> CDataQueue::MakeItem(const char* data, int length, const _QD_STREAM_INFO& info)
{
    auto item = std::make_unique<__tagDataParam>();
    item->info = std::make_unique<_QD_STREAM_INFO>(info);
    int size = length > 0 ? length : 0;
    // At least one byte is allocated, so an empty frame still has a valid data pointer and null
    // means only that memory ran out.
    item->data.reset(new (std::nothrow) char[size > 0 ? size : 1]);
    if (!item->data)
        return nullptr;
    if (size > 0 && data != nullptr)
        std::memcpy(item->data.get(), data, static_cast<size_t>(size));
    item->length = size;
    return item;
}

int CDataQueue::ClearQueue()
{
    ThreadLib::MutexGuard guard(m_mutex);
    m_items.clear();
    return 1;
}

int CDataQueue::InputDataToQueue(std::unique_ptr<__tagDataParam> item)
{
    if (!item)
        return QueueSize();
    m_mutex.Lock();
    int n = static_cast<int>(m_items.size());
    if (m_released.load()) {
        m_mutex.Unlock();
        return n;
    }
    if (n < m_capacity) {
        // With capacity 3, a frame arriving at size 3 is lost and starts dropping. Even after the
        // consumer makes room, later frames are lost until one of raw type 0 arrives, which is
        // queued and ends it.
        if (m_throwPacket.load() && m_dropping) {
            // Dropping lasts up to the next frame of raw type 0.
            if (item->info && item->info->rawFrameType == 0) {
                m_items.push_back(std::move(item));
                m_dropping = false;
            }
        } else {
            m_items.push_back(std::move(item));
        }
    } else if (m_throwPacket.load()) {
        m_dropping = true;
    } else {
        // The lock must be let go while waiting, or the consumer could never take an item and make
        // room.
        m_mutex.Unlock();
        while (!m_released.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
            if (QueueSize() < m_capacity)
                break;
        }
        m_mutex.Lock();
        // Release may have ended the wait, in which case the item is freed with this call instead
        // of queued.
        if (!m_released.load())
            m_items.push_back(std::move(item));
    }
    n = static_cast<int>(m_items.size());
    m_mutex.Unlock();
    return n;
}

std::unique_ptr<__tagDataParam> CDataQueue::OutputDataFromQueue()
{
    // Emptiness is tested under the lock: the producer changes the sequence.
    ThreadLib::MutexGuard guard(m_mutex);
    if (m_items.empty())
        return nullptr;
    std::unique_ptr<__tagDataParam> item = std::move(m_items.front());
    m_items.pop_front();
    return item;
}

int CDataQueue::QueueSize()
{
    ThreadLib::MutexGuard guard(m_mutex);
    return static_cast<int>(m_items.size());
}

void CDataQueue::Release()
{
    m_released.store(true);
}

}  // namespace netaccess_zul
