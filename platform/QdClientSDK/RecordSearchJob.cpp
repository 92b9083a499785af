/*
 * Runs one record search on its own thread and reports to the caller's callback once. run sends
 * the request through ask and sleeps; the plug-in's answer comes in through relayRecordResult,
 * which finds the job by handle and wakes it with onResult. A timeout, a failed request or finish
 * ends the wait without an answer, and the callback then gets a null record. m_mutex guards the
 * result, the flags and the thread object.
 */
#include "RecordSearchJob.h"

#include "RelayUser.h"
#include "SdkCore.h"

#include <chrono>

namespace qdsdk {

RecordSearchJob::RecordSearchJob(std::shared_ptr<Connection> connection, const __tagQdChannelParam& channel,
                                 const __tagQdSearchRecordParam& search, QdSdkRecordCallback callback, void* user)
    : m_connection(std::move(connection)), m_channel(channel), m_search(search)
{
    m_callback.set(callback, user);
}

// The thread holds a reference to the job, so the last one may be released on that very thread. It
// cannot join itself, and destroying a joinable thread would end the program.
RecordSearchJob::~RecordSearchJob()
{
    if (m_thread.joinable())
        m_thread.detach();
}

void RecordSearchJob::start(int handle)
{
    // Set before the thread starts, as ask puts the handle into the user value. The job must
    // already be owned by a shared_ptr.
    m_handle = handle;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_thread = std::thread([self = shared_from_this()] { self->run(); });
}

void RecordSearchJob::run()
{
    // Called without m_mutex, because an answer that comes inside the request takes it in
    // onResult.
    int result = m_connection->withMain(true, [&](DeviceContext& main) { return ask(main); });
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (result >= 0) {
            auto timeout = std::chrono::milliseconds(SdkCore::instance().settings().requestTimeoutMs());
            m_changed.wait_for(lock, timeout, [&] { return m_answered || m_finishing; });
        }
        // Closes the job to late answers, so m_result no longer changes while the callback reads
        // it without the lock.
        m_answered = true;
    }
    int ignored = 0;
    m_callback.call(ignored, m_result.record());
    m_callback.clear();
    SdkCore::instance().recordSearches().take(m_handle);
    m_connection->forget(RelayKind::RecordSearch, m_handle);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finishing = true;
    m_changed.notify_all();
}

int RecordSearchJob::ask(DeviceContext& context)
{
    const AccessEntries* entries = context.entries();
    if (entries->QdSearchRecord == nullptr)
        return -1;
    __tagQdChannelContext* channel = Alloc_CHANNEL_CONTEXT(static_cast<int>(context.raw()->header.id), &m_channel, 1);
    if (channel == nullptr)
        return -1;
    // The kind travels with the handle, so relayRecordResult knows whether it may free the list.
    void* user = relayUser(context.route() == Route::P2P ? RelayKind::CloudRecordSearch : RelayKind::RecordSearch,
                           m_handle);
    int result;
    if (context.route() == Route::Device) {
        // The device plug-in's search replaces its process-wide record list.
        std::lock_guard<std::mutex> list(SdkCore::instance().recordListMutex());
        result = entries->QdSearchRecord(context.raw(), channel, &m_search, &relayRecordResult, user);
    } else {
        result = entries->QdSearchRecord(context.raw(), channel, &m_search, &relayRecordResult, user);
    }
    Free_CHANNEL_CONTEXT(channel);
    return result;
}

void RecordSearchJob::onResult(RecordList list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first answer wins; one that comes later or after the timeout is dropped.
    if (m_answered)
        return;
    m_result = std::move(list);
    m_answered = true;
    m_changed.notify_all();
}

void RecordSearchJob::finish()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finishing = true;
        m_changed.notify_all();
        // Moved out so that a second finish finds nothing to join, and joined without the lock
        // because run needs it to end.
        thread = std::move(m_thread);
    }
    if (!thread.joinable())
        return;
    // True when finish is called from the callback, where a join would wait for itself.
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

int relayRecordResult(__tagQdRecordParam* records, void* user)
{
    RelayTarget target = relayTarget(user);
    // The cloud plug-in keeps its result; every other one hands it over.
    RecordList list =
        target.kind == RelayKind::CloudRecordSearch ? RecordList::copyOf(records) : RecordList::takeOver(records);
    std::shared_ptr<RecordSearchJob> job;
    if (target.kind == RelayKind::RecordSearch || target.kind == RelayKind::CloudRecordSearch)
        job = SdkCore::instance().recordSearches().find(target.handle);
    if (job)
        job->onResult(std::move(list));
    return 0;
}

} // namespace qdsdk
