// Whether the logged-in user holds a right: a user-level right (1-6) or a
// right on one channel (7-25), read fresh from the shared-data library's
// client object on every call. Without a client object nothing is held;
// with right control off everything is. GUI thread.
#pragma once

#include "YqLogicGlobal.h"

#include <yq/YqTypes.h>

class YQLOGIC_EXPORT QdRightHelper
{
public:
    static bool haveRight(YQ::RightOperation op);
    static bool haveRight(char* channelGuid, YQ::RightOperation op);

    static bool _enableRightControl;
};
