/*
 * Remembers the boxes admitted since begin() and turns down one that comes too close to any of
 * them or to the blocked area.
 */
#include "TimeLineTickLabels.h"

namespace {
// Least space between two tick labels.
const int kTickLabelGap = 4;
}  // namespace

void TimeLineTickLabels::begin(const QRect& blocked, const QFontMetrics* metrics)
{
    _drawn.clear();
    _blocked = blocked;
    _metrics = metrics;
    _inPass = true;
}

void TimeLineTickLabels::end()
{
    _inPass = false;
    _metrics = nullptr;
}

bool TimeLineTickLabels::admit(const QRect& box)
{
    if (!_inPass)
        return true;
    // Only the new box is widened, so the gap counts once: 4 free columns pass, 3 do not.
    const QRect spaced = box.adjusted(-kTickLabelGap, 0, kTickLabelGap, 0);
    if (_blocked.isValid() && spaced.intersects(_blocked))
        return false;
    for (const QRect& drawn : _drawn) {
        if (spaced.intersects(drawn))
            return false;
    }
    _drawn.append(box);
    return true;
}
