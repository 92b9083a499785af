// The data rate of a stream as the title bar shows it: bits per second in
// Mbps, Kbps or bps with one decimal, truncated, and a trailing blank.
#pragma once

#include "YqPlayViewGlobal.h"

#include <QString>

class YQPLAYVIEW_EXPORT BitRateText
{
public:
    // A rate the SDK cannot mean (not a number, infinite, negative, or more
    // bits per second than an int holds) reads "0 bps ".
    static QString format(double bytesPerSecond);
};
