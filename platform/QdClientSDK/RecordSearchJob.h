// One record search (QdSdkSearchRecord): run on a thread of its own, which
// also delivers the one callback, with the SDK's copy of the result or null
// (failure, no answer in time, or the connection closed first).
#pragma once

#include "CallbackSlot.h"
#include "Connection.h"
#include "RecordList.h"

#include <qd/QdClientSDK.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace qdsdk {

class RecordSearchJob : public std::enable_shared_from_this<RecordSearchJob> {
public:
    RecordSearchJob(std::shared_ptr<Connection> connection, const __tagQdChannelParam& channel,
                    const __tagQdSearchRecordParam& search, QdSdkRecordCallback callback, void* user);
    ~RecordSearchJob();
    RecordSearchJob(const RecordSearchJob&) = delete;
    RecordSearchJob& operator=(const RecordSearchJob&) = delete;

    void start(int handle);
    // The plug-in's answer; only the first counts, later ones are freed.
    void onResult(RecordList list);
    // Ends the wait (the result is null then) and returns after the
    // callback has run.
    void finish();

private:
    void run();
    int ask(DeviceContext& context);

    std::shared_ptr<Connection> m_connection;
    __tagQdChannelParam m_channel{};
    __tagQdSearchRecordParam m_search{};
    CallbackSlot<QdSdkRecordCallback> m_callback;
    int m_handle = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_answered = false;
    bool m_finishing = false;
    RecordList m_result;
    std::thread m_thread;
};

int relayRecordResult(__tagQdRecordParam* records, void* user);

} // namespace qdsdk
