// The web page behind the GIS view: it navigates only to program files,
// reads through LocalPageAccess, and keeps the page's alerts and questions
// from blocking the client. Web sockets (and the workers that could open
// them) do not go through the network access, so every frame loses them
// before its scripts run.
#pragma once

#include "YqElectronicMapPageGlobal.h"

#include <QWebPage>

namespace emap_page {

class LocalPageAccess;

class YQELECTRONICMAPPAGE_EXPORT GisMapPage : public QWebPage
{
    Q_OBJECT

public:
    explicit GisMapPage(QObject* parent = nullptr);
    ~GisMapPage() override;

    LocalPageAccess* access() const { return m_access; }

private slots:
    void onFrameCreated(QWebFrame* frame);
    void onWindowObjectCleared();

protected:
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type) override;
    void javaScriptAlert(QWebFrame* frame, const QString& message) override;
    bool javaScriptConfirm(QWebFrame* frame, const QString& message) override;
    bool javaScriptPrompt(QWebFrame* frame, const QString& message, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(const QString& message, int lineNumber, const QString& sourceID) override;

private:
    LocalPageAccess* m_access = nullptr;
};

} // namespace emap_page
