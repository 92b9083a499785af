// WardexManagementConfig.ini and the storage account's password file beside
// it, as a hand or a damaged disk may leave them, into the management
// library's server record: every text field of the record is terminated
// inside its width and holds what the file named (or the default) when the
// record is made, and no debug line carries the password.
#include "ConnectionServer.h"

#include <qd/QdBase.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

QByteArray s_password;

QString scratchRoot()
{
    static const QString folder = [] {
        const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString path = base + "/management-config-fuzz-" + QString::number(getpid());
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

// A new folder each time: the settings reader keeps the files it parsed.
QString scratchFolder()
{
    static unsigned long long run = 0;
    const QString folder = scratchRoot() + "/" + QString::number(++run);
    QDir().mkpath(folder);
    return folder;
}

void write(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    if (file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
}

template <size_t N>
std::string field(const char (&text)[N])
{
    const size_t length = strnlen(text, N);
    if (length >= N)
        std::abort();
    return std::string(text, length);
}

// What the record must hold for a setting: its UTF-8 bytes up to a NUL,
// which ends the field's text.
std::string expected(const QString& value, const char* fallback)
{
    const QByteArray bytes = value.isEmpty() ? QByteArray(fallback) : value.toUtf8();
    return std::string(bytes.constData(), strnlen(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void noPasswordIn(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // Short passwords are words any line may hold by chance.
    if (s_password.size() >= 12 && message.toUtf8().contains(s_password))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(noPasswordIn);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte splits the rest: the settings file, then the password file.
    const size_t iniSize = std::min<size_t>(size - 1, data[0] * (size - 1) / 255);
    const QString folder = scratchFolder();
    const QString ini = folder + "/WardexManagementConfig.ini";
    const QString passwordFile = folder + "/storage-password";
    write(ini, data + 1, iniSize);
    write(passwordFile, data + 1 + iniSize, size - 1 - iniSize);
    setConnectionServerFolder(folder);

    const QSettings settings(ini, QSettings::IniFormat);
    const QString pass = settings.value(QStringLiteral("/SERVER/PASS")).toString();
    QFile stored(passwordFile);
    stored.open(QIODevice::ReadOnly);
    const QString storedPassword = QString::fromUtf8(stored.readLine()).trimmed();
    s_password = (pass.isEmpty() ? storedPassword : pass).toUtf8();

    __tagQdDeviceParam record;
    std::memset(&record, 0x5a, sizeof(record));
    const bool made = connectionServerRecord(&record);
    const std::string address = field(record.address);
    const std::string user = field(record.userName);
    const std::string password = field(record.password);
    if (made) {
        if (address != expected(settings.value(QStringLiteral("/SERVER/HOST")).toString(), "127.0.0.1"))
            std::abort();
        if (user != expected(settings.value(QStringLiteral("/SERVER/USER")).toString(), "hhyxkyccyf"))
            std::abort();
        if (password != expected(pass.isEmpty() ? storedPassword : pass, ""))
            std::abort();
    }
    s_password.clear();

    QFile::remove(ini);
    QFile::remove(passwordFile);
    QDir().rmdir(folder);
    setConnectionServerFolder(QString());
    return 0;
}
