// Preloaded into the client program by end-to-end tests: each call the
// program's pages receive is written to the file that WARDEX_PAGE_CALL_LOG
// names, one line per call in the form of PageCallLog, as it happens.
#include <PageCallLog.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <memory>

namespace {

class PageCallSpy : public PageCallObserver {
public:
    explicit PageCallSpy(const QString& path) : m_path(path) {}
    ~PageCallSpy() override { PageCallObserver::install(nullptr); }

    void pageCalled(int pageType, const char* what, int type, int value) override
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        file.write((PageCallLog::line(pageType, what, type, value) + '\n').toUtf8());
    }

private:
    QString m_path;
};

void installSpy()
{
    const char* path = std::getenv("WARDEX_PAGE_CALL_LOG");
    if (path == nullptr || path[0] == '\0')
        return;
    // Lives to the end of the program: pages report until they are gone.
    static std::unique_ptr<PageCallSpy> spy;
    spy = std::make_unique<PageCallSpy>(QString::fromLocal8Bit(path));
    PageCallObserver::install(spy.get());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installSpy)
