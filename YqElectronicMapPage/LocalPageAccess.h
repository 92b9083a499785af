// The GIS view's network access: only files below the program folder (the
// map page, its scripts, the skin's icons) are read; every other request
// fails at once, so nothing the page asks for leaves the machine.
#pragma once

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

    // A local file whose cleaned path lies below folder.
    static bool allows(const QUrl& url, const QString& folder);
    // Below the program folder.
    static bool allows(const QUrl& url);

    int refusedCount() const { return m_refused; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    int m_refused = 0;
};

} // namespace emap_page
