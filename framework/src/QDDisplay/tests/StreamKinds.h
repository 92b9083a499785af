// Streams of the kinds cameras and recorders send, for the stream-kind
// table: the generated clips cut into frames as they were sent, the changes
// senders and links make to them, and what the ffmpeg command line decodes
// and probes from the same bytes.
#pragma once

#include "ClipFrames.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace display_test {

using Frame = std::vector<uint8_t>;

inline std::string kindPath(const std::string& name)
{
    return testing_support::workDir() + "/media/kinds/" + name;
}

inline int nalTypeOf(const uint8_t* nal, bool hevc)
{
    return hevc ? (nal[0] >> 1) & 0x3F : nal[0] & 0x1F;
}

inline bool isParameterSetType(int type, bool hevc)
{
    return hevc ? type >= 32 && type <= 34 : type == 7 || type == 8;
}

// The access units of an Annex B stream with their bytes as sent: each
// starts at the start code (3 or 4 bytes) of its first NAL unit.
inline std::vector<Frame> framesAsSent(const std::vector<uint8_t>& s, bool hevc)
{
    std::vector<Frame> frames;
    size_t frameStart = 0;
    bool haveSlice = false;
    for (const Nal& nal : nalUnits(s)) {
        const uint8_t* p = s.data() + nal.begin;
        int type = nalTypeOf(p, hevc);
        bool slice = hevc ? type < 32 : (type >= 1 && type <= 5);
        bool firstSlice = slice && (hevc ? (p[2] & 0x80) != 0 : (p[1] & 0x80) != 0);
        bool prefix = hevc ? (type >= 32 && type <= 35) || type == 39 : type == 6 || type == 7 || type == 8 || type == 9;
        size_t codeStart = nal.begin - 3;
        if (codeStart > 0 && s[codeStart - 1] == 0)
            --codeStart;
        if (haveSlice && (prefix || firstSlice)) {
            frames.emplace_back(s.begin() + static_cast<long>(frameStart), s.begin() + static_cast<long>(codeStart));
            frameStart = codeStart;
            haveSlice = false;
        }
        haveSlice = haveSlice || slice;
    }
    if (frameStart < s.size())
        frames.emplace_back(s.begin() + static_cast<long>(frameStart), s.end());
    return frames;
}

// Every 4-byte start code becomes a 3-byte one.
inline Frame threeByteStartCodes(const Frame& frame)
{
    Frame out;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (i + 3 < frame.size() && frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 0 && frame[i + 3] == 1)
            continue;
        out.push_back(frame[i]);
    }
    return out;
}

inline void appendNal(Frame& frame, const Frame& source, const Nal& nal)
{
    static const uint8_t kStartCode[4] = {0, 0, 0, 1};
    frame.insert(frame.end(), kStartCode, kStartCode + 4);
    frame.insert(frame.end(), source.begin() + static_cast<long>(nal.begin), source.begin() + static_cast<long>(nal.end));
}

// Each parameter set in a frame of its own, before the rest of its access
// unit.
inline std::vector<Frame> separateParameterSets(const std::vector<Frame>& frames, bool hevc)
{
    std::vector<Frame> out;
    for (const Frame& frame : frames) {
        Frame rest;
        for (const Nal& nal : nalUnits(frame)) {
            if (isParameterSetType(nalTypeOf(frame.data() + nal.begin, hevc), hevc)) {
                out.emplace_back();
                appendNal(out.back(), frame, nal);
            } else {
                appendNal(rest, frame, nal);
            }
        }
        out.push_back(std::move(rest));
    }
    return out;
}

// Parameter sets only in the first frame that has them.
inline std::vector<Frame> parameterSetsOnce(const std::vector<Frame>& frames, bool hevc)
{
    std::vector<Frame> out;
    bool seen = false;
    for (const Frame& frame : frames) {
        Frame kept;
        bool here = false;
        for (const Nal& nal : nalUnits(frame)) {
            bool set = isParameterSetType(nalTypeOf(frame.data() + nal.begin, hevc), hevc);
            if (set && seen)
                continue;
            here = here || set;
            appendNal(kept, frame, nal);
        }
        seen = seen || here;
        out.push_back(std::move(kept));
    }
    return out;
}

// The parameter sets of the first frame that has them, each behind a
// 4-byte start code.
inline Frame firstParameterSets(const std::vector<Frame>& frames, bool hevc)
{
    for (const Frame& frame : frames) {
        Frame sets;
        for (const Nal& nal : nalUnits(frame)) {
            if (isParameterSetType(nalTypeOf(frame.data() + nal.begin, hevc), hevc))
                appendNal(sets, frame, nal);
        }
        if (!sets.empty())
            return sets;
    }
    return {};
}

// A bad link: every byte but the frame's first start code and NAL header
// is changed with the given chance.
inline std::vector<Frame> corrupt(const std::vector<Frame>& frames, double rate, unsigned seed)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution hit(rate);
    std::uniform_int_distribution<int> value(1, 255);
    std::vector<Frame> out = frames;
    for (Frame& frame : out) {
        for (size_t i = 5; i < frame.size(); ++i) {
            if (hit(random))
                frame[i] = static_cast<uint8_t>(frame[i] ^ value(random));
        }
    }
    return out;
}

inline std::string scratchFile(const std::string& name)
{
    return testing_support::workDir() + "/kinds_" + name;
}

inline void writeFile(const std::string& path, const std::vector<Frame>& frames)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const Frame& frame : frames)
        out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
}

// The pictures `ffmpeg -threads 1` decodes from the bytes, each shown once.
inline int ffmpegFrames(const std::vector<Frame>& frames, bool hevc, const std::string& name)
{
    std::string path = scratchFile(name + (hevc ? ".h265" : ".h264"));
    writeFile(path, frames);
    std::string command = std::string("ffmpeg -hide_banner -v quiet -nostdin -threads 1 -f ") + (hevc ? "hevc" : "h264") +
                          " -i '" + path + "' -fps_mode passthrough -f framecrc - 2>/dev/null";
    int count = 0;
    for (const std::string& line : commandLines(command)) {
        if (!line.empty() && line[0] != '#')
            ++count;
    }
    std::remove(path.c_str());
    return count;
}

// The presentation times of a file's pictures, in the order they are shown.
inline std::vector<long long> probedPts(const std::string& path)
{
    std::vector<long long> pts;
    for (const std::string& line : commandLines("ffprobe -v error -select_streams v:0 -show_entries frame=pts "
                                                "-of csv=p=0 '" + path + "' 2>/dev/null")) {
        if (!line.empty() && line != "N/A")
            pts.push_back(std::stoll(line));
    }
    return pts;
}

} // namespace display_test
