// The client program: one instance per user, the log beside the program,
// the configuration database, the login, the event loop and the restart
// that a log-out asks for.
#include "DatabaseIni.h"
#include "PelApplication.h"
#include "StartBeside.h"

#include <Logsmith/Logsmith.h>
#include <MainWindow.h>
#include <RestartCode.h>
#include <StreamCloser.h>
#include <YqLogic.h>
#include <sharedata/CSystemInfo.h>

#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QStringList>

#include <malloc.h>

#include <cstdlib>
#include <memory>

namespace {

const char* const kServerName = "Wardex_Client";
const char* const kCrashRestart = "crash_restart";
const char* const kUserRestart = "user_restart";
const int kLogFileSize = 10485760;
const int kLogFileCount = 20;
const int kLogLevel = 600;
// Every tile runs several threads (network, decoding, drawing) that each
// take an allocator arena of their own, up to eight per core; frame buffers
// freed into one arena are not reused by the others, so each switch of
// pages left the freed heap behind and the process grew by hundreds of
// megabytes. A few arenas shared by all threads reuse what was freed.
const int kArenaCount = 4;

void startLog()
{
    QByteArray path = QFile::encodeName(QCoreApplication::applicationDirPath() + "/Wardex.log");
    Jw_Set_Log_File(path.constData(), kLogFileSize, kLogFileCount, "");
    Jw_Set_Log_Level(kLogLevel);
    Jw_Write_Log(kLogLevel, "main", "Start Wardex IP: %s Port: %d", "", 0);
}

const char* problemText(DatabaseIni::Result result)
{
    switch (result) {
    case DatabaseIni::Result::Unreadable:
        return "cannot be read";
    case DatabaseIni::Result::NoPassword:
        return "has no password";
    case DatabaseIni::Result::BadPort:
        return "has a port that is not a number from 1 to 65535";
    case DatabaseIni::Result::Ok:
        break;
    }
    return "";
}

// Only host, port, user and database name are written: the password stays
// out of the log.
void logDatabaseFailure(const DatabaseIni& ini, const QString& reason)
{
    Jw_Write_Log(700, "main", "Connect to database failed. Host: %s Port: %d User: %s Database: %s%s",
                 ini.host().toUtf8().constData(), ini.port(), ini.user().toUtf8().constData(),
                 ini.name().toUtf8().constData(), reason.toUtf8().constData());
}

bool openDatabase()
{
    DatabaseIni ini;
    QString path = DatabaseIni::pathFor(QCoreApplication::applicationDirPath());
    DatabaseIni::Result result = ini.read(path);
    if (result != DatabaseIni::Result::Ok) {
        logDatabaseFailure(ini, QString(" (%1 %2)").arg(path, QString::fromLatin1(problemText(result))));
        return false;
    }
    CSystemInfo* systemInfo = CSystemInfo::CreateInstence();
    systemInfo->ConnectDatabase(ini.host().toUtf8().constData(), ini.port(), ini.user().toUtf8().constData(),
                                ini.password().toUtf8().constData(), ini.name().toUtf8().constData());
    if (systemInfo->LoadSystemInfo() >= 0)
        return true;
    logDatabaseFailure(ini, QString());
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any thread starts; the allocator's own variable still wins.
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr)
        mallopt(M_ARENA_MAX, kArenaCount);
    // A tile's native play surface would otherwise make every cell of its
    // grid native too; it must be set before the application object.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    // No window of the client draws with OpenGL (the tiles' players draw
    // into their native windows themselves), yet every top-level window
    // would pick an OpenGL-capable visual, and the first one loads and
    // starts the GL driver: about half the time to the login dialog.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    PelApplication application(argc, argv, 0);
    QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argument != kCrashRestart && application.isExistProcess(kServerName))
        return -1;

    startLog();
    QCoreApplication::setOrganizationName("Quendra");
    QCoreApplication::setOrganizationDomain("quendra.example");
    QCoreApplication::setApplicationName("WardexLite");

    // Destroyed after the main window: its plug-ins stay registered while
    // the window lives.
    StartBeside beside(&openDatabase);
    // Destroyed after the main window and before the client SDK ends: what
    // its tiles handed to the closer is closed by then.
    struct CloserDrain {
        ~CloserDrain() { StreamCloser::instance().drain(); }
    } closerDrain;
    if (!YqLogic::instance()->init(&application))
        return 0;
    QApplication::setWindowIcon(QIcon(QCoreApplication::applicationDirPath() + "/Resources/Client/title-logo.png"));

    // Built hidden while the plug-ins and the database get ready; without
    // the database it goes unseen.
    std::unique_ptr<MainWindow> mainWindow = std::make_unique<MainWindow>(nullptr);
    mainWindow->hide();
    if (!beside.databaseOpen())
        return 0;
    if (mainWindow->login(argument) != 1)
        return 0;
    mainWindow->show();
    int code = application.exec();
    if (code != kRestartExitCode)
        return code;

    application.exitProcess();
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QStringList{kUserRestart});
    return 0;
}
