/*
 * Cuts a raw H.264 or H.265 byte stream into pictures. The stream is scanned for start codes, each
 * unit's header is classified as slice or not, and units are gathered until the next picture
 * begins. Each frame keeps its start codes and a key flag, whereas NalUnits returns the bare
 * payloads.
 */
#include "ClipFrames.h"

#include <fstream>
#include <sstream>

namespace cloudsim {

namespace {

struct Unit {
    size_t start;  // the start code
    size_t payload;
};

// Looks for 0 0 1 and takes one zero before it into the start code. For the bytes 0 0 0 1 0x67 the
// match is at i = 1, giving start 0 and payload 4.
std::vector<Unit> units(const std::string& s)
{
    std::vector<Unit> found;
    // Written as a sum because size() - 3 would wrap around for a string shorter than three bytes.
    for (size_t i = 0; i + 3 <= s.size(); ++i) {
        if (s[i] != 0 || s[i + 1] != 0)
            continue;
        if (s[i + 2] == 1) {
            size_t start = (i > 0 && s[i - 1] == 0) ? i - 1 : i;
            found.push_back({start, i + 3});
            i += 2;
        }
    }
    return found;
}

// (is a slice, starts a new picture, is a key picture)
void classify(const std::string& s, const Unit& u, ClipFrames::Codec codec, bool& vcl, bool& first, bool& key)
{
    vcl = first = key = false;
    // A start code at the very end of the stream has no header byte to read.
    if (u.payload >= s.size())
        return;
    unsigned char h = static_cast<unsigned char>(s[u.payload]);
    if (codec == ClipFrames::H264) {
        // The type is the low five bits: 0x65 gives 5, a key slice; 0x41 gives 1, another slice;
        // 0x67 gives 7, a parameter set and no slice.
        int type = h & 0x1F;
        vcl = type >= 1 && type <= 5;
        key = type == 5;
        // first_mb_in_slice == 0 is the single bit 1.
        first = vcl && u.payload + 1 < s.size() && (static_cast<unsigned char>(s[u.payload + 1]) & 0x80) != 0;
        return;
    }
    // H.265 has a two-byte header with the type in bits 1 to 6 of the first: 0x26 gives 19, a key
    // slice, and 0x40 gives 32, no slice. The first-slice flag is therefore the top bit of the
    // third byte.
    int type = (h >> 1) & 0x3F;
    vcl = type <= 31;
    key = type >= 16 && type <= 21;
    first = vcl && u.payload + 2 < s.size() && (static_cast<unsigned char>(s[u.payload + 2]) & 0x80) != 0;
}

}  // namespace

bool ClipFrames::Load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::stringstream bytes;
    bytes << file.rdbuf();
    // The name alone decides the codec, case included; any other ending is read as H.264.
    bool hevc = path.size() > 5 && (path.compare(path.size() - 5, 5, ".h265") == 0 ||
                                    path.compare(path.size() - 5, 5, ".hevc") == 0);
    Split(bytes.str(), hevc ? H265 : H264);
    return !_frames.empty();
}

std::vector<std::string> ClipFrames::NalUnits(const std::string& bytes)
{
    std::vector<Unit> list = units(bytes);
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i) {
        // A unit ends where the next start code begins, the last one at the end of the bytes.
        size_t end = i + 1 < list.size() ? list[i + 1].start : bytes.size();
        out.push_back(bytes.substr(list[i].payload, end - list[i].payload));
    }
    return out;
}

void ClipFrames::Split(const std::string& stream, Codec codec)
{
    _codec = codec;
    _frames.clear();
    std::vector<Unit> list = units(stream);
    size_t frameStart = 0;
    bool haveSlice = false;
    bool frameKey = false;
    for (size_t i = 0; i < list.size(); ++i) {
        bool vcl, first, key;
        classify(stream, list[i], codec, vcl, first, key);
        // A new picture begins with its first slice or with what precedes
        // it (parameter sets, delimiters, SEI) once a slice has been seen.
        bool boundary = haveSlice && (first || !vcl);
        // For parameter sets, key slice, plain slice, the sets do not cut, as no slice has been
        // seen yet, so they stay with the key slice; the plain slice then starts the second frame.
        if (boundary) {
            _frames.push_back({stream.substr(frameStart, list[i].start - frameStart), frameKey});
            frameStart = list[i].start;
            haveSlice = false;
            frameKey = false;
        }
        if (vcl) {
            haveSlice = true;
            // One key slice is enough to mark a picture of several slices as key.
            frameKey = frameKey || key;
        }
    }
    // No later unit closes the last frame, so it is added here. A stream without a start code
    // gives no frames, and Load then returns false.
    if (frameStart < stream.size() && !list.empty())
        _frames.push_back({stream.substr(frameStart), frameKey});
}

}  // namespace cloudsim
