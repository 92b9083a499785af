// How late a 10 ms timer on the GUI thread fires while something runs: the
// lateness of each tick past its interval, its highest and its 99th
// percentile.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <vector>

class GuiLatency {
public:
    GuiLatency();
    void start();
    void stop();
    double maxMs() const;
    double p99Ms() const;
    size_t ticks() const { return m_late.size(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_late;
};
