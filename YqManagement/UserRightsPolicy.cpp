/*
 * Answers the user pages' permission questions by comparing the logged-in user's record with the
 * target's. The yes-or-no rules switch on the user type, with sameUser deciding by GUID whether
 * the two are one person. The two capping methods find the first flag byte of each record with
 * flagsOf and let cap walk the flags in step. No state is held, so each answer rests on the
 * records passed in.
 */
#include "UserRightsPolicy.h"

#include <qd/QdEnums.h>

#include <QCoreApplication>

#include <cstddef>

namespace {

// These counts tell cap how many bytes to walk from the first flag, so they must equal the run of
// one-byte flags in the records. A larger count would reach into the fields behind them.
constexpr size_t kUserFlags = 6;
constexpr size_t kChannelFlags = 19;

uint8_t* flagsOf(__tagQdUserRights& rights)
{
    return &rights.SharedViews;
}

const uint8_t* flagsOf(const __tagQdUserRights& rights)
{
    return &rights.SharedViews;
}

uint8_t* flagsOf(__tagQdUserChannelRights& rights)
{
    return &rights.Access;
}

const uint8_t* flagsOf(const __tagQdUserChannelRights& rights)
{
    return &rights.Access;
}

// Flags laid out one byte each, in their records' order.
void cap(const uint8_t* mine, const uint8_t* had, uint8_t* asked, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // Asked 1, had 0, mine 1 gives 1; asked 1, had 0, mine 0 gives 0; asked 0 gives 0 even
        // where the flag was on. A null mine leaves only the flags the target already had.
        const bool allowed = had[i] != 0 || (mine != nullptr && mine[i] != 0);
        asked[i] = asked[i] != 0 && allowed ? 1 : 0;
    }
}

} // namespace

QString UserRightsPolicy::typeName(const char* context, int type)
{
    switch (type) {
    case QD_USER_SUPER:
        return QCoreApplication::translate(context, "Super User");
    case QD_USER_ADMINISTRATOR:
        return QCoreApplication::translate(context, "Administrator");
    case QD_USER_OPERATOR:
        return QCoreApplication::translate(context, "Operator");
    case QD_USER_SYSTEM:
        return QCoreApplication::translate(context, "System Account");
    default:
        return QString();
    }
}

bool UserRightsPolicy::isSuperUser(const __tagQdUserInfo& user)
{
    return user.userType == QD_USER_SUPER;
}

bool UserRightsPolicy::sameUser(const __tagQdUserInfo& a, const __tagQdUserInfo& b)
{
    const std::string guid = qd::readText(a.guid);
    // Two records without a GUID, such as zeroed ones, do not count as the same user.
    return !guid.empty() && guid == qd::readText(b.guid);
}

bool UserRightsPolicy::maySee(const __tagQdUserInfo& me, const __tagQdUserInfo& other)
{
    // Seeing compares user names, while editing and deleting compare GUIDs through sameUser.
    const bool self = qd::readText(me.userName) == qd::readText(other.userName);
    switch (me.userType) {
    case QD_USER_SUPER:
        return true;
    case QD_USER_ADMINISTRATOR:
        return self || other.userType == QD_USER_OPERATOR;
    case QD_USER_OPERATOR:
        return self;
    default:
        return false;
    }
}

bool UserRightsPolicy::isSystemAccount(const __tagQdUserInfo& user)
{
    return user.userType == QD_USER_SYSTEM;
}

bool UserRightsPolicy::mayEdit(const __tagQdUserInfo& me, const __tagQdUserInfo& target)
{
    // Tested before the switch, so that a Super User is refused as well.
    if (isSystemAccount(target))
        return false;
    switch (me.userType) {
    case QD_USER_SUPER:
        return true;
    case QD_USER_ADMINISTRATOR:
        return sameUser(me, target) || target.userType == QD_USER_OPERATOR;
    case QD_USER_OPERATOR:
        return sameUser(me, target);
    default:
        return false;
    }
}

bool UserRightsPolicy::mayDelete(const __tagQdUserInfo& me, const __tagQdUserInfo& target)
{
    // Comes before the type tests, because the Super User branch below would otherwise let him
    // delete himself.
    if (sameUser(me, target) || isSystemAccount(target))
        return false;
    if (me.userType == QD_USER_SUPER)
        return true;
    return me.userType == QD_USER_ADMINISTRATOR && target.userType == QD_USER_OPERATOR;
}

std::vector<int> UserRightsPolicy::creatableTypes(const __tagQdUserInfo& me)
{
    if (me.userType == QD_USER_SUPER)
        return {QD_USER_OPERATOR, QD_USER_ADMINISTRATOR};
    if (me.userType == QD_USER_ADMINISTRATOR)
        return {QD_USER_OPERATOR};
    return {};
}

__tagQdUserRights UserRightsPolicy::capUserRights(const __tagQdUserInfo& me, const __tagQdUserRights& had,
                                                  const __tagQdUserRights& asked)
{
    // Starts from a full copy of what was asked, so the fields outside the six flags pass through
    // unchanged.
    __tagQdUserRights result = asked;
    if (!isSuperUser(me))
        cap(flagsOf(me.rights), flagsOf(had), flagsOf(result), kUserFlags);
    return result;
}

void UserRightsPolicy::capChannelRights(const __tagQdUserInfo& me, const __tagQdUserChannelRights* mine,
                                        const __tagQdUserChannelRights& had, __tagQdUserChannelRights& asked)
{
    if (isSuperUser(me))
        return;
    cap(mine != nullptr ? flagsOf(*mine) : nullptr, flagsOf(had), flagsOf(asked), kChannelFlags);
}
