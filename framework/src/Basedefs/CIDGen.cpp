/*
 * Issues the first free id at or above m_next, which a release resets to the freed id.
 */
#include "CIDGen.h"

unsigned int CIDGen::GenID()
{
    ThreadLib::MutexGuard guard(m_lock);
    while (m_inUse.count(m_next) != 0)
        ++m_next;
    m_inUse.insert(m_next);
    return m_next;
}

void CIDGen::ReleaseID(unsigned int id)
{
    ThreadLib::MutexGuard guard(m_lock);
    if (m_inUse.erase(id) == 0)
        return;
    m_next = id;
}
