#include <ThreadLib/PassEnd.h>

namespace ThreadLib {

namespace {

thread_local PassEnd* t_pass = nullptr;

}  // namespace

PassEnd::PassEnd() : m_outer(t_pass)
{
    t_pass = this;
}

PassEnd::~PassEnd()
{
    // By index, and each piece moved out before it runs: a piece may hold
    // more work, which grows the list.
    for (size_t i = 0; i < m_held.size(); ++i) {
        std::function<void()> work = std::move(m_held[i]);
        work();
    }
    t_pass = m_outer;
}

bool PassEnd::InPass()
{
    return t_pass != nullptr;
}

bool PassEnd::Defer(std::function<void()> work)
{
    if (t_pass == nullptr)
        return false;
    t_pass->m_held.push_back(std::move(work));
    return true;
}

}  // namespace ThreadLib
