// params.ini as a hand, another program or a damaged disk may leave it: every
// value reads as its default or as a value of its kind, the language code is
// empty or a locale name (it becomes part of a file path), and what the
// client writes into such a file reads back as written, the rest of the
// file left readable.
#include "ClientParams.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

QString scratchRoot()
{
    static const QString folder = [] {
        const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString path = base + "/params-fuzz-" + QString::number(getpid());
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

// A new folder each time: the settings reader keeps files it parsed, and
// one written within the same millisecond at the same size would not be
// read again.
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

void readEverything(const ClientParams& params)
{
    params.rememberPassword();
    params.autoLogin();
    params.autoSwitchBitStream();
    params.connectDeviceDirectly();
    params.showGuide();
    params.viewCarouseling();
    params.lastViewNodeGuid();
    params.p2pWebHost();
    const QString code = params.languageCode();
    if (!code.isEmpty() && !ClientParams::isLocaleName(code))
        std::abort();
    // A folder that is not set reads as one under the home folder.
    if (params.snapshotFolder().isNull() || params.exportFolder().isNull() || params.localRecordFolder().isNull())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = scratchFolder();
    const ClientParams params(folder);
    write(params.filePath(), data, size);
    readEverything(params);

    // The client's own writes over whatever the file held: a folder and a
    // view GUID made of the input's last bytes, and the flags.
    const size_t tail = std::min<size_t>(size, 64);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + size - tail), static_cast<int>(tail));
    const bool on = size > 0 && (data[0] & 1) != 0;
    params.setSnapshotFolder(text);
    params.setLastViewNodeGuid(text);
    params.setAutoLogin(on);
    params.setLanguageCode(QStringLiteral("de_DE"));
    if (params.snapshotFolder() != text || params.lastViewNodeGuid() != text)
        std::abort();
    if (params.autoLogin() != on || params.languageCode() != QLatin1String("de_DE"))
        std::abort();
    readEverything(params);

    QFile::remove(params.filePath());
    QDir().rmdir(folder);
    return 0;
}
