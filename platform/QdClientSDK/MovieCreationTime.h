// Writes the time a finished movie begins into its header boxes (mvhd, and
// each track's tkhd and mdhd), where players and ffprobe read
// "creation_time". An export starts at the key frame before its range and
// its stamps count from 0, so this is the one place a viewer can learn
// what wall-clock time the first picture shows.
#pragma once

#include <cstdint>
#include <string>

namespace qdsdk {

class MovieCreationTime {
public:
    // Seconds since 1970 (UTC). False when the file holds no movie header
    // (it is left as it was then) or a header could not be written.
    static bool stamp(const std::string& path, uint32_t unixSeconds);
};

} // namespace qdsdk
