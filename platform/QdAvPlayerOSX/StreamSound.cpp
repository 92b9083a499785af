/*
 * Decodes the audio frames of one stream to samples at the output's fixed rate and queues them for
 * playing, reopening the decoder when a frame's codec or rate differs from what it is open for.
 */
#include "StreamSound.h"

#include <Logsmith/Logsmith.h>

namespace avplayer {

bool StreamSound::open(const std::string& streamName, std::string& error)
{
    return m_output.open(streamName, error);
}

void StreamSound::feed(int codecNumber, int sampleRate, const uint8_t* data, int size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool same = m_decoder.isOpen() && m_decoder.codecNumber() == codecNumber && m_decoder.sampleRate() == sampleRate;
    if (!same && !m_decoder.open(codecNumber, sampleRate, SoundOutput::kRate)) {
        if (m_refusedCodec != codecNumber) {
            m_refusedCodec = codecNumber;
            Jw_Write_Log(300, __FUNCTION__, "no decoder for audio codec %d: the sound is not played", codecNumber);
        }
        return;
    }
    // Emptied first so that the frame before is not played again when this one fails to decode.
    m_samples.clear();
    // A frame that does not decode costs its own sound only.
    m_decoder.decode(data, size, m_samples);
    m_output.write(m_samples.data(), m_samples.size());
}

void StreamSound::clear()
{
    m_output.clear();
}

} // namespace avplayer
