// What ffprobe reads of a written movie's first video stream: how many
// frames it holds and whether the first of them is a key frame. An export
// is checked against the frames it should hold this way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wardex_testing {

struct MovieFrames {
    // -1 when ffprobe could not read the file.
    int frames = -1;
    bool firstKey = false;
};

// One stream of a movie as ffprobe reads it.
struct MovieStream {
    std::string kind;      // "video", "audio"
    std::string codec;     // ffprobe's codec name
    double seconds = -1;   // its duration
};

class MovieProbe {
public:
    static bool installed();
    static MovieFrames videoFrames(const std::string& path);
    // The movie's "creation_time" tag as ffprobe prints it
    // ("2023-11-14T22:13:20.000000Z"); empty when it has none.
    static std::string creationTime(const std::string& path);
    // Every stream; empty when ffprobe could not read the file.
    static std::vector<MovieStream> streams(const std::string& path);
    // The MD5 of each decoded picture of the first video stream in
    // presentation order, as ffmpeg's framemd5 gives them (a clip's too).
    static std::vector<std::string> pictureMd5s(const std::string& path);
    // The MD5 of one picture laid out as framemd5 packs yuv420p: the three
    // planes, rows of their visible width, one after the other.
    static std::string yuv420Md5(const uint8_t* const planes[3], const int strides[3], int width, int height);
    // What GStreamer's discoverer and mediainfo say against the file: empty
    // when both read it without an error, else the complaint (a reader that
    // cannot be run is one).
    static std::string otherReadersComplaint(const std::string& path);
};

} // namespace wardex_testing
