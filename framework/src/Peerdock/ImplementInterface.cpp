/*
 * Holds the alarm callback and device record shared by derived device classes, and starts the
 * plain records at zero so that no field is read unset.
 */
#include "ImplementInterface.h"

#include "P2PImplementNew.h"

#include <qd/QdBase.h>

namespace netaccess_p2p {

ImplementInterface::ImplementInterface()
{
    qd::zeroFill(m_search);
    qd::zeroFill(m_basicInfo);
}

int ImplementInterface::SetAlarmCallback(QdEventCallback callback, void* user)
{
    m_eventCallback = callback;
    m_eventUser = user;
    return 0;
}

void ImplementInterface::SetDeviceBasicInfo(const __tagP2PDeviceBasicInfo* info)
{
    if (info != nullptr)
        m_basicInfo = *info;
}

int ImplementInterface::GetDeviceBasicInfo(const char*, const char*, __tagP2PDeviceBasicInfo* info)
{
    if (info != nullptr)
        qd::zeroFill(*info);
    return -1;
}

int ImplementInterface::GetP2PType(const char* user, const char* password)
{
    // Zeroed first, so a lookup that writes nothing leaves code at 0 and the result is 0.
    __tagP2PDeviceBasicInfo info;
    qd::zeroFill(info);
    P2PImplementNew::GetDeviceBasicInfo(user, password, &info);
    return info.code == 1 ? 1 : 0;
}

}  // namespace netaccess_p2p
