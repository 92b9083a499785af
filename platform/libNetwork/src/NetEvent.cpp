/*
 * Carries one network event and owns its bytes; without data, or after TakeData, the length is
 * zero.
 */
#include <libNetwork/NetEvent.h>

#include <utility>

namespace libnetwork {

NetEvent::NetEvent(int type, int connectionId, std::unique_ptr<char[]> data, int length)
    : m_type(type), m_connectionId(connectionId), m_data(std::move(data)), m_length(m_data ? length : 0)
{
}

std::unique_ptr<char[]> NetEvent::TakeData()
{
    m_length = 0;
    return std::move(m_data);
}

} // namespace libnetwork
