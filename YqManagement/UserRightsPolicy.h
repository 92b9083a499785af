// Who may do what on the user pages, by the logged-in user's type: which
// users he sees, edits and deletes, which types he creates, and which
// rights he may give. A Super User may do everything but delete himself;
// an Administrator sees, edits and deletes Operators and edits himself; an
// Operator sees and edits only himself. Nobody but a Super User gives a
// right he lacks himself. A system account (the storage push's) is shown
// but neither edited nor deleted by anyone. The database holds to the
// same rules whatever is sent to it.
#pragma once

#include "YqManagementGlobal.h"

#include <qd/QdRecords.h>

#include <QString>

#include <vector>

class YQMANAGEMENT_EXPORT UserRightsPolicy
{
public:
    // "Super User", "Administrator", "Operator", "System Account", translated
    // in the context; empty for any other type.
    static QString typeName(const char* context, int type);

    static bool isSuperUser(const __tagQdUserInfo& user);
    static bool isSystemAccount(const __tagQdUserInfo& user);
    static bool sameUser(const __tagQdUserInfo& a, const __tagQdUserInfo& b);

    // The page lists the user.
    static bool maySee(const __tagQdUserInfo& me, const __tagQdUserInfo& other);
    static bool mayEdit(const __tagQdUserInfo& me, const __tagQdUserInfo& target);
    static bool mayDelete(const __tagQdUserInfo& me, const __tagQdUserInfo& target);
    // The types of the add dialog's list, in its order.
    static std::vector<int> creatableTypes(const __tagQdUserInfo& me);

    // The user-level rights the target ends with: each flag as asked, but
    // switched on only when it was on already or me holds it.
    static __tagQdUserRights capUserRights(const __tagQdUserInfo& me, const __tagQdUserRights& had,
                                           const __tagQdUserRights& asked);
    // The same for one camera's 19 flags against me's own record on that
    // camera (null: he holds none there).
    static void capChannelRights(const __tagQdUserInfo& me, const __tagQdUserChannelRights* mine,
                                 const __tagQdUserChannelRights& had, __tagQdUserChannelRights& asked);
};
