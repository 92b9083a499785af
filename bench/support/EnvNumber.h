// A positive whole number from the environment, or the fallback when the
// variable is unset, not a number or not above zero.
#pragma once

#include <cstdlib>

inline int envNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}
