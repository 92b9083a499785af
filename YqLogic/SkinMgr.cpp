/*
 * Serves icons, pixmaps, movies and the style sheet from the folder of one skin, chosen once at
 * construction from config.ini. Icons and pixmaps are cached by full path, so later calls for the
 * same path reuse the first object.
 */
#include "SkinMgr.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

namespace {

QString skinFolder(const QString& programFolder)
{
    const QString client = programFolder + QStringLiteral("/skin/client/");
    QSettings settings(client + QStringLiteral("config.ini"), QSettings::IniFormat);
    // Without the key, or without the file, the folder becomes skin/client/default/ below the
    // program folder.
    const QString skin = settings.value(QStringLiteral("normal/skin"), QStringLiteral("default")).toString();
    return client + skin + QLatin1Char('/');
}

} // namespace

SkinMgr::SkinMgr(QObject* parent) : SkinMgr(QCoreApplication::applicationDirPath(), parent) {}

// _imageDir copies _qssDir, so _qssDir must be declared first in the class.
SkinMgr::SkinMgr(const QString& programFolder, QObject* parent)
    : QObject(parent), _qssDir(skinFolder(programFolder)), _imageDir(_qssDir)
{
}

QString SkinMgr::imagePath(const QString& dir, const QString& file) const
{
    return _imageDir + dir + QLatin1Char('/') + file;
}

QIcon SkinMgr::getIcon(const QString& dir, const QString& file, const QSize&, int, int)
{
    const QString path = imagePath(dir, file);
    auto found = _icons.constFind(path);
    if (found != _icons.constEnd())
        return *found;
    // A file icon reads its picture's header as it is made.
    QIcon icon(path);
    _icons.insert(path, icon);
    return icon;
}

QPixmap SkinMgr::getPixmap(const QString& dir, const QString& file, const QSize& size, int column, int row)
{
    // Read once: every tile of a view asks for the same pictures.
    const QString path = imagePath(dir, file);
    auto found = _pixmaps.constFind(path);
    // A picture that cannot be read is cached too, as a null pixmap.
    if (found == _pixmaps.constEnd())
        found = _pixmaps.insert(path, QPixmap(path));
    const QPixmap whole = *found;
    if (column == -1 || row == -1)
        return whole;
    // Tiles count from zero: with a size of 16x16, column 2 and row 1 start at (32, 16).
    return whole.copy(column * size.width(), row * size.height(), size.width(), size.height());
}

QMovie* SkinMgr::getMovie(const QString& dir, const QString& file)
{
    // A new movie is made per call, without a parent, so the caller must delete it.
    return new QMovie(imagePath(dir, file));
}

bool SkinMgr::getQss(QString& qss)
{
    QFile file(_qssDir + QStringLiteral("stylesheet_mac.css"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qss = QString::fromLatin1(file.readAll());
    file.close();
    return true;
}
