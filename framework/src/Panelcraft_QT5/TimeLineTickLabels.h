// The labels of one tick pass over a time line's scale: a label that would
// touch one drawn before it in the pass, or the middle labels' text, is left
// out (its tick stays). Outside a pass, as when a tick is drawn on its own,
// every label is drawn. Owned by its time line; GUI thread only.
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QVector>

class TimeLineTickLabels
{
public:
    // blocked: the middle labels' text (invalid when they are hidden);
    // metrics: the pass's font, measured once, alive until end().
    void begin(const QRect& blocked, const QFontMetrics* metrics);
    void end();

    // The pass's font, or null outside a pass.
    const QFontMetrics* metrics() const { return _metrics; }
    // Whether a label in box may be drawn; one that may is kept for the
    // labels after it.
    bool admit(const QRect& box);

private:
    bool _inPass = false;
    QVector<QRect> _drawn;
    QRect _blocked;
    const QFontMetrics* _metrics = nullptr;
};
