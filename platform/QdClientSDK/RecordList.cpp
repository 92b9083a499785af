/*
 * Copies record lists out of plug-in memory and offers a search that waits for its answer.
 * searchRecordList enters a PendingList under a number, passes that number to the plug-in as user
 * pointer and sleeps until keepRecordList has filled the entry. g_pendingMutex guards the map and
 * each entry has its own mutex; the two are not held together.
 */
#include "RecordList.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <cstring>

namespace qdsdk {

RecordList RecordList::copyOf(const __tagQdRecordParam* records)
{
    RecordList list;
    if (records == nullptr)
        return list;
    list.m_present = true;
    list.m_head = *records;
    if (records->elements != nullptr && records->count > 0)
        list.m_elements.assign(records->elements, records->elements + records->count);
    // Set from what was copied, so a negative count or missing elements give 0.
    list.m_head.count = static_cast<int32_t>(list.m_elements.size());
    return list;
}

// Both blocks must come from malloc and must not be touched by the plug-in afterwards. Null is
// accepted and leaves the list not present.
RecordList RecordList::takeOver(__tagQdRecordParam* records)
{
    RecordList list = copyOf(records);
    if (records == nullptr)
        return list;
    std::free(records->elements);
    std::free(records);
    return list;
}

__tagQdRecordParam* RecordList::record()
{
    if (!m_present)
        return nullptr;
    // Set at each call, because after copyOf the head still holds the plug-in's own pointer, which
    // takeOver has freed.
    m_head.elements = m_elements.empty() ? nullptr : m_elements.data();
    return &m_head;
}

namespace {

// Searches waiting for their list, by number: an answer that comes after
// its search gave up finds nothing and is only freed.
struct PendingList {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    std::vector<__tagQdRecordElementParam> elements;
};

std::mutex g_pendingMutex;
std::map<uintptr_t, std::shared_ptr<PendingList>> g_pending;
uintptr_t g_nextPending = 0;

constexpr auto kLateAnswerWait = std::chrono::seconds(2);

// The low bit of a search's number says that the plug-in keeps its result.
constexpr uintptr_t kPluginKeeps = 1;

int keepRecordList(__tagQdRecordParam* records, void* user)
{
    const uintptr_t id = reinterpret_cast<uintptr_t>(user);
    // Done before the lookup, so a list handed over is freed even when its search is gone.
    RecordList list = (id & kPluginKeeps) != 0 ? RecordList::copyOf(records) : RecordList::takeOver(records);
    std::shared_ptr<PendingList> pending;
    {
        std::lock_guard<std::mutex> lock(g_pendingMutex);
        auto it = g_pending.find(id);
        if (it == g_pending.end())
            return -1;
        // The shared pointer keeps the entry alive if the search gives up and erases it meanwhile.
        pending = it->second;
    }
    std::lock_guard<std::mutex> lock(pending->mutex);
    pending->elements = list.elements();
    pending->done = true;
    pending->answered.notify_all();
    return list.present() ? 0 : -1;
}

} // namespace

std::vector<__tagQdRecordElementParam> searchRecordList(DeviceContext& context, __tagQdChannelContext* channel,
                                                        uint32_t start, uint32_t stop)
{
    std::vector<__tagQdRecordElementParam> found;
    const AccessEntries* entries = context.entries();
    if (entries == nullptr || entries->QdSearchRecord == nullptr)
        return found;
    __tagQdSearchRecordParam search;
    qd::zeroFill(search);
    search.startTime = start;
    search.stopTime = stop;
    search.recordMode = QD_RECORD_MODE_ALL;
    auto pending = std::make_shared<PendingList>();
    uintptr_t id;
    {
        std::lock_guard<std::mutex> lock(g_pendingMutex);
        // The counter is shifted to leave the low bit free: the first search gets 2, or 3 on the
        // P2P route, the second 4 or 5.
        id = (++g_nextPending << 1) | (context.route() == Route::P2P ? kPluginKeeps : 0);
        g_pending[id] = pending;
    }
    // The device plug-in answers inside the call; others may answer soon
    // after it.
    int result = entries->QdSearchRecord(context.raw(), channel, &search, &keepRecordList, reinterpret_cast<void*>(id));
    {
        std::unique_lock<std::mutex> lock(pending->mutex);
        // No entry lock was held during the call, since an answer inside it takes that lock. Such
        // an answer has set done already, so there is no wait; a refused search does not wait
        // either.
        if (result >= 0)
            pending->answered.wait_for(lock, kLateAnswerWait, [&] { return pending->done; });
        found = pending->elements;
    }
    std::lock_guard<std::mutex> lock(g_pendingMutex);
    g_pending.erase(id);
    return found;
}

} // namespace qdsdk
