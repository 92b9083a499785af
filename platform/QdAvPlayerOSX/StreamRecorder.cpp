/*
 * Muxes encoded pictures and sound into a QuickTime file through FFmpeg, without encoding anything
 * again. Each call to write gives a picture an order count and a decode time and queues it;
 * writeReady sends the head of the queue on once PictureOrder has placed it, and the first such
 * send also creates the header in startFile. Sound that comes earlier waits in a queue of its own
 * and follows right after the header. A failed header or packet write sets m_failed, after which
 * write and writeSound refuse input and close returns -1.
 */
#include "StreamRecorder.h"

#include "CodecIds.h"

#include <Logsmith/Logsmith.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace avplayer {
namespace {

using videobitstream::Codec;
using videobitstream::NalScanner;
using videobitstream::NalUnit;

constexpr int kH264Idr = 5;
constexpr int kHevcRaslN = 8;
constexpr int kHevcRaslR = 9;
// The range from here to CRA takes in the BLA, IDR and CRA types of H.265, 16 to 21.
constexpr int kHevcBlaFirst = 16;
constexpr int kHevcCra = 21;

} // namespace

StreamRecorder::~StreamRecorder()
{
    close();
}

int StreamRecorder::open(const std::string& path, Codec codec, int width, int height, int frameRate,
                         const uint8_t* firstFrame, int firstLength)
{
    if (m_output != nullptr || path.empty() || codec == Codec::None)
        return -1;
    if (avformat_alloc_output_context2(&m_output, nullptr, "mov", path.c_str()) < 0 || m_output == nullptr) {
        m_output = nullptr;
        return -1;
    }
    m_path = path;
    m_codec = codec;
    m_width = width;
    m_height = height;
    m_frameRate = frameRate > 0 ? frameRate : 25;
    // Whole milliseconds, so 30 frames a second give 33; rates above 1000 would give 0 and are
    // held at 1, since decode times must grow.
    m_frameMs = std::max(1, 1000 / m_frameRate);
    m_stream = avformat_new_stream(m_output, nullptr);
    m_parameterSets = std::make_unique<ParameterSetStore>(codec);
    m_parserContext.reset(avcodec_alloc_context3(avcodec_find_decoder(avCodecOf(codec))));
    m_parser = av_parser_init(avCodecOf(codec));
    if (m_stream == nullptr || !m_parserContext || m_parser == nullptr ||
        avio_open(&m_output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        Jw_Write_Log(300, __FUNCTION__, "cannot create the recording file");
        release();
        return -1;
    }
    // Each call hands the parser one whole frame, so it need not wait for the next frame to find
    // the end of this one, and the order count it reports is that of the picture just passed.
    m_parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    if (firstFrame != nullptr && firstLength > 0)
        seed(videobitstream::parameterSets(firstFrame, static_cast<size_t>(firstLength), codec));
    return 0;
}

void StreamRecorder::seed(const std::vector<uint8_t>& sets)
{
    if (m_output == nullptr || sets.empty())
        return;
    m_parameterSets->learn(sets.data(), sets.size());
    m_parserPrimed = false;
}

int StreamRecorder::orderCount(const uint8_t* data, int length)
{
    std::vector<uint8_t> primed;
    // The sets are put in front of the picture in a local buffer, which has to live until the
    // parse call is done because data then points into it.
    if (!m_parserPrimed) {
        primed = m_parameterSets->bytes();
        primed.insert(primed.end(), data, data + length);
        data = primed.data();
        length = static_cast<int>(primed.size());
        m_parserPrimed = true;
    }
    uint8_t* out = nullptr;
    int outSize = 0;
    av_parser_parse2(m_parser, m_parserContext.get(), &out, &outSize, data, length, AV_NOPTS_VALUE, AV_NOPTS_VALUE,
                     0);
    return m_parser->output_picture_number;
}

bool StreamRecorder::startsSequence(const uint8_t* data, size_t size) const
{
    NalScanner scanner(data, size, m_codec);
    NalUnit unit;
    while (scanner.next(unit)) {
        // Nothing decoded before a CRA is shown after its leading pictures.
        if (m_codec == Codec::H265 && unit.type >= kHevcBlaFirst && unit.type <= kHevcCra)
            return true;
        if (m_codec == Codec::H264 && unit.type == kH264Idr)
            return true;
    }
    return false;
}

bool StreamRecorder::isLeadingPicture(const uint8_t* data, size_t size, int order) const
{
    // H.264 has no unit type for leading pictures, so the order count decides: with a start at 8,
    // pictures at 4 and 6 are dropped and 10 is kept.
    if (m_codec == Codec::H264)
        return order < m_startOrder;
    NalScanner scanner(data, size, m_codec);
    NalUnit unit;
    // Only RASL pictures depend on what came before the start; RADL pictures (types 6 and 7)
    // decode without it and are kept.
    while (scanner.next(unit)) {
        if (unit.type == kHevcRaslN || unit.type == kHevcRaslR)
            return true;
    }
    return false;
}

int StreamRecorder::startFile()
{
    std::vector<uint8_t> sets = m_parameterSets->bytes();
    AVCodecParameters* parameters = m_stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = avCodecOf(m_codec);
    // The size the parameter sets give, else the one the caller knew.
    parameters->width = m_parser->width > 0 ? m_parser->width : m_width;
    parameters->height = m_parser->height > 0 ? m_parser->height : m_height;
    // The stream's parameters own this buffer and FFmpeg frees it with the context, so it must
    // come from FFmpeg's allocator; the zeroed padding lets bitstream readers run past the end.
    parameters->extradata = static_cast<uint8_t*>(av_mallocz(sets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (parameters->extradata == nullptr)
        return -1;
    std::memcpy(parameters->extradata, sets.data(), sets.size());
    parameters->extradata_size = static_cast<int>(sets.size());
    // A wish only: the muxer may pick another time base while writing the header, which is why
    // packets are rescaled just before they are written.
    m_stream->time_base = AVRational{1, 1000};
    m_stream->avg_frame_rate = AVRational{m_frameRate, 1};
    if (m_sound) {
        m_soundStream = avformat_new_stream(m_output, nullptr);
        if (m_soundStream == nullptr || !m_sound->describe(m_soundStream->codecpar)) {
            m_failed = true;
            return -1;
        }
        m_soundStream->time_base = AVRational{1, m_sound->sampleRate()};
    }
    if (avformat_write_header(m_output, nullptr) < 0) {
        Jw_Write_Log(300, __FUNCTION__, "cannot write the recording header");
        m_failed = true;
        return -1;
    }
    m_headerWritten = true;
    std::deque<WaitingSound> waiting;
    waiting.swap(m_soundWaiting);
    for (const WaitingSound& sound : waiting) {
        if (writeSoundNow(sound.bytes.data(), static_cast<int>(sound.bytes.size()), sound.timeStamp) < 0)
            return -1;
    }
    return 0;
}

int StreamRecorder::writeSound(int codecNumber, int sampleRate, const uint8_t* data, int length,
                               uint64_t timeStampMs)
{
    if (m_output == nullptr || m_failed || data == nullptr || length <= 0)
        return -1;
    if (m_headerWritten)
        return m_sound && m_sound->codecNumber() == codecNumber ? writeSoundNow(data, length, timeStampMs) : 0;
    if (!m_sound && !m_soundRefused) {
        m_sound = std::make_unique<RecordedSound>();
        if (!m_sound->open(codecNumber, sampleRate, data, length)) {
            Jw_Write_Log(300, __FUNCTION__, "the sound (codec %d) cannot be recorded", codecNumber);
            m_sound.reset();
            m_soundRefused = true;
        }
    }
    if (!m_sound || m_sound->codecNumber() != codecNumber)
        return 0;
    // At 512 waiting frames the oldest goes, which bounds the memory used while no picture starts
    // the file.
    if (m_soundWaiting.size() >= kSoundWaitLimit)
        m_soundWaiting.pop_front();
    m_soundWaiting.push_back(WaitingSound{std::vector<uint8_t>(data, data + length), timeStampMs});
    return 0;
}

int StreamRecorder::writeSoundNow(const uint8_t* data, int length, uint64_t timeStampMs)
{
    // Sound from before the first picture has no place in the file.
    if (!m_haveFirstStamp || timeStampMs < m_firstStamp)
        return 0;
    int rate = m_sound->sampleRate();
    if (m_nextSample < 0) {
        // Placed by its stamp against the first picture's; then sample by
        // sample, as the device's clock made them.
        uint64_t offsetMs = timeStampMs - m_firstStamp;
        // A first picture stamped 1000 and sound stamped 1250 at 8000 Hz give 250 * 8000 / 1000,
        // so sample 2000. The frames after it follow on by their sample counts.
        m_nextSample = offsetMs <= kSoundStartLimitMs ? static_cast<int64_t>(offsetMs) * rate / 1000 : 0;
    }
    std::vector<RecordedSound::Piece> pieces;
    m_sound->cut(data, length, pieces);
    for (RecordedSound::Piece& piece : pieces) {
        PacketPtr packet(av_packet_alloc());
        if (!packet || av_new_packet(packet.get(), static_cast<int>(piece.bytes.size())) < 0)
            return -1;
        std::memcpy(packet->data, piece.bytes.data(), piece.bytes.size());
        packet->pts = m_nextSample;
        packet->dts = m_nextSample;
        packet->duration = piece.samples;
        packet->stream_index = m_soundStream->index;
        packet->flags |= AV_PKT_FLAG_KEY;
        m_nextSample += piece.samples;
        av_packet_rescale_ts(packet.get(), AVRational{1, rate}, m_soundStream->time_base);
        // The call takes over the packet's data and blanks the packet, so only its empty shell is
        // left for PacketPtr to free.
        if (av_interleaved_write_frame(m_output, packet.get()) < 0) {
            m_failed = true;
            return -1;
        }
    }
    return 0;
}

int64_t StreamRecorder::nextDts(uint64_t timeStampMs)
{
    // Producer stamps when they advance, else one frame interval on.
    if (!m_haveFirstStamp) {
        m_haveFirstStamp = true;
        m_firstStamp = timeStampMs;
        return 0;
    }
    // A stamp before the first one becomes -1 and so falls to the repair below: with a last time
    // of 80 and 40 ms frames, a stamp giving 80 or less yields 120. m_lastDts is moved on by
    // queue, not here.
    int64_t dts = timeStampMs >= m_firstStamp ? static_cast<int64_t>(timeStampMs - m_firstStamp) : -1;
    if (dts <= m_lastDts)
        dts = m_lastDts + m_frameMs;
    return dts;
}

int StreamRecorder::write(const uint8_t* data, int length, uint64_t timeStampMs)
{
    if (m_output == nullptr || m_failed || data == nullptr || length <= 0)
        return -1;
    size_t size = static_cast<size_t>(length);
    if (!videobitstream::hasPicture(data, size, m_codec)) {
        m_parameterSets->learn(data, size);
        m_parserPrimed = false;
        return 0;
    }
    m_parameterSets->learn(data, size);
    // Runs for every picture, also those skipped below, because an H.264 order count is worked out
    // from the pictures before it.
    int order = orderCount(data, length);
    bool newSequence = startsSequence(data, size);
    bool randomAccess = videobitstream::isRandomAccess(data, size, m_codec);
    if (!m_started) {
        if (!m_parameterSets->complete() || !randomAccess)
            return 0;
        m_started = true;
        m_dropLeading = !videobitstream::isSequenceStart(data, size, m_codec);
        m_startOrder = order;
        return queue(data, length, nextDts(timeStampMs), order, true, true);
    }
    // The leading pictures of any later start point refer to pictures the
    // file holds.
    if (randomAccess)
        m_dropLeading = false;
    // Tested before nextDts, so a dropped picture leaves the decode times untouched.
    if (m_dropLeading && isLeadingPicture(data, size, order))
        return 0;
    return queue(data, length, nextDts(timeStampMs), order, newSequence, videobitstream::isKeyFrame(data, size, m_codec));
}

int StreamRecorder::queue(const uint8_t* data, int length, int64_t dts, int order, bool newSequence, bool key)
{
    PacketPtr packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.get(), length) < 0)
        return -1;
    std::memcpy(packet->data, data, static_cast<size_t>(length));
    packet->dts = dts;
    packet->duration = m_frameMs;
    packet->stream_index = m_stream->index;
    if (key)
        packet->flags |= AV_PKT_FLAG_KEY;
    int64_t index = m_order.add(order, newSequence, dts);
    m_pending.push_back(Pending{std::move(packet), index});
    m_lastDts = dts;
    return writeReady(false);
}

int StreamRecorder::writeReady(bool finishing)
{
    while (!m_pending.empty()) {
        Pending& head = m_pending.front();
        int64_t base = m_order.presentationBase(head.index);
        // Packets leave in decode order, so a head without a place yet holds back everything
        // behind it.
        if (base < 0)
            return 0;
        if (!m_delayKnown) {
            // The reordering depth is learnt from the first pictures placed;
            // until a window of them is, nothing is written.
            if (!finishing && m_order.placed() < static_cast<int64_t>(PictureOrder::kWindow))
                return 0;
            // The delay is the most by which a decode time exceeds its place: a picture decoded at
            // 80 but placed at 40 needs 40, and is then shown at 80. Without it presentation would
            // come before decoding.
            for (const Pending& pending : m_pending) {
                int64_t placed = m_order.presentationBase(pending.index);
                if (placed >= 0)
                    m_delay = std::max(m_delay, pending.packet->dts - placed);
            }
            m_delayKnown = true;
        }
        // The header waits for the first picture written: the sound that
        // came meanwhile has its track then.
        if (!m_headerWritten && startFile() < 0)
            return -1;
        AVPacket* packet = head.packet.get();
        // Muxers reject a presentation time below the decode time, so a later picture reordered
        // more deeply than the learnt delay is raised to its decode time.
        packet->pts = std::max(base + m_delay, packet->dts);
        av_packet_rescale_ts(packet, AVRational{1, 1000}, m_stream->time_base);
        if (av_interleaved_write_frame(m_output, packet) < 0) {
            m_failed = true;
            return -1;
        }
        ++m_written;
        // head refers into m_pending, so its index has to be read before the pop.
        m_order.release(head.index + 1);
        m_pending.pop_front();
    }
    return 0;
}

int StreamRecorder::close()
{
    if (m_output == nullptr)
        return -1;
    int result = 0;
    if (m_started && !m_failed) {
        // No more pictures will come, so the order is settled for those still held and writeReady
        // no longer waits for a full window; a short recording gets its header only here.
        m_order.finish();
        if (writeReady(true) < 0)
            result = -1;
    }
    if (m_headerWritten && av_write_trailer(m_output) < 0)
        result = -1;
    bool empty = m_written == 0;
    if (m_failed || empty)
        result = -1;
    release();
    if (empty) {
        Jw_Write_Log(300, __FUNCTION__, "the recording holds no picture");
        removeEmptyFile();
    }
    return result;
}

void StreamRecorder::removeEmptyFile() const
{
    // Only a plain file goes: a recording pointed at a device or a pipe
    // must not take the node away.
    struct stat info;
    // lstat looks at the link itself, so a symbolic link is left alone too.
    if (lstat(m_path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        std::remove(m_path.c_str());
}

void StreamRecorder::release()
{
    if (m_output == nullptr)
        return;
    // The file handle hangs on the context, so it is closed first; the streams are freed along
    // with the context and their pointers are merely cleared.
    if (m_output->pb != nullptr)
        avio_closep(&m_output->pb);
    avformat_free_context(m_output);
    m_output = nullptr;
    m_stream = nullptr;
    m_soundStream = nullptr;
    m_headerWritten = false;
    if (m_parser != nullptr)
        av_parser_close(m_parser);
    m_parser = nullptr;
    m_parserContext.reset();
    m_pending.clear();
    m_soundWaiting.clear();
}

} // namespace avplayer
