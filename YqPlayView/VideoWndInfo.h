// The state a video window reports to its grid and the pages around it. The
// record lives inside the window and stays valid while the window exists.
#pragma once

#include <yq/YqTypes.h>

namespace YQ {

struct _VIDEO_WND_INFO {
    // The window's own channel record, whose first member is the channel
    // GUID text (empty while the window has no camera).
    char* channelGuid = nullptr;
    int playControlType = PlayControlNone;
    bool playing = false;
    int playTime = 11111; // seconds since 1970
    int playSpeed = PlaySpeed1_1;
};

} // namespace YQ
