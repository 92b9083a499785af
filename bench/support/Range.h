// The lowest and highest of a figure over a benchmark's rounds (figures
// may be negative, such as a difference of two).
#pragma once

#include <algorithm>

namespace benchsupport {

struct Range {
    double low = 1e300;
    double high = -1e300;
    void Add(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
};

} // namespace benchsupport
