// Any bytes as a picture file: no crash, no undefined behaviour, nothing
// decoded over the size limit, and a loaded picture is never empty. Every
// input goes through the reader both from memory and from a file, as the
// picture window reads it.
#include "PictureLoader.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkResult(PictureLoader::Result result, const QImage& image)
{
    if (result != PictureLoader::Loaded) {
        check(image.isNull());
        return;
    }
    check(!image.isNull());
    check(image.width() <= PictureLoader::kMaxSide && image.height() <= PictureLoader::kMaxSide);
    check(static_cast<qint64>(image.width()) * image.height() <= PictureLoader::kMaxPixels);
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the offscreen platform drops objects of its own when
    // the application goes at exit, which the leak check would report.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    check(folder().isValid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImage image;
        checkResult(PictureLoader::load(&buffer, &image), image);
    }
    const QString path = folder().filePath(QStringLiteral("input"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QImage image;
    checkResult(PictureLoader::load(path, &image), image);
    return 0;
}
