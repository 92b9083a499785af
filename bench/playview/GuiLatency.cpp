/*
 * Records how many milliseconds past its interval each tick of a repeating timer comes, so a
 * thread held up by other work shows as a late tick. The thread's event loop must run between
 * start and stop; the figures stay readable until the next start.
 */
#include "GuiLatency.h"

#include <algorithm>
#include <cstdio>

namespace {

const int kIntervalMs = 10;

} // namespace

GuiLatency::GuiLatency()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const qint64 now = m_clock.nsecsElapsed();
        // A tick 35 ms after the previous one is 25 late; an early one counts as 0.
        m_late.push_back(std::max(0.0, static_cast<double>(now - m_last) / 1e6 - kIntervalMs));
        m_last = now;
    });
}

void GuiLatency::start()
{
    m_late.clear();
    m_clock.start();
    m_last = 0;
    m_timer.start();
}

void GuiLatency::stop()
{
    m_timer.stop();
}

std::string GuiLatency::lateTicks() const
{
    std::string text;
    double at = 0;
    for (double late : m_late) {
        at += (kIntervalMs + late) / 1000;
        if (late <= 20)
            continue;
        char line[64];
        std::snprintf(line, sizeof(line), "%sat %.2f s: %.1f ms", text.empty() ? "" : ", ", at, late);
        text += line;
    }
    return text;
}

double GuiLatency::maxMs() const
{
    return m_late.empty() ? 0 : *std::max_element(m_late.begin(), m_late.end());
}

double GuiLatency::p99Ms() const
{
    if (m_late.empty())
        return 0;
    std::vector<double> sorted = m_late;
    std::sort(sorted.begin(), sorted.end());
    // 200 ticks give index 198, the second highest.
    return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
}
