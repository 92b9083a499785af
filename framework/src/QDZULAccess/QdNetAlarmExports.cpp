// The alarm exports that condense the alarm scope and the camera-layout
// alarm properties into small byte masks, built on the other alarm exports.
#include "QDZULAccess.h"

#include "ConfigBodies.h"

#include <cstring>

extern "C" {

int QD_NET_GetAlarmScopeV2(int loginHandle, char* masks)
{
    if (masks == nullptr)
        return -1;
    QD_ALARM_SCOPE scope;
    std::memset(&scope, 0, sizeof(scope));
    int result = QD_NET_GetAlarmScope(loginHandle, &scope);
    if (result == 0)
        netaccess_zul::AlarmScopeMasks(scope, masks);
    return result;
}

int QD_NET_GetAlarmPropertyV2(int loginHandle, unsigned char* summary)
{
    if (summary == nullptr)
        return -1;
    QD_ALARM_PROPERTY property;
    std::memset(&property, 0, sizeof(property));
    int count = 0;
    int result = QD_NET_GetAlarmProperty(loginHandle, 1, &property, 1, &count);
    if (result == 0)
        netaccess_zul::AlarmSummary(property, summary);
    return result;
}

int QD_NET_SetAlarmPropertyV2(int loginHandle, unsigned char* summary)
{
    if (summary == nullptr)
        return -1;
    QD_ALARM_PROPERTY property;
    netaccess_zul::AlarmFromSummary(summary, property);
    return QD_NET_SetAlarmProperty(loginHandle, &property, 1);
}

}  // extern "C"
