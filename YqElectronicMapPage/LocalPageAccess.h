// The GIS view's network access: only files below the program folder (the
// map page, its scripts, the skin's icons) and the tiles of the configured
// tile source are read; every other request fails at once, so the page
// reaches nothing but what params.ini names. Remote tiles are kept in a
// disk cache of the user's.
#pragma once

#include "GisTileSource.h"
#include "YqElectronicMapPageGlobal.h"

#include <QNetworkAccessManager>
#include <QString>

namespace emap_page {

class YQELECTRONICMAPPAGE_EXPORT LocalPageAccess : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit LocalPageAccess(QObject* parent = nullptr);
    ~LocalPageAccess() override;

    // The tiles it may read besides the program's files.
    void setTileSource(const GisTileSource& source);
    const GisTileSource& tileSource() const { return m_tiles; }
    // Where remote tiles are cached.
    static QString cacheFolder();

    // A local file whose cleaned path lies below folder.
    static bool allows(const QUrl& url, const QString& folder);
    // Below the program folder.
    static bool allows(const QUrl& url);

    int refusedCount() const { return m_refused; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    int m_refused = 0;
    GisTileSource m_tiles;
};

} // namespace emap_page
