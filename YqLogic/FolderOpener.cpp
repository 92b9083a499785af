/*
 * Checks that a folder exists, runs xdg-open on it through a replaceable runner and turns the exit
 * status into true or false. The runner is one static that opening and replacing share.
 */
#include "FolderOpener.h"

#include <QFileInfo>
#include <QProcess>

namespace {

int runAndWait(const QString& program, const QStringList& arguments)
{
    return QProcess::execute(program, arguments);
}

FolderOpener::Runner& currentRunner()
{
    // Built on first use, so a runner can be set before any folder is opened.
    static FolderOpener::Runner runner = runAndWait;
    return runner;
}

} // namespace

bool FolderOpener::open(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    const int status = currentRunner()(QStringLiteral("xdg-open"), QStringList{info.absoluteFilePath()});
    // A failed start (-2) and a crash (-1) end up here too.
    if (status != 0) {
        qWarning("FolderOpener: xdg-open gave %d for %s", status, qUtf8Printable(info.absoluteFilePath()));
        return false;
    }
    return true;
}

void FolderOpener::setRunner(Runner runner)
{
    currentRunner() = runner ? std::move(runner) : Runner(runAndWait);
}
