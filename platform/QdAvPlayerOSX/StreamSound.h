// The sound of one stream player while its sound is open: each audio frame
// is decoded (the decoder follows the frames' codec and rate) and queued
// for the sound output.
#pragma once

#include "AudioDecoder.h"
#include "SoundOutput.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace avplayer {

class StreamSound {
public:
    // False when no sound server takes the stream; error says why.
    bool open(const std::string& streamName, std::string& error);
    // One audio frame: codec number and sample rate as the frame states
    // them (see CodecIds.h). Frames of a codec without a decoder are not
    // played; that is logged once per codec.
    void feed(int codecNumber, int sampleRate, const uint8_t* data, int size);
    // Drops the sound not played yet (a seek, a pause).
    void clear();

private:
    std::mutex m_mutex;                // the decoder: frames come from the feeding thread
    AudioDecoder m_decoder;
    std::vector<int16_t> m_samples;
    int m_refusedCodec = 0;
    SoundOutput m_output;
};

} // namespace avplayer
