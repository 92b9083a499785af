// A window of a fixed number of consecutive item positions that moves over a
// larger range of positions (the calendar pages its years with it).
#pragma once

#include "PanelcraftGlobal.h"

#include <utility>

class PANELCRAFT_EXPORT CSlidingRange
{
public:
    CSlidingRange(int nTotalItemNum, int nMinItemPos, int nBeginIndexInCurRange, int nItemsPerPage);
    virtual ~CSlidingRange();

    void InitParam(int nTotalItemNum, int nMinItemPos, int nBeginIndexInCurRange, int nItemsPerPage);
    bool ModifyParam(int nTotalItemNum, int nMinItemPos, int nBeginIndexInCurRange, int nItemsPerPage);

    virtual std::pair<int, int> GetCurrentRange() const;
    int GetItemsPerPage() const { return m_nItemsPerPage; }
    int GetMinPos() const { return m_nMinPos; }
    int GetMaxPos() const { return m_nMaxPos; }

    bool IsItemIndexInRange(int pos) const;
    bool AdjustCurRange(int pos);

    virtual void Forward(int n);
    virtual void Back(int n);
    virtual void PageUp(bool adjust);
    virtual void PageDown(bool adjust);

private:
    int m_nMinPos = 0;
    int m_nMaxPos = 0;
    int m_nItemsPerPage = 0;
    std::pair<int, int> m_curRange{0, 0};
};
