// The overlay of a configuration export or import: one line of text while
// the worker runs, the questions before it and the report after it. Only a
// logged-in Super User or Administrator may do either: the file carries
// every device password and user password hash past the server's checks.
// After an import was committed the overlay restarts the server service and
// says so through importCommitted(), on which the caller restarts the client;
// nothing else restarts anything.
#pragma once

#include "YqManagementGlobal.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class CSQLOperating;
class QLabel;

class YQMANAGEMENT_EXPORT CWait : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Export = 0, Import = 1 };

    explicit CWait(QWidget* parent = nullptr);
    QWidget* anchor();

    void setShowText(QString text);
    // Asks the questions and starts the worker; false when nothing was
    // started.
    bool toBegin(int mode);
    // Ours: the last import was committed to the database.
    bool importCommitted() const { return _importCommitted; }

public slots:
    void threadFinished();

private:
    bool mayTransfer();
    bool beginExport();
    bool beginImport();
    void start(CSQLOperating* worker);
    void restartService();

    QLabel* _label = nullptr;
    int _mode = Export;
    QPointer<CSQLOperating> _worker;
    bool _importCommitted = false;
};

// False for an empty path and for a file directly in the root folder.
YQMANAGEMENT_EXPORT bool canExportToThisPath(const QString& path);
