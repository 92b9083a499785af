// The camera texts of the user dialogs: the device's name, "_" and the
// channel's number counted from 1 (channel 0 of a device named Gate reads
// Gate_1).
#pragma once

#include "YqManagementGlobal.h"

#include <QString>

#include <string>

class YQMANAGEMENT_EXPORT CameraTexts
{
public:
    // deviceName empty when the channel's device is not listed; number
    // counted from 0.
    static QString of(const std::string& deviceName, int number);
};
