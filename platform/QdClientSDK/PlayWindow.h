// A window of the caller (its native window id) as a window context of the
// display bridge. Streams that draw into it share it; the context is freed
// when the last of them and the caller have let it go.
#pragma once

#include <qd/QdContext.h>

namespace qdsdk {

class PlayWindow {
public:
    explicit PlayWindow(const __tagQdWindowDesc& description) : m_context(Alloc_WINDOW_CONTEXT(&description)) {}
    ~PlayWindow()
    {
        if (m_context != nullptr)
            Free_WINDOW_CONTEXT(m_context);
    }
    PlayWindow(const PlayWindow&) = delete;
    PlayWindow& operator=(const PlayWindow&) = delete;

    bool valid() const { return m_context != nullptr; }
    __tagQdWindowContext* context() { return m_context; }

private:
    __tagQdWindowContext* m_context;
};

} // namespace qdsdk
