/*
 * Turns the status codes of two services into actions: a failed check is told in a message box, a
 * missing service is registered by running a configured program, and a stopped one is started.
 * ServiceStatus handles the server service and asks before it starts it. MysqlStatus handles the
 * database service without asking and is also the slot of the poll timer. It stops that timer
 * after an error, a missing registration program or a failed start, so these messages do not come
 * back at the next tick.
 */
#include "CMonitoringService.h"

#include "ConnectionServer.h"
#include "ServerService.h"
#include "ServiceControl.h"
#include "StorageBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTimer>

namespace {

constexpr const char* kServerName = "Orvane_Server";
constexpr const char* kDatabaseName = "RUZIVIV";

} // namespace

CMonitoringService::CMonitoringService(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &CMonitoringService::MysqlStatus);
}

QString CMonitoringService::registration(const char* key)
{
    const QSettings ini(connectionServerFolder() + QStringLiteral("/WardexManagementConfig.ini"), QSettings::IniFormat);
    const QString program = ini.value(QStringLiteral("/MONITOR/") + key).toString();
    // An unset key, a missing file and a file that may not be executed all give the empty string,
    // so callers need one test.
    return !program.isEmpty() && QFileInfo(program).isExecutable() ? program : QString();
}

void CMonitoringService::tell(const QString& text)
{
    StorageBox::ask(nullptr, QMessageBox::Information, text, {tr("OK")});
}

void CMonitoringService::ServiceStatus()
{
    switch (CheckServiceStatus(kServerName)) {
    case ServerService::Error:
        tell(tr("Wardex Service Error"));
        return;
    case ServerService::NotInstalled: {
        const QString program = registration("SERVER_REGISTRATION");
        if (program.isEmpty()) {
            tell(tr("Wardex Service does not exist!"));
            return;
        }
        // Blocks until the program exits. A program that cannot start gives -2 and a crash -1, so
        // the test covers these as well as a failing exit code.
        if (QProcess::execute(program, {QCoreApplication::applicationFilePath()}) != 0)
            tell(tr("Registration Wardex Service Failed"));
        return;
    }
    case ServerService::Stopped:
        if (StorageBox::ask(nullptr, QMessageBox::Question, tr("Wardex Service is stopped,whether to open service?"),
                            {tr("Yes"), tr("No")}) != 0)
            return;
        if (StartSevice(kServerName) == 0)
            tell(tr("Start Wardex Service Failed"));
        return;
    default:
        return;
    }
}

void CMonitoringService::MysqlStatus()
{
    switch (CheckServiceStatus(kDatabaseName)) {
    case ServerService::Error:
        tell(tr("Mysql service Error"));
        m_timer->stop();
        return;
    case ServerService::NotInstalled: {
        const QString program = registration("DATABASE_REGISTRATION");
        if (program.isEmpty()) {
            tell(tr("Mysql service does not exist!"));
            m_timer->stop();
            return;
        }
        if (QProcess::execute(program, {"-install", kDatabaseName}) != 0) {
            tell(tr("Registration Mysql Service Failed"));
            return;
        }
        // A service just registered still has to be started, so it goes on to the same start as a
        // stopped one.
        break;
    }
    case ServerService::Stopped:
        break;
    default:
        return;
    }
    if (StartSevice(kDatabaseName) == 0) {
        tell(tr("Mysql service is stopped,Start Service Failed"));
        m_timer->stop();
    }
}
