// Where the GIS page takes its map tiles from: the tile URL template
// ("gis/tileUrl" of params.ini, http or https with {z}, {x} and {y}, as map
// servers serve XYZ tiles in Web Mercator) or a local tile folder
// ("gis/tileFolder", holding z/x/y.png as offline tile packages do); the
// URL wins when both are set. Without either the page draws its graticule.
// Only what the source names may be loaded.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <QString>
#include <QUrl>

class ClientParams;

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT GisTileSource
{
public:
    GisTileSource() = default;
    // The source params.ini names; none when it names nothing usable.
    static GisTileSource fromParams(const ClientParams& params);
    // A template of http or https with a host and all of {z}, {x} and {y}
    // in its path or query; none otherwise.
    static GisTileSource fromUrlTemplate(const QString& text);
    // A folder that exists; none otherwise.
    static GisTileSource fromFolder(const QString& folder);

    bool isSet() const { return !m_template.isEmpty(); }
    bool isRemote() const { return m_remote; }
    // What the page fills in: {z}, {x} and {y} of a URL.
    QString pageTemplate() const { return m_template; }
    // A request for a tile of this source: a remote one on the template's
    // scheme, host and port below the path before its first field, a
    // local one a file below the folder.
    bool allows(const QUrl& url) const;

private:
    QString m_template;
    bool m_remote = false;
    QUrl m_base;       // remote: scheme, host, port and the fixed path
    QString m_folder;  // local: the folder, cleaned
};

} // namespace emap_page
