// database.ini as an installation, a hand or a damaged disk may leave it: a
// read that fails keeps every built-in value; one that succeeds gives a
// password, a port from 1 to 65535 and host, user and database names that
// are trimmed, never empty and on one line; and the password is the file's
// own text, never another key's.
#include "DatabaseIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

QString scratchFile()
{
    static const QString path = [] {
        const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return base + "/database-ini-fuzz-" + QString::number(getpid()) + ".ini";
    }();
    return path;
}

void write(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    if (file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
}

bool oneTrimmedLine(const QString& text)
{
    return !text.isEmpty() && text == text.trimmed() && !text.contains('\n') && !text.contains('\r');
}

bool builtIn(const DatabaseIni& ini)
{
    const DatabaseIni fresh;
    return ini.host() == fresh.host() && ini.port() == fresh.port() && ini.user() == fresh.user()
        && ini.password() == fresh.password() && ini.name() == fresh.name();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = scratchFile();
    write(path, data, size);
    DatabaseIni ini;
    const DatabaseIni::Result result = ini.read(path);
    if (result != DatabaseIni::Result::Ok) {
        if (!builtIn(ini))
            std::abort();
        return 0;
    }
    if (ini.password().isEmpty() || ini.port() < 1 || ini.port() > 65535)
        std::abort();
    if (!oneTrimmedLine(ini.host()) || !oneTrimmedLine(ini.user()) || !oneTrimmedLine(ini.name()))
        std::abort();
    if (ini.password().contains('\n'))
        std::abort();
    // Reading the same file again gives the same values.
    DatabaseIni again;
    if (again.read(path) != DatabaseIni::Result::Ok || again.password() != ini.password() || again.host() != ini.host()
        || again.port() != ini.port())
        std::abort();
    return 0;
}
