// How late a 10 ms timer on the GUI thread fires while something runs: the
// lateness of each tick past its interval, its highest and its 99th
// percentile.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <string>
#include <vector>

class GuiLatency {
public:
    GuiLatency();
    void start();
    void stop();
    double maxMs() const;
    double p99Ms() const;
    size_t ticks() const { return m_late.size(); }
    // "at 12.3 s: 75.6 ms" for every tick later than 20 ms, to find what
    // held the thread.
    std::string lateTicks() const;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_late;
};
