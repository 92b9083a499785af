// The user pages' reads of the shared-data library's client object: the
// logged-in user's full record, the user list, one user, a user's channel
// rights. Every list is released before the call returns; without a client
// object every read comes back empty.
#pragma once

#include "YqManagementGlobal.h"

#include <qd/QdRecords.h>
#include <sharedata/CRightsCamera.h>

#include <string>
#include <vector>

class YQMANAGEMENT_EXPORT UserDirectory
{
public:
    // The record the client holds for the login, overlaid by the last
    // listed user of the same name (the list carries the stored rights);
    // *listed whether the user list came back and held him.
    static __tagQdUserInfo currentUser(bool* listed = nullptr);
    // The same from a user list read before; *listed whether it held him.
    static __tagQdUserInfo currentUserIn(const std::vector<__tagQdUserInfo>& users, bool* listed = nullptr);
    // Every user, in list order; *listed false when no list came back.
    static std::vector<__tagQdUserInfo> allUsers(bool* listed = nullptr);
    // The last listed record with that GUID; false when none came back.
    static bool userByGuid(const std::string& guid, __tagQdUserInfo* user);
    // The last record with that GUID in a user list read before.
    static bool userByGuidIn(const std::vector<__tagQdUserInfo>& users, const std::string& guid, __tagQdUserInfo* user);
    // The user's channel-rights records (request 505 or 504), only those
    // whose user GUID is the user's, in list order.
    static std::vector<__tagQdUserChannelRights> channelRights(const std::string& userGuid, int request);
    // The same records as request 505 gives, each with its camera, in one
    // read; *anyChannel whether any channel is stored.
    static std::vector<CRightsCamera> rightsCameras(const std::string& userGuid, bool* anyChannel);

    static std::string guidOf(const __tagQdUserInfo& user);
    static std::string nameOf(const __tagQdUserInfo& user);
};
