/*
 * Converts the login records to and from the bytes of login.db: a big-endian 32-bit count, that
 * many pairs of user and password, then the last user and last password. Strings have
 * QDataStream's form, a byte length followed by UTF-16 units. parse() decodes this by hand with a
 * bounds check at each step, while serialize() writes it through QDataStream; a change to the
 * layout must be made in both.
 */
#include "LoginRecordFile.h"

#include <QDataStream>
#include <QDir>
#include <QIODevice>
#include <QStandardPaths>

#include <algorithm>

namespace {

constexpr quint32 kNullString = 0xFFFFFFFFu;

// The caller must have checked that four bytes remain. 00 00 01 02 gives 258.
quint32 bigEndian32(const QByteArray& bytes, int offset)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + offset;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

} // namespace

QString LoginRecordFile::defaultFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Quendra Files/WardexLite");
}

QString LoginRecordFile::filePath(const QString& folder)
{
    return folder + QStringLiteral("/login.db");
}

bool LoginRecordFile::readInt(const QByteArray& bytes, int* offset, qint32* value)
{
    if (bytes.size() - *offset < 4)
        return false;
    *value = static_cast<qint32>(bigEndian32(bytes, *offset));
    *offset += 4;
    return true;
}

// Moves the offset and sets the text only on success. "ab" is stored as 00 00 00 04 00 61 00 62:
// length 4, two units, offset advanced by 8.
bool LoginRecordFile::readString(const QByteArray& bytes, int* offset, QString* text)
{
    // Also keeps the later subtraction of 4 from going negative before its unsigned cast.
    if (bytes.size() - *offset < 4)
        return false;
    const quint32 length = bigEndian32(bytes, *offset);
    if (length == kNullString) {
        *offset += 4;
        *text = QString();
        return true;
    }
    // Compared before any allocation: the length comes from the file.
    if (length % 2 != 0 || length > quint32(bytes.size() - *offset - 4))
        return false;
    *offset += 4;
    const int units = static_cast<int>(length / 2);
    QString result(units, Qt::Uninitialized);
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + *offset;
    for (int i = 0; i < units; ++i)
        result[i] = QChar(static_cast<ushort>((p[2 * i] << 8) | p[2 * i + 1]));
    *offset += static_cast<int>(length);
    *text = result;
    return true;
}

// On false the pairs already read stay available. A repeated user keeps the last password, and a
// negative count reads no pairs.
bool LoginRecordFile::parse(const QByteArray& bytes)
{
    _passwords.clear();
    _lastUser.clear();
    _lastPassword.clear();
    int offset = 0;
    qint32 count = 0;
    if (!readInt(bytes, &offset, &count))
        return false;
    // No room is reserved for the count: every pair must be present to be
    // read, so the loop ends with the bytes whatever the count says.
    for (qint32 i = 0; i < count; ++i) {
        QString user;
        QString password;
        if (!readString(bytes, &offset, &user) || !readString(bytes, &offset, &password))
            return false;
        _passwords.insert(user, password);
    }
    QString lastUser;
    if (!readString(bytes, &offset, &lastUser))
        return false;
    _lastUser = lastUser;
    QString lastPassword;
    if (!readString(bytes, &offset, &lastPassword))
        return false;
    _lastPassword = lastPassword;
    return true;
}

QByteArray LoginRecordFile::serialize(const QStringList& users, const QString& lastUser)
{
    // Duplicates go before the count is written, since it must match the pairs that follow: b, a,
    // b becomes count 2, a, b.
    QStringList sorted = users;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << static_cast<qint32>(sorted.size());
    const QString empty(QLatin1String(""));
    for (const QString& user : sorted)
        out << user << empty;
    out << lastUser << empty;
    return bytes;
}
