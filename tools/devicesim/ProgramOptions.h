// The command line of the simulated device program, read strictly: a
// malformed or out-of-range number is refused, not read as 0.
#pragma once

#include "DeviceSim.h"

#include <cstdint>
#include <string>

namespace devicesim {

struct ProgramOptions {
    DeviceSettings settings;
    int port = 0;
    int searchPort = -1;
    std::string clipPath;      // one clip for every channel
    std::string clipsDir;      // the clips made by --make-clips
    std::string makeClipsDir;  // make the clips and exit
    std::string controlPath;
    std::string recordingsDate;
    uint32_t recordingsDay = 0;
    int devices = 1;
    int fisheyeDevice = 0;     // 1-based; 0: none
    // Each device on a loopback address of its own (127.1.x.y), as devices
    // of a LAN are, instead of all on 127.0.0.1.
    bool spreadAddresses = false;
};

class ProgramOptionsParser {
public:
    // False for anything not understood (the caller prints Usage and exits 2).
    static bool Parse(int argc, char** argv, ProgramOptions& options);
    static const char* Usage();
    // A whole decimal number within [low, high].
    static bool ParseNumber(const char* text, long low, long high, long& value);
};

}  // namespace devicesim
