// The file login.db: the remembered user names and the user of the last
// successful login, in the string encoding of Qt's data stream at its
// default settings (big-endian; a string is a 32-bit byte length, then
// UTF-16 big-endian code units; 0xFFFFFFFF is the null string). Files of
// earlier versions also carry passwords; this system reads them but writes
// every password string empty. Qt Core only, no file access of its own.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class LoginRecordFile
{
public:
    // The data folder under the documents location of the platform.
    static QString defaultFolder();
    static QString filePath(const QString& folder);

    // Reads as far as the bytes are sound: a count larger than the entries
    // present, an odd string length or a length past the end stops the
    // reading, and what was read before stays. False when it stopped early.
    bool parse(const QByteArray& bytes);
    // The count, every user in ascending order with an empty password, then
    // the last user with an empty password.
    static QByteArray serialize(const QStringList& users, const QString& lastUser);

    // User name to password as read; a later pair with the same name
    // replaces an earlier one.
    const QMap<QString, QString>& passwords() const { return _passwords; }
    const QString& lastUser() const { return _lastUser; }
    const QString& lastPassword() const { return _lastPassword; }

private:
    static bool readInt(const QByteArray& bytes, int* offset, qint32* value);
    static bool readString(const QByteArray& bytes, int* offset, QString* text);

    QMap<QString, QString> _passwords;
    QString _lastUser;
    QString _lastPassword;
};
