/*
 * Turns the configured tile settings into a source that supplies the page's template and judges
 * its requests. A factory given unusable input returns an empty source, for which allows refuses
 * every URL. Remote requests are compared with m_base, local ones with m_folder.
 */
#include "GisTileSource.h"

#include "LocalPageAccess.h"

#include <ClientParams.h>

#include <QDir>
#include <QFileInfo>

namespace emap_page {

namespace {

bool holdsFields(const QString& text)
{
    return text.contains(QLatin1String("{z}")) && text.contains(QLatin1String("{x}"))
        && text.contains(QLatin1String("{y}"));
}

} // namespace

GisTileSource GisTileSource::fromParams(const ClientParams& params)
{
    // A URL that is set but unusable also falls through to the folder.
    GisTileSource remote = fromUrlTemplate(params.gisTileUrl());
    if (remote.isSet())
        return remote;
    return fromFolder(params.gisTileFolder());
}

GisTileSource GisTileSource::fromUrlTemplate(const QString& text)
{
    GisTileSource source;
    const QString trimmed = text.trimmed();
    // Cutting at the first brace leaves the fixed part: a path of /tiles/{z}/{x}/{y}.png gives the
    // base path /tiles/.
    const int field = trimmed.indexOf(QLatin1Char('{'));
    if (trimmed.isEmpty() || field < 0 || !holdsFields(trimmed))
        return source;
    // The part before the first field is a plain URL: scheme, host, port
    // and the path the tiles lie below.
    const QUrl base(trimmed.left(field), QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || base.host().isEmpty() || !base.userInfo().isEmpty())
        return source;
    source.m_template = trimmed;
    source.m_remote = true;
    source.m_base = base;
    return source;
}

GisTileSource GisTileSource::fromFolder(const QString& folder)
{
    GisTileSource source;
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return source;
    source.m_folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    source.m_template = QUrl::fromLocalFile(source.m_folder).toString() + QStringLiteral("/{z}/{x}/{y}.png");
    return source;
}

bool GisTileSource::allows(const QUrl& url) const
{
    if (!isSet())
        return false;
    if (!m_remote)
        return LocalPageAccess::allows(url, m_folder);
    // Filling in the scheme's default port makes an https URL without a port equal to one naming
    // 443.
    const int defaultPort = m_base.scheme().toLower() == QLatin1String("https") ? 443 : 80;
    if (url.scheme().toLower() != m_base.scheme().toLower() || url.host().toLower() != m_base.host().toLower()
        || url.port(defaultPort) != m_base.port(defaultPort) || !url.userInfo().isEmpty())
        return false;
    // Cleaned, so ".." cannot climb above the template's path; the path
    // before the first field is a folder (ending in "/") or the start of
    // a name.
    const QString path = QDir::cleanPath(url.path());
    const QString base = m_base.path();
    if (base.isEmpty() || base == QLatin1String("/"))
        return true;
    // cleanPath drops a trailing slash, so one is added before comparing. With base /tiles/, the
    // path /tiles/3/4/5.png passes, while /tiles2/3.png fails and /tiles/../x, cleaned to /x,
    // fails too.
    if (base.endsWith(QLatin1Char('/')))
        return (path + QLatin1Char('/')).startsWith(base);
    // Here the base is the start of a name: /map- accepts /map-3/4/5.png.
    return path.startsWith(base);
}

} // namespace emap_page
