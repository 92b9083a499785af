// The one- and five-minute load averages, recorded beside every figure so
// that a round taken on a busy machine shows as such.
#pragma once

#include <fstream>
#include <string>

inline std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    std::string five;
    in >> one >> five;
    return one + " " + five;
}
