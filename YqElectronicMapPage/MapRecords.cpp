/*
 * Builds complete map and item records in memory. Each record is zeroed, given a fresh GUID and a
 * type, and then filled through put, or through putPath for picture files. A region starts as a
 * picture map and gains a parent and a position.
 */
#include "MapRecords.h"

#include <qd/QdBase.h>
#include <sharedata/CSystemInfo.h>

#include <QFile>


namespace emap_page {

namespace {

// The field is taken as an array reference, so its length N travels with it; a plain char pointer
// does not compile here.
template <size_t N>
void put(char (&field)[N], const QString& text)
{
    qd::writeText(field, text.toUtf8().toStdString());
}

// Picture paths are file names of this machine: its own encoding.
template <size_t N>
void putPath(char (&field)[N], const QString& path)
{
    qd::writeText(field, QFile::encodeName(path).toStdString());
}

} // namespace

// Small values switch to an exponent and trailing zeros are dropped: 0.00001234 gives 1.234e-05
// and 120.0 gives 120.
QString MapRecords::coordinateText(double value)
{
    return QStringLiteral("%1").arg(value, 0, 'g', 6);
}

QD_EMAP_INFO MapRecords::pictureMap(const QString& name, const QString& imagePath)
{
    QD_EMAP_INFO map;
    qd::zeroFill(map);
    CSystemInfo::GetGuid(map.mapGuid, sizeof(map.mapGuid));
    map.mapType = QD_EMAP_PICTURE;
    putPath(map.imagePath, imagePath);
    put(map.mapName, name);
    return map;
}

QD_EMAP_INFO MapRecords::gisMap(const QString& name, const QString& city, const QString& lng, const QString& lat,
                                int zoom)
{
    QD_EMAP_INFO map;
    qd::zeroFill(map);
    CSystemInfo::GetGuid(map.mapGuid, sizeof(map.mapGuid));
    map.mapType = QD_EMAP_GIS;
    put(map.cityName, city);
    // Stored as the caller wrote them, without the six-digit rounding that region and camera
    // apply.
    put(map.posX, lng);
    put(map.posY, lat);
    map.zoom = zoom;
    put(map.mapName, name);
    return map;
}

QD_EMAP_INFO MapRecords::region(const QString& name, const QString& imagePath, double x, double y)
{
    // The map type stays QD_EMAP_PICTURE.
    QD_EMAP_INFO map = pictureMap(name, imagePath);
    qd::writeText(map.parentMapGuid, "dsfdfd");
    put(map.posX, coordinateText(x));
    put(map.posY, coordinateText(y));
    return map;
}

QD_EMAP_ITEM_PARAM MapRecords::camera(const QString& channelGuid, const QString& channelName, double x, double y)
{
    QD_EMAP_ITEM_PARAM item;
    qd::zeroFill(item);
    CSystemInfo::GetGuid(item.itemGuid, sizeof(item.itemGuid));
    put(item.refGuid, channelGuid);
    item.itemType = QD_EMAP_ITEM_CAMERA;
    put(item.displayName, channelName);
    put(item.posX, coordinateText(x));
    put(item.posY, coordinateText(y));
    return item;
}

} // namespace emap_page
