// Issues small unsigned ids, one process-wide generator per context kind.
// Ids start at 0 and rise one by one; the most recently released id is the
// next one issued, so an id freed and asked for again comes straight back.
#pragma once

#include <ThreadLib/ThreadMutex.h>

#include <cstdint>
#include <set>

class CIDGen {
public:
    CIDGen() = default;
    CIDGen(const CIDGen&) = delete;
    CIDGen& operator=(const CIDGen&) = delete;

    unsigned int GenID();
    void ReleaseID(unsigned int id);

private:
    std::set<uint32_t> m_inUse;
    uint32_t m_next = 0;
    ThreadLib::ThreadMutex m_lock;
};
