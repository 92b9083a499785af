// Sets the process's local time zone for one test and puts the previous
// setting back: Qt's local-time conversions read TZ each time.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

class ScopedLocalZone
{
public:
    explicit ScopedLocalZone(const char* zone)
        : _wasSet(qEnvironmentVariableIsSet("TZ")), _previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedLocalZone()
    {
        if (_wasSet)
            qputenv("TZ", _previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedLocalZone(const ScopedLocalZone&) = delete;
    ScopedLocalZone& operator=(const ScopedLocalZone&) = delete;

private:
    bool _wasSet;
    QByteArray _previous;
};
