/*
 * Each reported call becomes one text line, and the queries find a page's lines by comparing how
 * they start.
 */
#include "PageCallLog.h"

namespace {

QString prefix(int pageType)
{
    // The space after the number keeps page 1 from matching the lines of page 18.
    return QStringLiteral("page %1 ").arg(pageType);
}

} // namespace

PageCallLog::PageCallLog() : _previous(PageCallObserver::install(this))
{
}

PageCallLog::~PageCallLog()
{
    // Logs must end in the reverse order of their making, or this reinstalls an observer that is
    // already gone.
    PageCallObserver::install(_previous);
}

QString PageCallLog::line(int pageType, const char* what, int type, int value)
{
    return prefix(pageType) + QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(what)).arg(type).arg(value);
}

void PageCallLog::pageCalled(int pageType, const char* what, int type, int value)
{
    _lines << line(pageType, what, type, value);
}

int PageCallLog::count(int pageType, const QString& what) const
{
    const QString start = prefix(pageType) + what;
    int n = 0;
    for (const QString& each : _lines)
        n += each.startsWith(start) ? 1 : 0;
    return n;
}

QString PageCallLog::last(int pageType) const
{
    const QString start = prefix(pageType);
    for (auto it = _lines.crbegin(); it != _lines.crend(); ++it) {
        if (it->startsWith(start))
            return *it;
    }
    return QString();
}
