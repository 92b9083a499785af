// A map's picture as the client finds it: bytes from the server (through the
// client SDK and the test access plug-in standing in for it, with any size
// in the map record and any size the answer claims) or a local file the map
// record names, copied into the private folder. Whatever the bytes, the
// picture shown stays within the picture budget (sides and pixels as the
// cell picture loader's), and run with -malloc_limit_mb=1024 no decode may
// allocate past it.
#include "EMapTreeMapNode.h"

#include "SdkTestSupport.h"

#include <sharedata/CClient.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace sdk_test;

namespace {

constexpr int kMaxSide = 16384;
constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;
// A server's claim of how much its picture holds, beyond any budget, is
// capped here so that the fuzzer itself stays within its memory limit.
constexpr int kLargestRecordSize = 8 << 20;

TestPluginControl* s_server = nullptr;

QString scratchFolder()
{
    static const QString folder = [] {
        const QString base = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString path = base + "/emap-picture-fuzz-" + QString::number(getpid());
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

QString guid()
{
    return QStringLiteral("emap-fuzz-%1").arg(getpid());
}

void removePrivateCopies()
{
    QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/emap/pic"));
    for (const QString& name : folder.entryList({guid() + QStringLiteral(".*")}, QDir::Files))
        folder.remove(name);
}

int32_t number(const uint8_t* p)
{
    uint32_t value = 0;
    std::memcpy(&value, p, sizeof(value));
    return static_cast<int32_t>(value);
}

void checkBudget(const QPixmap& picture)
{
    if (picture.width() > kMaxSide || picture.height() > kMaxSide)
        std::abort();
    if (static_cast<qint64>(picture.width()) * picture.height() > kMaxPixels)
        std::abort();
}

void showFromServer(QD_EMAP_INFO record, const uint8_t* data, size_t size)
{
    if (size < 8)
        return;
    const int32_t stored = number(data);
    const int32_t reported = number(data + 4);
    record.imageSize = stored < 0 ? stored : stored % kLargestRecordSize;
    s_server->setPicture(std::vector<uint8_t>(data + 8, data + size), reported);
    s_server->clearCalls();
    EMapTreeMapNode node(nullptr, record);
    checkBudget(node.nodeData(EMapDataImage).value<QPixmap>());
}

void showLocalCopy(QD_EMAP_INFO record, uint8_t suffix, const uint8_t* data, size_t size)
{
    static const char* const suffixes[] = {".png", ".jpg", ".gif", ".bmp", ".svg", ""};
    const QString path = scratchFolder() + QStringLiteral("/plan") + QLatin1String(suffixes[suffix % 6]);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    qd::writeText(record.imagePath, path.toStdString());
    // No server picture may stand in for the local one.
    s_server->setPicture({}, 0);
    EMapTreeMapNode node(nullptr, record);
    checkBudget(node.nodeData(EMapDataImage).value<QPixmap>());
    QFile::remove(path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "yqlogic_emap_picture_fuzzer";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the offscreen platform drops objects of its own when
    // the application goes at exit, which the leak check would report.
    static QApplication* app = new QApplication(argc, argv);
    Q_UNUSED(app);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static SdkRun* sdk = new SdkRun();
    s_server = &sdk->plugin(TestRoute::Server);
    s_server->setServerContent(ServerContent(), When::Later);
    CClient* client = CClient::CreateInstence();
    __tagQdDeviceParam login = serverRecord("login-key");
    qd::writeText(login.userName, "operator");
    qd::writeText(login.password, "pass");
    if (client->LoginServer(&login) != 7)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QD_EMAP_INFO record;
    qd::zeroFill(record);
    qd::writeText(record.mapGuid, guid().toStdString());
    if ((data[0] & 1) == 0) {
        qd::writeText(record.imagePath, "/nowhere/plan.png");
        showFromServer(record, data + 1, size - 1);
    } else {
        showLocalCopy(record, static_cast<uint8_t>(data[0] >> 1), data + 1, size - 1);
    }
    removePrivateCopies();
    return 0;
}
