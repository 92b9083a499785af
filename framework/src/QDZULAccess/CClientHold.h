// Holds the session of a handle for the length of one exported call, and
// the one pattern every export that takes a handle follows:
// 1. a handle of -1 gives -1;
// 2. the session is looked up and held: a login handle names it directly,
//    a stream handle by its upper 16 bits (its low 16 bits, read as a
//    signed number, are the stream index); no session gives -1;
// 3. the session's operation runs and its result is returned;
// 4. the hold is let go (the session may go with it).
#pragma once

#include "CClient.h"

namespace netaccess_zul {

class CClientHold {
public:
    explicit CClientHold(int loginHandle)
        : m_handle(loginHandle), m_session(CClient::GetClientObject(loginHandle))
    {
    }
    ~CClientHold()
    {
        if (m_session != nullptr)
            CClient::ReleaseClientObject(m_handle);
    }
    CClientHold(const CClientHold&) = delete;
    CClientHold& operator=(const CClientHold&) = delete;

    CClient* Get() const { return m_session; }
    CClient* operator->() const { return m_session; }
    explicit operator bool() const { return m_session != nullptr; }

    static int LoginOf(int streamHandle) { return streamHandle >> 16; }
    static short IndexOf(int streamHandle) { return static_cast<short>(streamHandle & 0xFFFF); }

    // call(CClient&) with the session of a login handle.
    template <typename Call>
    static int OnLogin(int loginHandle, Call call)
    {
        if (loginHandle == -1)
            return -1;
        CClientHold hold(loginHandle);
        if (!hold)
            return -1;
        return call(*hold.Get());
    }

    // call(CClient&, short index) with the session and stream index of a
    // stream handle.
    template <typename Call>
    static int OnStream(int streamHandle, Call call)
    {
        if (streamHandle == -1)
            return -1;
        CClientHold hold(LoginOf(streamHandle));
        if (!hold)
            return -1;
        return call(*hold.Get(), IndexOf(streamHandle));
    }

private:
    int m_handle;
    CClient* m_session;
};

}  // namespace netaccess_zul
