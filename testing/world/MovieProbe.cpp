/*
 * Learns what a movie file holds by running ffprobe, ffmpeg and two other readers and parsing the
 * text they print. Each call runs its own processes through ProgramRun and keeps nothing for the
 * next one. Where the tool fails or runs out of time, the caller gets an empty or default result,
 * except from otherReadersComplaint, where an empty result means success. yuv420Md5 runs no
 * program: it hashes a picture in memory so that the result can be compared with an entry of
 * pictureMd5s.
 */
#include "MovieProbe.h"

#include "ProgramRun.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

extern "C" {
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

namespace wardex_testing {

namespace {

using namespace std::chrono_literals;

// The first line of what ffprobe printed; empty when it failed.
std::string firstLine(const std::vector<std::string>& arguments)
{
    std::string output;
    // Not only a failing exit is nonzero: a program that cannot be started gives 127 and one past
    // its time kNotExited.
    if (ProgramRun::run(arguments, 120s, ProgramOptions(), &output) != 0)
        return {};
    const size_t end = output.find('\n');
    return end == std::string::npos ? output : output.substr(0, end);
}

} // namespace

bool MovieProbe::installed()
{
    return ProgramRun::run({"ffprobe", "-version"}, 30s, ProgramOptions(), nullptr) == 0;
}

MovieFrames MovieProbe::videoFrames(const std::string& path)
{
    MovieFrames probed;
    const std::string count =
        firstLine({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=nb_read_frames", "-of", "default=noprint_wrappers=1:nokey=1", path});
    // Only plain digits are taken as a count; an empty answer or a text such as "N/A" leaves
    // frames at -1.
    if (!count.empty() && count.find_first_not_of("0123456789") == std::string::npos)
        probed.frames = std::atoi(count.c_str());
    // The interval ends after one packet, so the movie is not read to its end for the flag of its
    // first frame.
    const std::string first = firstLine({"ffprobe", "-v", "error", "-select_streams", "v:0", "-read_intervals",
                                         "%+#1", "-show_entries", "frame=key_frame", "-of", "csv=p=0", path});
    // Side data of the frame may follow its flag.
    probed.firstKey = first.substr(0, first.find(',')) == "1";
    return probed;
}

std::string MovieProbe::creationTime(const std::string& path)
{
    return firstLine({"ffprobe", "-v", "error", "-show_entries", "format_tags=creation_time", "-of",
                      "default=noprint_wrappers=1:nokey=1", path});
}

std::vector<MovieStream> MovieProbe::streams(const std::string& path)
{
    std::string output;
    if (ProgramRun::run({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type,codec_name,duration", "-of",
                         "csv=p=0", path},
                        120s, ProgramOptions(), &output) != 0)
        return {};
    std::vector<MovieStream> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        MovieStream stream;
        std::string seconds;
        // ffprobe prints the fields in its own order, not in the order asked for: the codec comes
        // before the kind, as in "h264,video,10.000000".
        std::getline(fields, stream.codec, ',');
        std::getline(fields, stream.kind, ',');
        std::getline(fields, seconds, ',');
        // Some containers give a stream no duration; -1 keeps that apart from a real length of 0.
        stream.seconds = seconds.empty() || seconds == "N/A" ? -1 : std::atof(seconds.c_str());
        found.push_back(stream);
    }
    return found;
}

std::vector<std::string> MovieProbe::pictureMd5s(const std::string& path)
{
    std::string output;
    // passthrough neither repeats nor drops frames to even out the rate, so there is one hash per
    // decoded picture. The fixed pixel format makes the hashes comparable with those of yuv420Md5.
    if (ProgramRun::run({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough", "-pix_fmt",
                         "yuv420p", "-f", "framemd5", "-"},
                        300s, ProgramOptions(), &output) != 0)
        return {};
    std::vector<std::string> md5s;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // The hash is the last field of a line and may have spaces before it. Without a comma,
        // comma + 1 wraps to 0 and the search is still valid; the test below then drops the line.
        const size_t comma = line.rfind(',');
        const size_t begin = line.find_first_not_of(' ', comma + 1);
        if (comma != std::string::npos && begin != std::string::npos)
            md5s.push_back(line.substr(begin));
    }
    return md5s;
}

std::string MovieProbe::yuv420Md5(const uint8_t* const planes[3], const int strides[3], int width, int height)
{
    AVMD5* md5 = av_md5_alloc();
    if (md5 == nullptr)
        return {};
    av_md5_init(md5);
    for (int plane = 0; plane < 3; ++plane) {
        // The two colour planes have half the size, rounded up: a picture 5 wide has colour rows
        // of 3 bytes.
        const int w = plane == 0 ? width : (width + 1) / 2;
        const int h = plane == 0 ? height : (height + 1) / 2;
        // Rows are hashed one at a time and only w bytes of each, so padding between the width and
        // the stride does not change the sum.
        for (int row = 0; row < h; ++row)
            av_md5_update(md5, planes[plane] + static_cast<ptrdiff_t>(row) * strides[plane], static_cast<size_t>(w));
    }
    uint8_t sum[16];
    av_md5_final(md5, sum);
    av_free(md5);
    // 32 digits and the closing zero. Each snprintf also writes a zero, which the next pair
    // overwrites.
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", sum[i]);
    return text;
}

std::string MovieProbe::otherReadersComplaint(const std::string& path)
{
    // Both readers are installed by the set-up: a missing one is a complaint,
    // not a check passed without reading the file.
    std::string output;
    // The exit status alone does not decide: the printed text is searched too, and "rror" matches
    // both "Error" and "error".
    if (ProgramRun::run({"gst-discoverer-1.0", path}, 120s, ProgramOptions(), &output) != 0 ||
        output.find("Done discovering") == std::string::npos || output.find("rror") != std::string::npos ||
        output.find("Missing plugins") != std::string::npos)
        return "gst-discoverer-1.0: " + output;
    // A program that cannot be started leaves output untouched, so without this the mediainfo
    // complaint would carry the text of the reader before it.
    output.clear();
    if (ProgramRun::run({"mediainfo", path}, 120s, ProgramOptions(), &output) != 0 ||
        output.find("Video") == std::string::npos)
        return "mediainfo: " + output;
    return {};
}

} // namespace wardex_testing
