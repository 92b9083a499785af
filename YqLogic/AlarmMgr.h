// A process-wide object without behaviour of its own; the locator creates it
// on request.
#pragma once

#include "YqLogicGlobal.h"

#include <QObject>

class YQLOGIC_EXPORT AlarmMgr : public QObject
{
    Q_OBJECT

public:
    explicit AlarmMgr(QObject* parent = nullptr);
    ~AlarmMgr() override;
};
