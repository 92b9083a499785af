// What ffprobe reads of a written movie's first video stream: how many
// frames it holds and whether the first of them is a key frame. An export
// is checked against the frames it should hold this way.
#pragma once

#include <string>

namespace wardex_testing {

struct MovieFrames {
    // -1 when ffprobe could not read the file.
    int frames = -1;
    bool firstKey = false;
};

class MovieProbe {
public:
    static bool installed();
    static MovieFrames videoFrames(const std::string& path);
};

} // namespace wardex_testing
