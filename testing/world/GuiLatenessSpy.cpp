// Preloaded into the client program by end-to-end tests: a timer of the GUI
// thread ticks every 20 ms and appends to the file that
// WARDEX_GUI_LATENESS_LOG names, about four times a second, one line
//   <CLOCK_MONOTONIC milliseconds> <largest lateness of a tick since the
//   line before, in milliseconds>
// so that a test can tell how long the GUI thread stood still while it did
// something (the test's steady clock is the same monotonic clock).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

constexpr int kTickMs = 20;
constexpr int kLineMs = 250;

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class GuiLatenessSpy : public QObject {
public:
    GuiLatenessSpy(const QString& path, QObject* parent) : QObject(parent), m_file(path)
    {
        m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        m_last = monotonicMs();
        m_lineAt = m_last;
        auto* timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, &GuiLatenessSpy::tick);
        timer->start(kTickMs);
    }

private:
    void tick()
    {
        const qint64 now = monotonicMs();
        m_worst = std::max(m_worst, now - m_last - kTickMs);
        m_last = now;
        if (now - m_lineAt < kLineMs)
            return;
        m_file.write(QByteArray::number(now) + ' ' + QByteArray::number(std::max<qint64>(0, m_worst)) + '\n');
        m_lineAt = now;
        m_worst = 0;
    }

    QFile m_file;
    qint64 m_last = 0;
    qint64 m_lineAt = 0;
    qint64 m_worst = 0;
};

void installSpy()
{
    const char* path = std::getenv("WARDEX_GUI_LATENESS_LOG");
    if (path == nullptr || path[0] == '\0' || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    new GuiLatenessSpy(QString::fromLocal8Bit(path), QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installSpy)
