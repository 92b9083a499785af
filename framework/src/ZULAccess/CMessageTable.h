// The process-wide table from login handle to the per-device object that
// holds it, read by the one message handler of the protocol client on its
// threads. It covers every handle the protocol client hands out, and a
// message is handled under a hold on its entry: leaving the table waits
// until no message of that object is being handled, so logout and
// disconnect never race the handler.
#pragma once

#include <condition_variable>
#include <mutex>

namespace netaccess_zul {

class ZULImplement;

class CMessageTable {
public:
    // The protocol client's login handles are 0..511.
    static constexpr int kSize = 512;

    static CMessageTable& Instance();

    // False for a handle outside the table.
    bool Enter(int handle, ZULImplement* object);
    // Empties the entry when it still names object, then waits for the
    // handling of its messages to end (not when called from inside one).
    void Leave(int handle, ZULImplement* object);

    // Runs handler(object) with a hold on the entry; false when the handle
    // names no object.
    template <typename Handler>
    bool Dispatch(int handle, Handler handler);

private:
    struct Entry {
        ZULImplement* object = nullptr;
        int holds = 0;
    };

    ZULImplement* Hold(int handle);
    void Release(int handle);

    std::mutex m_mutex;
    std::condition_variable m_released;
    Entry m_entries[kSize];
};

template <typename Handler>
bool CMessageTable::Dispatch(int handle, Handler handler)
{
    ZULImplement* object = Hold(handle);
    if (object == nullptr)
        return false;
    handler(*object);
    Release(handle);
    return true;
}

}  // namespace netaccess_zul
