// Where the client's configuration database is and how to log in to it:
// the [database] section of database.ini beside the program, or of the file
// WARDEX_DB_INI names. The password is a setting of the installation and is
// never part of any text this class makes.
#pragma once

#include "YqLogicGlobal.h"

#include <QString>

class YQLOGIC_EXPORT DatabaseIni
{
public:
    enum class Result { Ok, Unreadable, NoPassword, BadPort };

    // The file the program reads: WARDEX_DB_INI when set, else
    // programFolder/database.ini.
    static QString pathFor(const QString& programFolder);

    // Keys the file leaves out keep the built-in values; on any failure
    // the values read so far are dropped and the built-in ones stay.
    Result read(const QString& path);

    const QString& host() const { return _host; }
    int port() const { return _port; }
    const QString& user() const { return _user; }
    const QString& password() const { return _password; }
    const QString& name() const { return _name; }

private:
    QString _host = QStringLiteral("127.0.0.1");
    int _port = 34144;
    QString _user = QStringLiteral("tarvel");
    QString _password;
    QString _name = QStringLiteral("surveillancesystem");
};
