// A channel-rights record with what names its camera, as one read of the
// configuration database gives it: whether the record's channel exists,
// that channel's number (counted from 0) and its device's name (empty
// without a device).
#pragma once

#include <qd/QdRecords.h>

#include <string>

struct CRightsCamera {
    CRightsCamera() { qd::zeroFill(rights); }

    __tagQdUserChannelRights rights;
    bool channelListed = false;
    int channelNumber = 0;
    std::string deviceName;
};
