#include "CReplyBody.h"

namespace netaccess_zul {

bool CReplyBody::Holds(const char* function, int need) const
{
    if (m_data != nullptr && m_length >= need)
        return true;
    Jw_Write_Log(600, function, "reply of %d bytes is shorter than the %d read from it\n", m_length, need);
    return false;
}

int CReplyBody::ElementsHeld() const
{
    if (m_count <= 0)
        return 0;
    // Elements of no bytes: the count as given (no record can be read from them).
    if (m_elementSize <= 0)
        return m_count;
    if (m_data == nullptr)
        return 0;
    return std::min(m_count, m_length / m_elementSize);
}

}  // namespace netaccess_zul
