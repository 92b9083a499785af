/*
 * Answers a right query by fetching a rights record from the client object and reading one byte of
 * it. The byte's place is the distance of the right's number from the first of its group, so the
 * enum and the fields of the record must keep the same order.
 */
#include "QdRightHelper.h"

#include <sharedata/CClient.h>

#include <QtGlobal>

#include <cstddef>

bool QdRightHelper::_enableRightControl = true;

bool QdRightHelper::haveRight(YQ::RightOperation op)
{
    if (!_enableRightControl)
        return true;
    if (op < YQ::SharedViews || op > YQ::ManagementAccess) {
        qWarning("QdRightHelper::haveRight(): %d is no user right", static_cast<int>(op));
        return false;
    }
    __tagQdUserRights rights;
    // Without a client the zeros stay, and the right is reported as not held.
    qd::zeroFill(rights);
    if (CClient* client = CClient::GetInstence())
        client->GetUserRights(&rights);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&rights);
    // A number two above SharedViews reads the byte two after that field.
    return bytes[offsetof(__tagQdUserRights, SharedViews) + (op - YQ::SharedViews)] != 0;
}

bool QdRightHelper::haveRight(char* channelGuid, YQ::RightOperation op)
{
    if (!_enableRightControl)
        return true;
    if (op < YQ::Access || op > YQ::SubscriptionAlarm) {
        qWarning("QdRightHelper::haveRight(): %d is no channel right", static_cast<int>(op));
        return false;
    }
    __tagQdUserChannelRights rights;
    qd::zeroFill(rights);
    CClient* client = CClient::GetInstence();
    if (client != nullptr && channelGuid != nullptr)
        client->GetChannelRightsParam(channelGuid, &rights);
    // The 19 flags follow one another from Access on, in right-number order.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&rights);
    return bytes[offsetof(__tagQdUserChannelRights, Access) + (op - YQ::Access)] != 0;
}
