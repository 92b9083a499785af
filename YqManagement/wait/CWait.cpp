/*
 * Leads the user through a configuration export or import, from the permission check to the final
 * report. toBegin() asks its questions on the calling thread and, when they are answered, starts a
 * CSQLOperating worker and returns at once. The worker's finished signal brings control back to
 * threadFinished(), which reports by the stored mode and closes the dialog. A committed import
 * also restarts the server service before that.
 */
#include "CWait.h"

#include "CSQLOperating.h"
#include "ServiceControl.h"
#include "StorageBox.h"
#include "UserDirectory.h"

#include <DialogService.h>
#include <qd/QdEnums.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr const char* kServiceName = "Orvane_Server";

// The file both choosers propose, so that an import starts where an export was offered its place.
QString startFile()
{
    return QDir::homePath() + "/BackupData.sql";
}

} // namespace

CWait::CWait(QWidget* parent) : QDialog(parent)
{
    // No frame and a translucent background leave just the label's rounded, half-transparent box
    // to be seen.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(0, 0, 0, 0);
    setFixedSize(200, 50);
    _label = new QLabel(this);
    _label->setStyleSheet("QLabel{background-color:rgb(153,197,251,150);border:2;border-radius:5;}");
    _label->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_label);
}

void CWait::setShowText(QString text)
{
    _label->setText(text);
}

// The questions and file choosers before the wait shows itself centre on
// the page's window: the wait has no place on the screen yet.
QWidget* CWait::anchor()
{
    return isVisible() || parentWidget() == nullptr ? this : parentWidget();
}

bool CWait::toBegin(int mode)
{
    // Kept for threadFinished(), which runs long after this call has returned and picks its report
    // by it.
    _mode = mode;
    // Cleared before the first question, so that a cancelled or failed attempt does not show the
    // success of an earlier import.
    _importCommitted = false;
    if (!mayTransfer())
        return false;
    // Any mode other than Export starts an import.
    return mode == Export ? beginExport() : beginImport();
}

bool CWait::mayTransfer()
{
    const __tagQdUserInfo me = UserDirectory::currentUser();
    // The file holds every user's password hash, and an import replaces the
    // users: the database lets only a Super User's account do either.
    if (me.guid[0] != '\0' && me.userType == QD_USER_SUPER)
        return true;
    StorageBox::ask(anchor(), QMessageBox::Warning, tr("Only a Super User may export or import the configuration."),
                    {tr("OK")});
    return false;
}

bool CWait::beginExport()
{
    const QString file = DialogService::current().chooseSaveFile(anchor(), tr("Export Configuration"), startFile(),
                                                                 QStringLiteral("SQL(*.sql)"));
    if (file.isEmpty())
        return false;
    if (!canExportToThisPath(file)) {
        StorageBox::ask(anchor(), QMessageBox::Warning, tr("No write permission to this path!"), {tr("OK")});
        return false;
    }
    // The worker gets no parent; start() arranges its deletion.
    start(new CSQLOperating(CSQLOperating::kDumpTool, file));
    return true;
}

bool CWait::beginImport()
{
    const int answer = StorageBox::ask(
        anchor(), QMessageBox::Warning,
        tr("This action will overwrite the current data and restart program,are you sure?"), {tr("Yes"), tr("No")}, 1);
    // Yes stands at place 0 of the answers, and any other result ends the import before a file is
    // chosen.
    if (answer != 0)
        return false;
    const QString file = DialogService::current().chooseOpenFile(anchor(), tr("Import Configuration"), startFile(),
                                                                 QStringLiteral("SQL(*.sql)"));
    if (file.isEmpty())
        return false;
    start(new CSQLOperating(CSQLOperating::kReplayProgram, file));
    return true;
}

void CWait::start(CSQLOperating* worker)
{
    // A QPointer, so it turns null by itself when the worker is deleted.
    _worker = worker;
    // Connected before start(), so that even a worker that ends at once is heard. This connection
    // also comes before the one to deleteLater(), so threadFinished() is called while the worker
    // still exists.
    connect(worker, &QThread::finished, this, &CWait::threadFinished);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void CWait::threadFinished()
{
    // Read before any box: the worker goes with the event loop.
    const bool succeeded = _worker != nullptr && _worker->succeeded();
    // Without a worker the outcome counts as a failure with no reason given.
    const QString failure = _worker != nullptr ? _worker->failure() : QString();
    if (_mode == Export) {
        if (succeeded)
            StorageBox::ask(anchor(), QMessageBox::Information, tr("Export Configuration Success!"), {tr("OK")});
        else
            StorageBox::ask(anchor(), QMessageBox::Warning, tr("Export Configuration Failed!") + "\n" + failure,
                            {tr("OK")});
        close();
        return;
    }
    if (!succeeded) {
        StorageBox::ask(anchor(), QMessageBox::Warning, tr("Import Configuration Failed!") + "\n" + failure,
                        {tr("OK")});
        close();
        return;
    }
    // Set before the service is restarted: the data has been replaced even if the restart fails,
    // and the caller has to learn of it.
    _importCommitted = true;
    StorageBox::ask(anchor(), QMessageBox::Information, tr("Import Configuration Success!"), {tr("OK")});
    restartService();
    close();
}

void CWait::restartService()
{
    setShowText(tr("Restart service..."));
    // Once the overlay is visible, anchor() returns it, so a failure box centres on the overlay
    // and no longer on the parent.
    show();
    // Both calls count as failed when they return 0. If stopping fails, the start is not tried.
    if (StopSevice(kServiceName) != 0 && StartSevice(kServiceName) != 0) {
        setShowText(tr("Restart Service successfully!"));
        return;
    }
    StorageBox::ask(anchor(), QMessageBox::Warning, tr("Restart Service Failed!"), {tr("OK")});
}

// Judges by the folder's name alone: /a.sql lies in "/" and is refused, /home/a.sql is accepted.
// Whether the folder can be written to shows later, when ConfigDump creates its temporary file
// there.
bool canExportToThisPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    qDebug() << "configuration export into" << folder;
    return folder != QLatin1String("/");
}
