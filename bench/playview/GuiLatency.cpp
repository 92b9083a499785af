#include "GuiLatency.h"

#include <algorithm>

namespace {

const int kIntervalMs = 10;

} // namespace

GuiLatency::GuiLatency()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const qint64 now = m_clock.nsecsElapsed();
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
    return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
}
