#include "PictureOrder.h"

#include <algorithm>

namespace avplayer {

int64_t PictureOrder::add(int orderCount, bool newSequence, int64_t decodeTime)
{
    if (newSequence)
        placeAll();
    int64_t index = m_base + static_cast<int64_t>(m_decodeTimes.size());
    m_decodeTimes.push_back(decodeTime);
    m_presentation.push_back(-1);
    m_waiting.push_back(Waiting{orderCount, index});
    while (m_waiting.size() > kWindow)
        placeLowest();
    return index;
}

void PictureOrder::finish()
{
    placeAll();
}

void PictureOrder::placeLowest()
{
    auto lowest = std::min_element(m_waiting.begin(), m_waiting.end(), [](const Waiting& a, const Waiting& b) {
        return a.orderCount < b.orderCount || (a.orderCount == b.orderCount && a.index < b.index);
    });
    // Places are taken in decode order, so the decode time of place
    // m_nextPlace is known: at least that many pictures have been added.
    m_presentation[static_cast<size_t>(lowest->index - m_base)] =
        m_decodeTimes[static_cast<size_t>(m_nextPlace - m_base)];
    ++m_nextPlace;
    m_waiting.erase(lowest);
}

void PictureOrder::placeAll()
{
    while (!m_waiting.empty())
        placeLowest();
}

int64_t PictureOrder::presentationBase(int64_t index) const
{
    if (index < m_base || index >= m_base + static_cast<int64_t>(m_presentation.size()))
        return -1;
    return m_presentation[static_cast<size_t>(index - m_base)];
}

void PictureOrder::release(int64_t index)
{
    // Decode times are still needed for the places to come.
    int64_t keep = std::min(index, m_nextPlace);
    while (m_base < keep && !m_decodeTimes.empty()) {
        m_decodeTimes.pop_front();
        m_presentation.pop_front();
        ++m_base;
    }
}

} // namespace avplayer
