#include "LocalPageAccess.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QUrl>

namespace emap_page {

LocalPageAccess::LocalPageAccess(QObject* parent) : QNetworkAccessManager(parent) {}

LocalPageAccess::~LocalPageAccess() = default;

QString LocalPageAccess::cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Quendra/gis-tiles");
}

void LocalPageAccess::setTileSource(const GisTileSource& source)
{
    m_tiles = source;
    if (!source.isRemote() || cache() != nullptr)
        return;
    auto* disk = new QNetworkDiskCache(this);
    disk->setCacheDirectory(cacheFolder());
    disk->setMaximumCacheSize(256 * 1024 * 1024);
    setCache(disk);
}

bool LocalPageAccess::allows(const QUrl& url, const QString& folder)
{
    if (!url.isLocalFile() || !url.host().isEmpty())
        return false;
    // Cleaned, not resolved: ".." cannot climb out, while the folder may
    // hold links to where its data really lies.
    const QString path = QDir::cleanPath(url.toLocalFile());
    const QString base = QDir::cleanPath(folder) + QLatin1Char('/');
    return path.startsWith(base);
}

bool LocalPageAccess::allows(const QUrl& url)
{
    return allows(url, QCoreApplication::applicationDirPath());
}

QNetworkReply* LocalPageAccess::createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData)
{
    if (op == GetOperation && allows(request.url()))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    if (op == GetOperation && m_tiles.allows(request.url())) {
        QNetworkRequest tile(request);
        // Tiles change seldom: a cached one is taken while the server
        // cannot be reached.
        tile.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        tile.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        return QNetworkAccessManager::createRequest(op, tile, outgoingData);
    }
    ++m_refused;
    qDebug() << "map page: a request that is no program file was refused";
    // A scheme nobody serves: the reply fails with no network access.
    return QNetworkAccessManager::createRequest(GetOperation, QNetworkRequest(QUrl(QStringLiteral("refused:"))),
                                                nullptr);
}

} // namespace emap_page
