/*
 * Runs one configuration export or import on a worker thread and keeps its outcome for the thread
 * that started it. run() hands an export to ConfigDump; for an import it has ConfigFileReader
 * check the whole file and then passes the resulting statements to the database connection as one
 * list. Both ways end in the same success flag and failure text, which are meant to be read after
 * the thread has finished. The texts for a refused file serve ConfigDump too, when it reads its
 * own dump back.
 */
#include "CSQLOperating.h"

#include "ConfigDump.h"
#include "ConfigFileReader.h"

#include <sharedata/CSystemInfo.h>

#include <QCoreApplication>
#include <QFile>

#include <fstream>
#include <string>
#include <utility>

namespace {

// Looks the texts up under the context CWait, so a translation has to stand under that name and
// not under this class.
QString tr(const char* text)
{
    return QCoreApplication::translate("CWait", text);
}

// What is wrong with the file, by the line it is on; never the line's text.
QString problemTextOf(const ConfigFileReader& reader)
{
    const QString line = QString::number(reader.problemLine());
    switch (reader.problem()) {
    case ConfigFileReader::Problem::Empty:
        return tr("The file is empty.");
    case ConfigFileReader::Problem::NotUtf8:
        return tr("Line %1 is not UTF-8 text.").arg(line);
    case ConfigFileReader::Problem::LineTooLong:
        return tr("Line %1 is longer than %2 bytes.").arg(line).arg(reader.maxLine());
    case ConfigFileReader::Problem::StatementTooLong:
        return tr("The rows from line %1 on are longer than %2 bytes.").arg(line).arg(reader.maxStatement());
    case ConfigFileReader::Problem::UnknownTable:
        return tr("Line %1 names the table %2, which is no table of the configuration.")
            .arg(line, QString::fromStdString(reader.problemTable()));
    case ConfigFileReader::Problem::Unfinished:
        return tr("The rows from line %1 on do not end.").arg(line);
    case ConfigFileReader::Problem::TextAfterCompletion:
        return tr("Line %1 follows the end of the export.").arg(line);
    case ConfigFileReader::Problem::NoCompletionLine:
        return tr("The file is not a complete export: its last line \"-- Dump completed\" is missing.");
    default:
        return tr("Line %1 is not a line of a configuration export.").arg(line);
    }
}

} // namespace

QString CSQLOperating::problemText(const ConfigFileReader& reader)
{
    return problemTextOf(reader);
}

// run() searches the program path for this name, so a full path such as /usr/bin/mariadb-dump
// selects the export as well.
const char* const CSQLOperating::kDumpTool = "mariadb-dump";
// Must not contain the dump tool's name, or run() would take an import for an export. An import
// does not start this program; ConfigDump does, to ask the server for its packet limit.
const char* const CSQLOperating::kReplayProgram = "mariadb";

CSQLOperating::CSQLOperating(QString programPath, QString filePath, QObject*)
    : _programPath(std::move(programPath)), _filePath(std::move(filePath)), _dumpTimeoutMs(ConfigDump::kDefaultTimeoutMs)
{
}

void CSQLOperating::run()
{
    _succeeded = false;
    _failure.clear();
    // Any path without the dump tool's name, an empty one included, selects the import.
    if (!_programPath.contains(kDumpTool)) {
        InputCfgFile(_filePath);
        return;
    }
    ConfigDump dump(_programPath, _filePath);
    dump.setTimeout(_dumpTimeoutMs);
    QString why;
    _succeeded = dump.run(&why);
    if (!_succeeded)
        fail(why);
}

int CSQLOperating::InputCfgFile(QString filePath)
{
    _succeeded = false;
    ConfigFileReader reader;
    // Read line by line: only the statements are held, not the file's text.
    std::ifstream in(QFile::encodeName(filePath).toStdString(), std::ios::binary);
    if (!in)
        return fail(tr("The file cannot be opened."));
    // The file is read to its end before the database is touched, so a fault in its last line
    // still leaves the data as it was.
    if (!reader.read(in))
        return fail(problemText(reader));
    CSystemInfo* system = CSystemInfo::GetInstence();
    if (system == nullptr)
        return fail(tr("There is no connection to the database."));
    // Stays -1 when the failure belongs to no single statement; the range check below then leaves
    // the line out of the message.
    int failed = -1;
    std::string reason;
    if (system->CommonCmdList(reader.statements(), &failed, &reason) != 0) {
        const QString why = QString::fromStdString(reason);
        if (failed < 0 || failed >= static_cast<int>(reader.lines().size()))
            return fail(tr("Nothing was imported: %1").arg(why));
        return fail(tr("Nothing was imported: the database refused line %1 (%2).")
                        .arg(reader.lines()[static_cast<size_t>(failed)])
                        .arg(why));
    }
    _succeeded = true;
    return 0;
}

// Returns -1 so that a caller can leave with it in one statement. It does not touch _succeeded,
// which the callers have already set to false.
int CSQLOperating::fail(const QString& why)
{
    _failure = why;
    return -1;
}
