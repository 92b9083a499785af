/*
 * Loads one section of an ini file into the object in two stages: the file is first reduced to a
 * map of raw values, then the password and port are checked before any member is written. That
 * order is what leaves the object as it was when a read fails.
 */
#include "DatabaseIni.h"

#include <QFile>
#include <QMap>
#include <QTextStream>

namespace {

const char* const kPathVariable = "WARDEX_DB_INI";

// The values of one section, taken as written: a password may hold any
// character, so nothing is unquoted or split.
QMap<QString, QString> sectionValues(QFile& file, const QString& section)
{
    QMap<QString, QString> values;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inSection = false;
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('[')) {
            // A header has to start at the first column and match in case; blanks after the
            // bracket are ignored.
            inSection = line.trimmed() == "[" + section + "]";
            continue;
        }
        int eq = line.indexOf('=');
        // An index of -1 means the line has no equals sign, and 0 that its key is empty.
        if (!inSection || eq <= 0)
            continue;
        // Only the first equals sign splits, so "password=a=b" gives the value "a=b". A repeated
        // key replaces the earlier value.
        values.insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    return values;
}

bool parsePort(const QString& text, int* port)
{
    bool ok = false;
    int value = text.trimmed().toInt(&ok, 10);
    if (!ok || value < 1 || value > 65535)
        return false;
    *port = value;
    return true;
}

} // namespace

QString DatabaseIni::pathFor(const QString& programFolder)
{
    QString fromEnvironment = qEnvironmentVariable(kPathVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return programFolder + "/database.ini";
}

DatabaseIni::Result DatabaseIni::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Result::Unreadable;
    QMap<QString, QString> values = sectionValues(file, QStringLiteral("database"));
    QString password = values.value("password");
    if (password.isEmpty())
        return Result::NoPassword;
    int port = _port;
    // A missing port keeps the current one, but a port key with nothing after it fails to parse
    // and ends in BadPort.
    if (values.contains("port") && !parsePort(values.value("port"), &port))
        return Result::BadPort;
    _port = port;
    _password = password;
    if (!values.value("host").trimmed().isEmpty())
        _host = values.value("host").trimmed();
    if (!values.value("user").trimmed().isEmpty())
        _user = values.value("user").trimmed();
    if (!values.value("name").trimmed().isEmpty())
        _name = values.value("name").trimmed();
    return Result::Ok;
}
