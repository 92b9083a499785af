// Any bytes as login.db: no crash, no undefined behaviour, no allocation
// beyond the input; a file read whole reads as Qt's data stream reads it;
// what is written back reads again with the same names and no password.
#include "LoginRecordFile.h"

#include <QDataStream>
#include <QIODevice>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The same file through Qt's reader; only called for files read whole, so
// the count is bounded by the bytes.
void compareWithDataStream(const QByteArray& bytes, const LoginRecordFile& file)
{
    QDataStream in(bytes);
    qint32 count = 0;
    in >> count;
    QMap<QString, QString> passwords;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString user;
        QString password;
        in >> user >> password;
        passwords.insert(user, password);
    }
    QString lastUser;
    QString lastPassword;
    in >> lastUser >> lastPassword;
    check(in.status() == QDataStream::Ok);
    check(passwords == file.passwords());
    check(lastUser == file.lastUser() && lastPassword == file.lastPassword());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    LoginRecordFile file;
    if (file.parse(bytes))
        compareWithDataStream(bytes, file);

    const QStringList users = file.passwords().keys();
    LoginRecordFile again;
    check(again.parse(LoginRecordFile::serialize(users, file.lastUser())));
    check(again.passwords().keys() == users);
    for (const QString& password : again.passwords())
        check(password.isEmpty());
    check(again.lastUser() == file.lastUser() || (again.lastUser().isEmpty() && file.lastUser().isEmpty()));
    check(again.lastPassword().isEmpty());
    return 0;
}
