// The latest parameter sets of a stream (SPS and PPS; VPS too for H.265),
// learnt from every frame that carries one. Senders put them in frames of
// their own or send them only once; a recording started later still needs
// them for its file header.
#pragma once

#include <NalUnits.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace avplayer {

class ParameterSetStore {
public:
    explicit ParameterSetStore(videobitstream::Codec codec) : m_codec(codec) {}

    // Takes the parameter sets of a frame; those of one kind replace the
    // earlier ones of that kind.
    void learn(const uint8_t* data, size_t size);
    // True once every kind the codec needs is known.
    bool complete() const;
    // All of them, each behind a 4-byte start code, in the order a file
    // header lists them (VPS, SPS, PPS).
    std::vector<uint8_t> bytes() const;

private:
    videobitstream::Codec m_codec;
    std::map<int, std::vector<uint8_t>> m_sets;   // by NAL unit type
};

} // namespace avplayer
