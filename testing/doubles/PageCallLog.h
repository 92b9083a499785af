// The calls that reach the pages, as the installed page call observer while
// the log lives: one line "page <type> <what> <type> <value>" per call,
// e.g. "page 1 init 1 0". Installed by its constructor, the observer it
// replaced is put back by its destructor. GUI thread only.
#pragma once

#include <PageCallObserver.h>

#include <QString>
#include <QStringList>

class PageCallLog : public PageCallObserver
{
public:
    PageCallLog();
    ~PageCallLog() override;
    PageCallLog(const PageCallLog&) = delete;
    PageCallLog& operator=(const PageCallLog&) = delete;

    // The line of one call, in the form above.
    static QString line(int pageType, const char* what, int type, int value);

    void pageCalled(int pageType, const char* what, int type, int value) override;

    const QStringList& lines() const { return _lines; }
    // Lines of that page that begin with what after the page's number.
    int count(int pageType, const QString& what) const;
    // The last line of that page; empty when none came.
    QString last(int pageType) const;

private:
    PageCallObserver* _previous = nullptr;
    QStringList _lines;
};
