// One export of the configuration database with the dump tool: the login
// goes to the tool in an option file only the user can read, removed again
// when the tool has ended, never on its command line; the dump goes to a
// temporary file beside the target that replaces the target only when the
// tool ended well, in time, with a complete dump. The target is left as it
// was otherwise. Lines of the dump may be as long as the server's largest
// statement (max_allowed_packet).
#pragma once

#include "YqManagementGlobal.h"

#include <QString>

class ConfigFileReader;

class YQMANAGEMENT_EXPORT ConfigDump
{
public:
    static constexpr int kDefaultTimeoutMs = 30000;

    // tool: a program name looked up on PATH, or a path.
    ConfigDump(QString tool, QString target);

    void setTimeout(int ms) { _timeoutMs = ms; }
    // database.ini to read the login from; by default the tool logs in as
    // the account the client's own connection uses (the logged-in user's),
    // so that it reads what he may read.
    void setDatabaseIni(QString path) { _databaseIni = std::move(path); }

    // True when the target holds the new dump; *why says what failed.
    bool run(QString* why) const;

    // The option file's text for these settings; empty when a value cannot
    // be written there.
    static QByteArray optionFileText(const QString& host, int port, const QString& user, const QString& password);

    // Why the dump read back is refused.
    static QString refusal(const ConfigFileReader& reader);

private:
    // The server's max_allowed_packet, or 0 when it cannot be asked.
    qint64 serverPacketLimit(const QString& dumpProgram, const QString& optionFile) const;
    bool dump(const QString& program, const QString& optionFile, const QString& database, const QString& output,
              qint64 packetLimit, QString* why) const;

    QString _tool;
    QString _target;
    QString _databaseIni;
    int _timeoutMs = kDefaultTimeoutMs;
};
