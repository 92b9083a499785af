// A watchdog over the server service and the database service: it shows
// what their status says, runs a registration program or starts the
// service. The registration programs are settings of
// "WardexManagementConfig.ini" (section MONITOR, keys SERVER_REGISTRATION
// and DATABASE_REGISTRATION, beside the program as the management library's
// other settings); none is set by default, and then the service counts as
// one that does not exist. Nothing starts the poll timer but its owner.
#pragma once

#include "YqManagementGlobal.h"

#include <QObject>
#include <QString>

class QTimer;

class YQMANAGEMENT_EXPORT CMonitoringService : public QObject
{
    Q_OBJECT
public:
    explicit CMonitoringService(QObject* parent = nullptr);

    void ServiceStatus();

public slots:
    void MysqlStatus();

private:
    static QString registration(const char* key);
    void tell(const QString& text);

    QTimer* m_timer = nullptr;
};
