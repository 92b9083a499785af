// The sound track of a recording: turns the audio frames of a player codec
// number (CodecIds.h) into the samples of a QuickTime sound track. G.711
// keeps its own codec (the file names u-law and A-law), AAC goes as it is
// without its ADTS headers (the track carries their configuration once),
// G.726, which QuickTime has no name for, is written as 16-bit PCM.
#pragma once

#include "AudioDecoder.h"

#include <cstdint>
#include <vector>

struct AVCodecParameters;

namespace avplayer {

class RecordedSound {
public:
    struct Piece {
        std::vector<uint8_t> bytes;
        int samples = 0;
    };

    // sampleRate 0 is the codec's usual rate; an AAC track learns its rate
    // and channels from the first frame. False for a codec the file cannot
    // carry, or a first AAC frame without an ADTS header.
    bool open(int codecNumber, int sampleRate, const uint8_t* first, int firstLength);
    int codecNumber() const { return m_codecNumber; }
    // Samples a second (the track's time base).
    int sampleRate() const { return m_rate; }
    // The track's description for the file's header.
    bool describe(AVCodecParameters* parameters) const;
    // The pieces of one audio frame, in order; false when nothing of it
    // could be taken (what could is in out).
    bool cut(const uint8_t* data, int length, std::vector<Piece>& out);

private:
    bool cutAdts(const uint8_t* data, int length, std::vector<Piece>& out);

    int m_codecNumber = 0;
    int m_rate = 0;
    int m_channels = 1;
    std::vector<uint8_t> m_config;    // AAC: the audio specific configuration
    AudioDecoder m_decoder;           // G.726
};

} // namespace avplayer
