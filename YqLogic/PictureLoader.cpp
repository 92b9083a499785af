/*
 * Loads a picture only after its claimed dimensions pass the limits. A path must name a regular
 * file that opens; the device is then peeked for the GIF check and given to an image reader.
 * decode() tests the header size, the GIF screen and finally the decoded size, and it writes the
 * caller's image only on success.
 */
#include "PictureLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

bool withinLimits(const QSize& size)
{
    // Both limits are inclusive: 16384 x 1024 is exactly kMaxPixels and passes, while 8192 x 4096
    // keeps within the sides but has twice the pixels.
    return size.width() <= PictureLoader::kMaxSide && size.height() <= PictureLoader::kMaxSide &&
           static_cast<qint64>(size.width()) * size.height() <= PictureLoader::kMaxPixels;
}

// The GIF reader reports a frame's size but decodes onto the logical screen
// named at bytes 6 to 9, which may be far larger.
bool gifScreenWithinLimits(const QByteArray& head)
{
    if (head.size() < 10)
        return true;
    // Low byte first: 0x00 0x10 gives 4096. The quint8 casts stop bytes from 0x80 up turning
    // negative.
    const int w = static_cast<quint8>(head[6]) | (static_cast<quint8>(head[7]) << 8);
    const int h = static_cast<quint8>(head[8]) | (static_cast<quint8>(head[9]) << 8);
    return withinLimits(QSize(w, h));
}

PictureLoader::Result decode(QImageReader& reader, const QByteArray& head, QImage* image)
{
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return PictureLoader::NotAPicture;
    if (!withinLimits(size))
        return PictureLoader::TooLarge;
    if (reader.format() == "gif" && !gifScreenWithinLimits(head))
        return PictureLoader::TooLarge;
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return PictureLoader::NotAPicture;
    // A reader whose header size was not what it decoded is not trusted.
    if (!withinLimits(decoded.size()))
        return PictureLoader::TooLarge;
    if (image != nullptr)
        *image = std::move(decoded);
    return PictureLoader::Loaded;
}

} // namespace

PictureLoader::Result PictureLoader::load(const QString& path, QImage* image)
{
    if (!QFileInfo(path).isFile())
        return NotAPicture;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return NotAPicture;
    return load(&file, image);
}

PictureLoader::Result PictureLoader::load(QIODevice* device, QImage* image)
{
    if (device == nullptr)
        return NotAPicture;
    // peek leaves the read position alone, so the reader still starts at the signature.
    const QByteArray head = device->peek(10);
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    return decode(reader, head, image);
}

PictureLoader::Picture PictureLoader::read(const QString& path)
{
    Picture picture;
    picture.result = load(path, &picture.image);
    return picture;
}
