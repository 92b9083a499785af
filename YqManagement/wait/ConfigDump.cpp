/*
 * Exports the configuration tables into a file by running the dump tool and checking its result
 * before the target is replaced. run() collects the login, writes it to a temporary option file,
 * asks the server for its packet limit through the client program, and lets the tool write to a
 * second temporary file. ConfigFileReader then reads that file by the same rules an import
 * applies, so a dump that could not be imported is refused at once. A final rename puts it in
 * place. The calls block, which is why CSQLOperating makes them on its own thread.
 */
#include "ConfigDump.h"

#include "CSQLOperating.h"
#include "ConfigFileReader.h"

#include <DatabaseIni.h>
#include <StatementCheck.h>
#include <sharedata/CSystemInfo.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <utility>

namespace {

// Uses the context CWait, like the texts of CSQLOperating, so both are translated in one place.
QString tr(const char* text)
{
    return QCoreApplication::translate("CWait", text);
}

// A value in double quotes, as the tool's option files read it: the outer
// quotes go, a backslash escapes a quote or itself, a "#" inside stays. A
// line end cannot be written, and blanks at the ends are dropped by the
// reader: such a value is refused (empty).
QByteArray quotedValue(const QString& value)
{
    // An empty result means refused. It cannot be confused with an empty value, which comes out as
    // two quotes.
    if (value.contains('\n') || value.contains('\r') || value != value.trimmed())
        return QByteArray();
    QByteArray out = "\"";
    // Works on the UTF-8 bytes: those of a multi-byte character are all 0x80 or above, so none is
    // mistaken for a quote or backslash. For example, a"b\c becomes "a\"b\\c" with its outer
    // quotes.
    for (char c : value.toUtf8()) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The first line the tool wrote to its error output, bounded.
QString firstLine(const QByteArray& text)
{
    // Text without a line end is taken whole. The cut to 200 characters keeps a long error from
    // swelling the message box.
    QString line = QString::fromUtf8(text.left(text.indexOf('\n') < 0 ? text.size() : text.indexOf('\n'))).trimmed();
    return line.left(200);
}

// The account the client's own connection uses now: the logged-in user's,
// whose rights decide what the tool may read.
bool connectionLogin(QString* host, int* port, QString* user, QString* password, QString* database)
{
    CSystemInfo* system = CSystemInfo::GetInstence();
    // Filled in the order host, user, password, database; the port goes straight to the caller.
    std::string values[4];
    if (system == nullptr || !system->GetDatabaseLogin(&values[0], port, &values[1], &values[2], &values[3]))
        return false;
    *host = QString::fromStdString(values[0]);
    *user = QString::fromStdString(values[1]);
    *password = QString::fromStdString(values[2]);
    *database = QString::fromStdString(values[3]);
    // Overwrites this copy of the password once it has been converted; run() does the same with
    // its own after use.
    values[2].assign(values[2].size(), '\0');
    return true;
}

} // namespace

ConfigDump::ConfigDump(QString tool, QString target) : _tool(std::move(tool)), _target(std::move(target)) {}

QByteArray ConfigDump::optionFileText(const QString& host, int port, const QString& user, const QString& password)
{
    // One value that cannot be written makes the whole text empty, so the tool is not started with
    // half a login.
    const QByteArray values[] = {quotedValue(user), quotedValue(password), quotedValue(host)};
    for (const QByteArray& value : values) {
        if (value.isEmpty())
            return QByteArray();
    }
    return "[client]\nuser=" + values[0] + "\npassword=" + values[1] + "\nhost=" + values[2]
           + "\nport=" + QByteArray::number(port) + "\n";
}

bool ConfigDump::run(QString* why) const
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;
    // A database.ini that was set takes precedence; without one the login of the client's open
    // connection is used.
    if (_databaseIni.isEmpty()) {
        if (!connectionLogin(&host, &port, &user, &password, &database)) {
            *why = tr("The database settings cannot be read.");
            return false;
        }
    } else {
        DatabaseIni ini;
        if (ini.read(_databaseIni) != DatabaseIni::Result::Ok) {
            *why = tr("The database settings cannot be read.");
            return false;
        }
        host = ini.host();
        port = ini.port();
        user = ini.user();
        password = ini.password();
        database = ini.name();
    }
    // A tool with a slash is taken as a path and not looked up. If it does not exist, that shows
    // when dump() tries to start it.
    const QString program = _tool.contains('/') ? _tool : QStandardPaths::findExecutable(_tool);
    if (program.isEmpty()) {
        *why = tr("The dump tool %1 was not found.").arg(_tool);
        return false;
    }
    const QByteArray login = optionFileText(host, port, user, password);
    // The option text has been built, so the password is no longer needed here.
    password.fill(QChar('\0'));
    if (login.isEmpty()) {
        *why = tr("The database login cannot be handed to the dump tool: a value begins or ends with a blank or "
                  "holds a line end.");
        return false;
    }
    // Made by QTemporaryFile for its owner only; removed when it goes.
    QTemporaryFile options(QDir::tempPath() + "/wardex-dump-XXXXXX.cnf");
    // The flush matters: other processes open this file by name and must find the text on disk,
    // not in this object's buffer.
    if (!options.open() || options.write(login) < 0 || !options.flush()) {
        *why = tr("The dump tool's settings cannot be written.");
        return false;
    }
    // Closing does not remove the file. It stays until the object goes at the end of run(),
    // because the client and the dump tool both read it.
    options.close();
    const QFileInfo target(_target);
    // Created in the target's own folder because rename() cannot move a file between file systems.
    // For BackupData.sql the name is .BackupData.sql. and six random characters.
    QTemporaryFile output(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
    if (!output.open()) {
        *why = tr("No write permission to this path!");
        return false;
    }
    // Closed because the tool's output is sent to the file by name.
    output.close();
    // Rows as long as the server's largest statement are the server's
    // own: the export takes them.
    const qint64 packetLimit = serverPacketLimit(program, options.fileName());
    if (!dump(program, options.fileName(), database, output.fileName(), packetLimit, why))
        return false;
    std::ifstream written(QFile::encodeName(output.fileName()).toStdString(), std::ios::binary);
    ConfigFileReader reader;
    // A limit of 0 means unknown, and the reader keeps its own. Set before read(), which carries
    // it over when it resets the rest.
    if (packetLimit > 0)
        reader.setMaxLine(static_cast<size_t>(packetLimit));
    if (!written) {
        *why = tr("The dump cannot be read back.");
        return false;
    }
    // An exit code of 0 is not enough: the reader also demands the completion line and knows each
    // line's form.
    if (!reader.read(written)) {
        *why = refusal(reader);
        return false;
    }
    // Replaces an existing target in one step, so no half-written export is seen under its name.
    // If it fails, the old target stays and the temporary file is removed.
    if (::rename(QFile::encodeName(output.fileName()).constData(), QFile::encodeName(_target).constData()) != 0) {
        *why = tr("No write permission to this path!");
        return false;
    }
    // The dump now belongs to the target's name, so the temporary object must not remove anything
    // when it goes.
    output.setAutoRemove(false);
    return true;
}

QString ConfigDump::refusal(const ConfigFileReader& reader)
{
    // The first three problems are ways in which a dump that broke off shows itself, so they share
    // one text. The default passes on the reader's text with its line number.
    switch (reader.problem()) {
    case ConfigFileReader::Problem::Unfinished:
    case ConfigFileReader::Problem::NoCompletionLine:
    case ConfigFileReader::Problem::Empty:
        return tr("The dump is incomplete.");
    case ConfigFileReader::Problem::LineTooLong:
        return tr("Line %1 of the dump is longer than %2 bytes, the longest statement the database server takes.")
            .arg(reader.problemLine())
            .arg(reader.maxLine());
    default:
        return tr("The dump cannot be read back: %1").arg(CSQLOperating::problemText(reader));
    }
}

// Asks the server through the command line client. Each failure gives 0, which does not stop the
// export: it then runs with the limits of the tool and the reader.
qint64 ConfigDump::serverPacketLimit(const QString& dumpProgram, const QString& optionFile) const
{
    // The client program installed with the dump tool.
    QString client = QFileInfo(dumpProgram).absolutePath() + "/" + CSQLOperating::kReplayProgram;
    // The program beside the dump tool is preferred, so /usr/bin/mariadb-dump leads to
    // /usr/bin/mariadb; PATH is searched when that one cannot be run.
    if (!QFileInfo(client).isExecutable())
        client = QStandardPaths::findExecutable(CSQLOperating::kReplayProgram);
    if (client.isEmpty())
        return 0;
    QProcess query;
    // With an empty input the client cannot sit waiting for something to be typed.
    query.setStandardInputFile(QProcess::nullDevice());
    // The option file has to be the first argument. Batch mode without column names leaves the
    // bare number, such as 16777216 and a line end.
    query.start(client, {"--defaults-extra-file=" + optionFile, "--batch", "--skip-column-names", "-e",
                         "SELECT @@global.max_allowed_packet"});
    // Starting and finishing each get the full time limit, so the query can take up to twice that
    // long.
    if (!query.waitForStarted(_timeoutMs) || !query.waitForFinished(_timeoutMs)) {
        query.kill();
        // Waits without limit for the killed process to end, so that it is gone before the
        // QProcess object is.
        query.waitForFinished(-1);
        return 0;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return 0;
    bool ok = false;
    const qint64 limit = QString::fromLatin1(query.readAllStandardOutput()).trimmed().toLongLong(&ok);
    // Output that is no number, or not a positive one, counts as unknown.
    return ok && limit > 0 ? limit : 0;
}

bool ConfigDump::dump(const QString& program, const QString& optionFile, const QString& database,
                      const QString& output, qint64 packetLimit, QString* why) const
{
    QProcess tool;
    tool.setStandardInputFile(QProcess::nullDevice());
    // The tool writes straight into the file, so the size of the dump does not weigh on this
    // program's memory; its error output is still collected for the message.
    tool.setStandardOutputFile(output, QIODevice::Truncate);
    // The option file must come first; the others make the export's form.
    // The configuration's tables only: the database's own objects (views,
    // procedures, triggers) are not the configuration and stay as they are.
    QStringList arguments = {"--defaults-extra-file=" + optionFile, "--single-transaction", "--hex-blob",
                             "--default-character-set=utf8mb4", "--skip-triggers", "--no-tablespaces"};
    // The tool gets the same limit as the reader, so that rows it may write are not refused when
    // read back.
    if (packetLimit > 0)
        arguments << "--max-allowed-packet=" + QString::number(packetLimit);
    // The double dash ends the options: a database name that begins with a dash is still read as a
    // name. The names after the database limit the dump to those tables.
    arguments << "--" << database;
    for (const std::string& table : sharedata::StatementCheck::tables())
        arguments << QString::fromStdString(table);
    tool.start(program, arguments);
    if (!tool.waitForStarted(_timeoutMs)) {
        *why = tr("The dump tool %1 cannot be started.").arg(_tool);
        return false;
    }
    if (!tool.waitForFinished(_timeoutMs)) {
        // The tool must have ended before run() removes the files it is using. The limit counts
        // from here, after the start, and the message shows it in seconds: 1500 ms as 1.5.
        tool.kill();
        tool.waitForFinished(-1);
        *why = tr("The dump tool did not finish within %1 s.").arg(_timeoutMs / 1000.0);
        return false;
    }
    // The exit status is looked at before the code, because the code means nothing when the tool
    // was killed or crashed.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        const QString said = firstLine(tool.readAllStandardError());
        *why = tool.exitStatus() != QProcess::NormalExit ? tr("The dump tool was stopped.")
                                                          : tr("The dump tool ended with code %1.").arg(tool.exitCode());
        if (!said.isEmpty())
            *why += " " + said;
        return false;
    }
    return true;
}
