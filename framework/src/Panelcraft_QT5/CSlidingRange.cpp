/*
 * Keeps a window of m_nItemsPerPage consecutive positions, both ends inclusive, inside the limits
 * m_nMinPos to m_nMaxPos. InitParam() sets limits and window together, and the moving methods
 * shift both ends by the same amount, so the window keeps its length.
 */
#include "CSlidingRange.h"

#include <QtGlobal>

CSlidingRange::CSlidingRange(int nTotalItemNum, int nMinItemPos, int nBeginIndexInCurRange, int nItemsPerPage)
{
    InitParam(nTotalItemNum, nMinItemPos, nBeginIndexInCurRange, nItemsPerPage);
}

CSlidingRange::~CSlidingRange() = default;

void CSlidingRange::InitParam(int nTotalItemNum, int nMinItemPos, int nBeginIndexInCurRange, int nItemsPerPage)
{
    // These conditions are the caller's duty: Q_ASSERT_X checks nothing when Qt's debug checks are
    // compiled out.
    Q_ASSERT_X(nTotalItemNum >= nItemsPerPage, "CSlidingRange", "nTotalItemNum >= nItemsPerPage");
    Q_ASSERT_X(nBeginIndexInCurRange >= nMinItemPos, "CSlidingRange", "nBeginIndexInCurRange >= nMinItemPos");
    m_nMinPos = nMinItemPos;
    // 60 items from 1989 end at 2048. The next assertion needs this value.
    m_nMaxPos = nMinItemPos + nTotalItemNum - 1;
    Q_ASSERT_X(nBeginIndexInCurRange <= (m_nMaxPos - nItemsPerPage + 1), "CSlidingRange",
               "nBeginIndexInCurRange <= (m_nMaxPos - nItemsPerPage+1)");
    m_nItemsPerPage = nItemsPerPage;
    m_curRange = {nBeginIndexInCurRange, nBeginIndexInCurRange + nItemsPerPage - 1};
}

bool CSlidingRange::ModifyParam(int nTotalItemNum, int nMinItemPos, int nBeginIndexInCurRange, int nItemsPerPage)
{
    InitParam(nTotalItemNum, nMinItemPos, nBeginIndexInCurRange, nItemsPerPage);
    return true;
}

std::pair<int, int> CSlidingRange::GetCurrentRange() const
{
    return m_curRange;
}

bool CSlidingRange::IsItemIndexInRange(int pos) const
{
    return m_curRange.first <= pos && pos <= m_curRange.second;
}

bool CSlidingRange::AdjustCurRange(int pos)
{
    // False means that the window did not move, either because pos is outside the limits or
    // because it is already in view.
    if (pos < m_nMinPos || pos > m_nMaxPos || IsItemIndexInRange(pos))
        return false;
    int begin = pos;
    // The window starts at pos unless it would overrun the end. With 12 items and a maximum of
    // 2048, pos 2045 gives 2037 to 2048.
    if (pos + m_nItemsPerPage - 1 > m_nMaxPos)
        begin = m_nMaxPos - m_nItemsPerPage + 1;
    m_curRange = {begin, begin + m_nItemsPerPage - 1};
    return true;
}

void CSlidingRange::Forward(int n)
{
    // A step that does not fit is dropped whole, not shortened.
    if (m_curRange.second + n > m_nMaxPos)
        return;
    m_curRange.first += n;
    m_curRange.second += n;
}

void CSlidingRange::Back(int n)
{
    if (m_curRange.first - n < m_nMinPos)
        return;
    m_curRange.first -= n;
    m_curRange.second -= n;
}

void CSlidingRange::PageUp(bool adjust)
{
    if (m_curRange.first - m_nItemsPerPage >= m_nMinPos) {
        m_curRange.first -= m_nItemsPerPage;
        m_curRange.second -= m_nItemsPerPage;
        return;
    }
    // With less than a full page left, adjust moves the window to the very start; without it the
    // window stays put.
    if (adjust)
        AdjustCurRange(m_nMinPos);
}

void CSlidingRange::PageDown(bool adjust)
{
    if (m_curRange.second + m_nItemsPerPage <= m_nMaxPos) {
        m_curRange.first += m_nItemsPerPage;
        m_curRange.second += m_nItemsPerPage;
        return;
    }
    // From 2030 to 2041 with a maximum of 2048, a full page does not fit, and adjust gives 2037 to
    // 2048.
    if (adjust)
        AdjustCurRange(m_nMaxPos);
}
