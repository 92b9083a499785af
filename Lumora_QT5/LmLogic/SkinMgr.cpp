/*
 * Builds resource paths from a directory and a file name and hands them to Qt's own loaders,
 * keeping no state between calls. The style sheet alone has a fixed path and a success flag; a
 * missing image shows only as a null or invalid object.
 */
#include "SkinMgr.h"

#include <QFile>
#include <QMovie>

namespace {

QString imagePath(const QString& dir, const QString& file)
{
    return QStringLiteral(":/Resources/images/") + dir + "/" + file;
}

} // namespace

SkinMgr::SkinMgr(QObject* parent) : QObject(parent)
{
}

SkinMgr::~SkinMgr() = default;

QIcon SkinMgr::getIcon(const QString& dir, const QString& file, const QSize&, int, int)
{
    return QIcon(imagePath(dir, file));
}

QPixmap SkinMgr::getPixmap(const QString& dir, const QString& file, const QSize& size, int col, int row)
{
    QPixmap image(imagePath(dir, file), nullptr, Qt::AutoColor);
    if (col == -1 || row == -1)
        return image;
    // Cells count from 0: with a 16x16 size, column 2 and row 1 copy the rectangle that starts at
    // x 32, y 16.
    return image.copy(col * size.width(), row * size.height(), size.width(), size.height());
}

bool SkinMgr::getQss(QString& qss)
{
    QFile file(QStringLiteral(":/Resources/qss/stylesheet.css"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qss = QString::fromLatin1(file.readAll());
    file.close();
    return true;
}

QMovie* SkinMgr::getMovie(const QString& dir, const QString& file)
{
    return new QMovie(imagePath(dir, file), QByteArray(), nullptr);
}
