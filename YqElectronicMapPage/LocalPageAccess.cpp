#include "LocalPageAccess.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QNetworkRequest>
#include <QUrl>

namespace emap_page {

LocalPageAccess::LocalPageAccess(QObject* parent) : QNetworkAccessManager(parent) {}

LocalPageAccess::~LocalPageAccess() = default;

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
    ++m_refused;
    qDebug() << "map page: a request that is no program file was refused";
    // A scheme nobody serves: the reply fails with no network access.
    return QNetworkAccessManager::createRequest(GetOperation, QNetworkRequest(QUrl(QStringLiteral("refused:"))),
                                                nullptr);
}

} // namespace emap_page
