// Test clips cut into frames as an access plug-in delivers them: one access
// unit per frame, every NAL unit behind a 4-byte start code, with a stream
// header that says codec, size, rate and a 40 ms time stamp step.
#pragma once

#include <TestPaths.h>
#include <qd/QdRecords.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace display_test {

// Loads a raw H.264 or H.265 file and turns it into ready input records: the bytes are split into
// NAL units, grouped into access units and wrapped with a header each. These two values are what
// the stream header carries as codec, and they also select the parsing rules. The last helpers run
// a command and read back its output, to inspect files with ffprobe.
constexpr int kCodecH264 = 96;
constexpr int kCodecH265 = 150;

inline std::string mediaPath(const std::string& name)
{
    return testing_support::workDir() + "/media/" + name;
}

inline std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Nal {
    size_t begin;   // first byte after the start code
    size_t end;
};

// Finds each 00 00 01 first, then ends a unit where the next start code begins.
inline std::vector<Nal> nalUnits(const std::vector<uint8_t>& s)
{
    std::vector<Nal> units;
    std::vector<size_t> starts;
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    }
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : s.size();
        // Drops the extra zero of a following 4-byte start code. In 0 0 0 1 67 42 0 0 0 1 68 the
        // starts are 4 and 10, so end goes from 7 to 6.
        while (end > starts[k] && s[end - 1] == 0)
            --end;
        units.push_back({starts[k], end});
    }
    return units;
}

// Cuts an Annex B stream into access units.
inline std::vector<std::vector<uint8_t>> accessUnits(const std::vector<uint8_t>& s, bool hevc)
{
    std::vector<std::vector<uint8_t>> units;
    std::vector<uint8_t> current;
    bool haveSlice = false;
    for (const Nal& nal : nalUnits(s)) {
        const uint8_t* p = s.data() + nal.begin;
        int type = hevc ? (p[0] >> 1) & 0x3F : p[0] & 0x1F;
        bool slice = hevc ? type < 32 : (type >= 1 && type <= 5);
        // A picture's first slice has its top payload bit set: in H.264 first macroblock 0 is
        // coded as a single 1 right after the one-byte header, in H.265 it is a flag after the
        // two-byte header.
        bool firstSlice = slice && (hevc ? (p[2] & 0x80) != 0 : (p[1] & 0x80) != 0);
        bool prefix = hevc ? (type >= 32 && type <= 35) || type == 39 : type == 6 || type == 7 || type == 8 || type == 9;
        // Parameter sets, delimiters and SEI belong to the picture that follows, so they cut only
        // once a slice has been collected. A second slice of the same picture does not cut.
        if (haveSlice && (prefix || firstSlice)) {
            units.push_back(std::move(current));
            // A moved-from vector has no guaranteed content, so it is emptied before reuse.
            current.clear();
            haveSlice = false;
        }
        static const uint8_t startCode[4] = {0, 0, 0, 1};
        current.insert(current.end(), startCode, startCode + 4);
        current.insert(current.end(), p, s.data() + nal.end);
        haveSlice = haveSlice || slice;
    }
    if (!current.empty())
        units.push_back(std::move(current));
    return units;
}

struct Clip {
    std::vector<std::vector<uint8_t>> frames;
    // Holds raw pointers: frames must stay unchanged as long as these are in use.
    std::vector<__tagQdDataParam> params;   // point into frames
    __tagQdStreamHeader header{};

    __tagQdDataParam* frame(size_t i) { return &params.at(i); }
    size_t size() const { return params.size(); }
};

inline std::unique_ptr<Clip> loadClip(const std::string& name, int codec, int width, int height)
{
    auto clip = std::make_unique<Clip>();
    // All frames are in place before the loop takes their addresses. An unreadable file gives a
    // clip of size 0, which the tests catch by checking the size.
    clip->frames = accessUnits(readFile(mediaPath(name)), codec == kCodecH265);
    clip->header.videoCodec = static_cast<uint8_t>(codec);
    clip->header.width = static_cast<uint16_t>(width);
    clip->header.height = static_cast<uint16_t>(height);
    clip->header.frameRate = 25;
    for (size_t i = 0; i < clip->frames.size(); ++i) {
        __tagQdDataParam param;
        std::memset(&param, 0, sizeof(param));
        param.header = clip->header;
        // 40 ms is one frame at 25 per second, so frame 3 is stamped 120.
        param.header.timeStamp = static_cast<uint32_t>(i * 40);
        param.data = clip->frames[i].data();
        param.length = static_cast<int32_t>(clip->frames[i].size());
        clip->params.push_back(param);
    }
    return clip;
}

// One line of a command's standard output per element.
inline std::vector<std::string> commandLines(const std::string& command)
{
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return lines;
    char buffer[512];
    // A line longer than 511 characters arrives as several elements.
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

// "key=value" lines of ffprobe about the first video stream of a file.
inline std::string probe(const std::string& path, const std::string& key)
{
    // Prints the bare value without its key. Counting frames makes ffprobe read the whole stream,
    // and its errors are discarded, so a failure shows as an empty string.
    std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=" + key +
                          " -of default=noprint_wrappers=1:nokey=1 '" + path + "' 2>/dev/null";
    std::vector<std::string> lines = commandLines(command);
    return lines.empty() ? std::string() : lines.front();
}

} // namespace display_test
