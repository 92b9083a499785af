// The session's alarm scope read: the layout follows the login.
#include "CClient.h"

namespace netaccess_zul {

int CClient::GetAlarmScope(int channel, QD_ALARM_SCOPE* scope)
{
    return OnCommandChannel([&](CLoginAccess& access) {
        return access.EncryptedLogin() ? access.GetNvrAlarmScope(channel, scope) : access.GetAlarmScope(channel, scope);
    });
}

}  // namespace netaccess_zul
