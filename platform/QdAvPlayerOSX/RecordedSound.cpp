/*
 * Turns sound as it arrives into pieces for a recorded track, each with its sample count. open
 * settles rate and channels from the caller's values or, for AAC, from the first ADTS header;
 * describe then fills the track's codec parameters and cut converts the data, so open has to come
 * first. G.711 passes through unchanged, G.726 is decoded to 16-bit PCM, and AAC frames lose their
 * ADTS headers, whose content moves into the track's configuration bytes.
 */
#include "RecordedSound.h"

#include "CodecIds.h"
#include "FfmpegPtr.h"

#include <cstring>

namespace avplayer {
namespace {

constexpr int kTelephoneRate = 8000;
constexpr int kAacFrameSamples = 1024;
constexpr size_t kAdtsHeader = 7;
constexpr int kAdtsRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

struct AdtsHeader {
    int objectType = 0;
    int rateIndex = 0;
    int channels = 0;
    size_t headerSize = 0;
    size_t frameSize = 0;
    int blocks = 0;
};

// The ADTS header at data, when one is there and its frame fits.
bool readAdts(const uint8_t* data, size_t size, AdtsHeader& header)
{
    // A frame starts with twelve set bits, the sync word. Seven bytes are the header without a
    // checksum, the least that can be read here.
    if (size < kAdtsHeader || data[0] != 0xFF || (data[1] & 0xF0) != 0xF0)
        return false;
    bool protectionAbsent = (data[1] & 0x01) != 0;
    header.objectType = ((data[2] >> 6) & 0x03) + 1;
    header.rateIndex = (data[2] >> 2) & 0x0F;
    header.channels = ((data[2] & 0x01) << 2) | ((data[3] >> 6) & 0x03);
    // The 13-bit length is spread over three bytes and includes the header. With the low bits of
    // byte 3 at 0, byte 4 at 0x20 and byte 5 at 0x40, it is 256 + 2 = 258.
    header.frameSize = (static_cast<size_t>(data[3] & 0x03) << 11) | (static_cast<size_t>(data[4]) << 3) |
                       (static_cast<size_t>(data[5]) >> 5);
    header.blocks = (data[6] & 0x03) + 1;
    header.headerSize = protectionAbsent ? kAdtsHeader : kAdtsHeader + 2;
    // Rate indexes 13 to 15 have no entry in the table, and channel number 0 gives no count to
    // describe the track with.
    if (header.rateIndex >= static_cast<int>(sizeof(kAdtsRates) / sizeof(kAdtsRates[0])) || header.channels == 0)
        return false;
    return header.frameSize > header.headerSize && header.frameSize <= size;
}

} // namespace

bool RecordedSound::open(int codecNumber, int sampleRate, const uint8_t* first, int firstLength)
{
    AVCodecID id = avAudioCodecOf(codecNumber);
    m_codecNumber = codecNumber;
    m_rate = sampleRate > 0 ? sampleRate : kTelephoneRate;
    m_channels = 1;
    if (id == AV_CODEC_ID_PCM_MULAW || id == AV_CODEC_ID_PCM_ALAW)
        return true;
    if (id == AV_CODEC_ID_ADPCM_G726)
        return m_decoder.open(codecNumber, m_rate, m_rate);
    AdtsHeader header;
    if (id != AV_CODEC_ID_AAC || first == nullptr || firstLength <= 0 ||
        !readAdts(first, static_cast<size_t>(firstLength), header))
        return false;
    m_rate = kAdtsRates[header.rateIndex];
    m_channels = header.channels;
    // Packs the two-byte AAC configuration: five bits object type, four bits rate index, four bits
    // channels. Type 2, index 4 (44100) and 2 channels give 0x12 0x10.
    m_config = {static_cast<uint8_t>((header.objectType << 3) | (header.rateIndex >> 1)),
                static_cast<uint8_t>(((header.rateIndex & 1) << 7) | (header.channels << 3))};
    return true;
}

bool RecordedSound::describe(AVCodecParameters* parameters) const
{
    AVCodecID id = avAudioCodecOf(m_codecNumber);
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->sample_rate = m_rate;
    av_channel_layout_default(&parameters->ch_layout, m_channels);
    // The track holds what cut delivers, which for G.726 is decoded 16-bit PCM, not the codec that
    // came in.
    if (id == AV_CODEC_ID_ADPCM_G726) {
        parameters->codec_id = AV_CODEC_ID_PCM_S16LE;
        parameters->bits_per_coded_sample = 16;
        return true;
    }
    parameters->codec_id = id;
    if (id != AV_CODEC_ID_AAC) {
        parameters->bits_per_coded_sample = 8;
        return true;
    }
    parameters->frame_size = kAacFrameSamples;
    // FFmpeg requires zeroed padding after extradata and frees it with its own allocator, hence
    // av_mallocz. The size set below leaves the padding out.
    parameters->extradata = static_cast<uint8_t*>(av_mallocz(m_config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (parameters->extradata == nullptr)
        return false;
    std::memcpy(parameters->extradata, m_config.data(), m_config.size());
    parameters->extradata_size = static_cast<int>(m_config.size());
    return true;
}

// Appends to out without clearing it; false means that nothing was added.
bool RecordedSound::cut(const uint8_t* data, int length, std::vector<Piece>& out)
{
    if (data == nullptr || length <= 0)
        return false;
    AVCodecID id = avAudioCodecOf(m_codecNumber);
    if (id == AV_CODEC_ID_AAC)
        return cutAdts(data, length, out);
    if (id == AV_CODEC_ID_ADPCM_G726) {
        std::vector<int16_t> samples;
        m_decoder.decode(data, length, samples);
        if (samples.empty())
            return false;
        Piece piece;
        piece.bytes.resize(samples.size() * sizeof(int16_t));
        std::memcpy(piece.bytes.data(), samples.data(), piece.bytes.size());
        piece.samples = static_cast<int>(samples.size());
        out.push_back(std::move(piece));
        return true;
    }
    // G.711: a byte a sample.
    out.push_back(Piece{std::vector<uint8_t>(data, data + length), length});
    return true;
}

bool RecordedSound::cutAdts(const uint8_t* data, int length, std::vector<Piece>& out)
{
    size_t size = static_cast<size_t>(length);
    size_t at = 0;
    bool any = false;
    AdtsHeader header;
    // Stops at the first bytes that are not a whole frame, keeping the pieces already cut. Each
    // accepted frame is longer than its header, so the loop always moves on. Frames of 200 and 180
    // bytes with 7-byte headers give payloads of 193 and 173.
    while (at < size && readAdts(data + at, size - at, header)) {
        // A frame of another configuration, or of several raw blocks, would
        // not play from this track's description.
        bool fits = header.blocks == 1 && kAdtsRates[header.rateIndex] == m_rate && header.channels == m_channels;
        if (fits) {
            const uint8_t* payload = data + at + header.headerSize;
            out.push_back(Piece{std::vector<uint8_t>(payload, data + at + header.frameSize), kAacFrameSamples});
            any = true;
        }
        at += header.frameSize;
    }
    return any;
}

} // namespace avplayer
