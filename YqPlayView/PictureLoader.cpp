/*
 * Turns a path or an open device into a decoded QImage and a Result. Both load() overloads end in
 * read(), which writes the caller's image only on success, so it keeps its former content after a
 * failure; a null image only checks the picture.
 */
#include "PictureLoader.h"

#include <QFile>
#include <QImageReader>

namespace {

PictureLoader::Result read(QImageReader& reader, QImage* image)
{
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return PictureLoader::NotAPicture;
    // Both limits are inclusive: 16384 x 4096 is exactly kMaxPixels and passes, 16384 x 4097 is
    // refused.
    if (size.width() > PictureLoader::kMaxSide || size.height() > PictureLoader::kMaxSide ||
        static_cast<qint64>(size.width()) * size.height() > PictureLoader::kMaxPixels)
        return PictureLoader::TooLarge;
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return PictureLoader::NotAPicture;
    if (image != nullptr)
        *image = std::move(decoded);
    return PictureLoader::Loaded;
}

} // namespace

PictureLoader::Result PictureLoader::load(const QString& path, QImage* image)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return NotAPicture;
    return load(&file, image);
}

PictureLoader::Result PictureLoader::load(QIODevice* device, QImage* image)
{
    if (device == nullptr)
        return NotAPicture;
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    return read(reader, image);
}
