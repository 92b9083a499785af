// The map and item records the page makes for new maps, regions and
// cameras, zeroed first; every text is cut at a UTF-8 character boundary
// so it never runs past its field. Positions are written as the general
// number format with six significant digits ("%g": 113.2751 -> 113.275,
// 1e6 -> 1e+06).
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <qd/QdRecords.h>

#include <QString>

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT MapRecords
{
public:
    static QString coordinateText(double value);

    static QD_EMAP_INFO pictureMap(const QString& name, const QString& imagePath);
    static QD_EMAP_INFO gisMap(const QString& name, const QString& city, const QString& lng, const QString& lat,
                               int zoom);
    // A region stands at (x, y) of its parent map; its parent field holds a
    // placeholder until the tree saves it with the real parent.
    static QD_EMAP_INFO region(const QString& name, const QString& imagePath, double x, double y);
    static QD_EMAP_ITEM_PARAM camera(const QString& channelGuid, const QString& channelName, double x, double y);
};

} // namespace emap_page
