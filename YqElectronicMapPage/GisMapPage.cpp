/*
 * Sets up a web page whose requests go through one access manager and whose navigation is filtered
 * by the same class. Each frame is hooked when it is created, and the hook runs a script whenever
 * the frame gets a fresh window object. Dialog requests from scripts are answered at once without
 * showing anything.
 */
#include "GisMapPage.h"

#include "LocalPageAccess.h"

#include <ClientParams.h>

#include <QDebug>
#include <QNetworkRequest>
#include <QWebFrame>
#include <QWebSettings>

namespace emap_page {

namespace {

// Each name is made undefined and locked, so later scripts cannot define it again. If locking
// throws, plain assignment is tried, and a failure on one name does not stop the others.
const char* const kNoSockets =
    "(function(w){['WebSocket','Worker','SharedWorker'].forEach(function(n){"
    "try{Object.defineProperty(w,n,{value:undefined,writable:false,configurable:false});}"
    "catch(e){try{w[n]=undefined;}catch(f){}}});})(window);";

} // namespace

GisMapPage::GisMapPage(QObject* parent) : QWebPage(parent)
{
    m_access = new LocalPageAccess(this);
    // Must come before the remote access setting below, which asks the manager for this tile
    // source.
    m_access->setTileSource(GisTileSource::fromParams(ClientParams()));
    setNetworkAccessManager(m_access);
    QWebSettings* s = settings();
    s->setAttribute(QWebSettings::JavascriptEnabled, true);
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    s->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebSettings::DnsPrefetchEnabled, false);
    // The local page draws tiles of a configured server; the access
    // manager still refuses every other address.
    s->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, m_access->tileSource().isRemote());
    connect(this, &QWebPage::frameCreated, this, &GisMapPage::onFrameCreated);
    // The main frame is hooked here by hand; frames created later arrive through the signal.
    onFrameCreated(mainFrame());
}

void GisMapPage::onFrameCreated(QWebFrame* frame)
{
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, &GisMapPage::onWindowObjectCleared);
}

// Runs again for every new document, since each starts with a new window object. The frame is
// taken from sender(), so a direct call does nothing.
void GisMapPage::onWindowObjectCleared()
{
    if (auto* frame = qobject_cast<QWebFrame*>(sender()))
        frame->evaluateJavaScript(QString::fromLatin1(kNoSockets));
}

GisMapPage::~GisMapPage() = default;

// The same rule holds for all frames and kinds of navigation. Empty and about:blank addresses pass
// without asking LocalPageAccess.
bool GisMapPage::acceptNavigationRequest(QWebFrame*, const QNetworkRequest& request, NavigationType)
{
    const QUrl url = request.url();
    return url.isEmpty() || url == QUrl(QStringLiteral("about:blank")) || LocalPageAccess::allows(url);
}

void GisMapPage::javaScriptAlert(QWebFrame*, const QString&) {}

bool GisMapPage::javaScriptConfirm(QWebFrame*, const QString&)
{
    return false;
}

// False counts as cancelled: the script receives null and the result string is left unset.
bool GisMapPage::javaScriptPrompt(QWebFrame*, const QString&, const QString&, QString*)
{
    return false;
}

void GisMapPage::javaScriptConsoleMessage(const QString& message, int lineNumber, const QString&)
{
    // Cut to 200 characters so a page cannot flood the log with one long message.
    qDebug().noquote() << "map page line" << lineNumber << ":" << message.left(200);
}

} // namespace emap_page
