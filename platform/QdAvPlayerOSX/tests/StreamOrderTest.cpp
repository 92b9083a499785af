// Streams as other encoders make them (x264 with B-frames and open GOPs,
// x265 with its CRA open GOPs) through the stream player, checked picture
// by picture against ffmpeg's own decode of the clip: a playback fed at the
// device's pace with network jitter shows every picture in order, and a
// local recording started well inside a GOP holds the frames from the
// start point before it, every picture after it and the stream's sound.
#include <ClipFrames.h>
#include <MovieProbe.h>

#include <avplayer/AvTypes.h>
#include <qd/QdBase.h>
#include <qd/QdDisplayPlugin.h>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>

using wardex_testing::MovieProbe;

namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrameMs = 40;

struct Clip {
    const char* name;
    int codec;
    const char* sound;       // fed beside the pictures in the recording
    int soundCodec;          // player audio codec number
};

const Clip kClips[] = {
    {"clip_x264_bf3.h264", display_test::kCodecH264, "clip_tone.aac", 19},
    {"clip_x265.h265", display_test::kCodecH265, "clip_tone.alaw", 2},
};

// The row strides the player's decoder gives pictures of this size: the
// decode callback hands the planes without them.
bool decoderStrides(const std::vector<std::vector<uint8_t>>& frames, int codec, int strides[3])
{
    const AVCodec* decoder = avcodec_find_decoder(codec == display_test::kCodecH265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool found = false;
    if (context != nullptr && avcodec_open2(context, decoder, nullptr) == 0) {
        for (size_t i = 0; i < frames.size() && !found; ++i) {
            packet->data = const_cast<uint8_t*>(frames[i].data());
            packet->size = static_cast<int>(frames[i].size());
            avcodec_send_packet(context, packet);
            if (avcodec_receive_frame(context, frame) == 0) {
                for (int plane = 0; plane < 3; ++plane)
                    strides[plane] = frame->linesize[plane];
                found = true;
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return found;
}

// What the decode callback shows, as picture MD5s, and how far into the
// clip's pictures it has come: a live player that falls behind leaves
// pictures off the screen (the newest wins), so a live feed is followed by
// the clip's position, not by the count of pictures shown.
struct Shown {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> md5s;
    const std::vector<std::string>* expected = nullptr;
    size_t reached = 0;
    int strides[3] = {0, 0, 0};

    static int decoded(void*, char* y, char* u, char* v, int width, int height, _AV_FRAME_INFO*, void* user)
    {
        auto* self = static_cast<Shown*>(user);
        const uint8_t* planes[3] = {reinterpret_cast<uint8_t*>(y), reinterpret_cast<uint8_t*>(u),
                                    reinterpret_cast<uint8_t*>(v)};
        std::string md5 = MovieProbe::yuv420Md5(planes, self->strides, width, height);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->md5s.push_back(md5);
        self->advance(md5);
        self->changed.notify_all();
        return 0;
    }
    void advance(const std::string& md5)
    {
        if (expected == nullptr)
            return;
        for (size_t i = reached; i < expected->size(); ++i) {
            if ((*expected)[i] == md5) {
                reached = i + 1;
                return;
            }
        }
    }
    bool waitForReached(size_t count, std::chrono::seconds bound)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, bound, [&] { return reached >= count; });
    }
    bool waitFor(size_t count, std::chrono::seconds bound)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, bound, [&] { return md5s.size() >= count; });
    }
    std::vector<std::string> taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return md5s;
    }
};

class StreamOrder : public ::testing::TestWithParam<Clip> {
protected:
    void SetUp() override
    {
        if (!MovieProbe::installed())
            GTEST_SKIP() << "ffmpeg is not installed";
        const Clip& clip = GetParam();
        m_frames = display_test::accessUnits(display_test::readFile(display_test::mediaPath(clip.name)),
                                             clip.codec == display_test::kCodecH265);
        ASSERT_EQ(m_frames.size(), 300u) << clip.name << " missing or cut wrongly";
        m_expected = MovieProbe::pictureMd5s(display_test::mediaPath(clip.name));
        ASSERT_EQ(m_expected.size(), m_frames.size());
        m_shown.expected = &m_expected;
        ASSERT_TRUE(decoderStrides(m_frames, clip.codec, m_shown.strides));
    }
    void TearDown() override
    {
        if (m_handle != nullptr)
            QD_CloseStream(m_handle);
    }

    void open(bool playback)
    {
        _AV_STREAM_INFO info{};
        info.videoCodec = static_cast<uint16_t>(GetParam().codec);
        info.audioCodec = static_cast<uint16_t>(GetParam().soundCodec);
        info.frameRate = 25;
        info.width = kWidth;
        info.height = kHeight;
        info.value12 = 1;
        info.playback = playback ? 1 : 0;
        ASSERT_GE(QD_OpenStream(&info, &m_handle), 0);
        ASSERT_EQ(0, QD_SetDecodeCallBack(m_handle, &Shown::decoded, &m_shown));
        ASSERT_EQ(0, QD_Play2(m_handle, nullptr, 0));
    }
    int feed(size_t i)
    {
        _AV_FRAME_INFO frame{};
        frame.videoCodec = static_cast<uint16_t>(GetParam().codec);
        frame.timeStamp = i * kFrameMs;
        return QD_InputData(m_handle, m_frames[i].data(), static_cast<int>(m_frames[i].size()), &frame);
    }

    std::vector<std::vector<uint8_t>> m_frames;
    std::vector<std::string> m_expected;
    Shown m_shown;
    void* m_handle = nullptr;
};

TEST_P(StreamOrder, APlaybackFedAtTheDevicesPaceWithJitterShowsEveryPictureInOrder)
{
    open(true);
    // Each frame leaves up to 15 ms before or after its time, in order.
    std::minstd_rand random(7);
    std::uniform_int_distribution<int> jitter(-15, 15);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < m_frames.size(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(static_cast<int64_t>(i) * kFrameMs + jitter(random)));
        ASSERT_EQ(0, feed(i)) << i;
    }
    ASSERT_EQ(0, QD_InputData(m_handle, nullptr, 0, nullptr));
    ASSERT_TRUE(m_shown.waitFor(m_frames.size(), 60s)) << m_shown.taken().size();
    EXPECT_EQ(m_shown.taken(), m_expected);
}

// Sound frames of the clip's sound file: AAC by its ADTS frames, A-law in
// pieces of one picture period.
std::vector<std::vector<uint8_t>> soundFrames(const std::vector<uint8_t>& sound, bool aac)
{
    std::vector<std::vector<uint8_t>> frames;
    size_t at = 0;
    while (at < sound.size()) {
        size_t length = 320;
        if (aac && at + 7 <= sound.size())
            length = (static_cast<size_t>(sound[at + 3] & 0x03) << 11) | (static_cast<size_t>(sound[at + 4]) << 3) |
                     (static_cast<size_t>(sound[at + 5]) >> 5);
        if (length == 0)
            break;
        length = std::min(length, sound.size() - at);
        frames.emplace_back(sound.begin() + static_cast<long>(at), sound.begin() + static_cast<long>(at + length));
        at += length;
    }
    return frames;
}

TEST_P(StreamOrder, ARecordingStartedInsideAGopHoldsItFromItsStartPointWithEveryPictureAndTheSound)
{
    const Clip& clip = GetParam();
    const bool aac = clip.soundCodec == 19;
    const std::vector<std::vector<uint8_t>> sound = soundFrames(display_test::readFile(display_test::mediaPath(clip.sound)), aac);
    const int64_t soundFrameMs = aac ? 128 : kFrameMs;   // 1024 or 320 samples at 8000 Hz
    ASSERT_GT(sound.size(), 12000u / soundFrameMs - 1);
    open(false);
    char folder[] = "/tmp/wardex-record-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string path = std::string(folder) + "/recording.mov";
    size_t nextSound = 0;
    // A live feed at the device's pace: a player that falls behind (a slow
    // build, a loaded machine) leaves pictures off the screen, never out of
    // the recording.
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < m_frames.size(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(static_cast<int64_t>(i) * kFrameMs));
        // 3 s into the 10 s GOP.
        if (i == 75) {
            __tagQdExportRecordParam record;
            qd::zeroFill(record);
            qd::writeText(record.path, path.c_str());
            record.fileType = 3;
            ASSERT_EQ(0, QD_StartRecord(m_handle, &record, 1800));
        }
        ASSERT_EQ(0, feed(i)) << i;
        while (nextSound < sound.size() && static_cast<int64_t>(nextSound) * soundFrameMs < static_cast<int64_t>(i + 1) * kFrameMs) {
            _AV_FRAME_INFO frame{};
            frame.mediaKind = 1;
            frame.audioCodec = static_cast<uint16_t>(clip.soundCodec);
            frame.sampleRate = 8000;
            frame.timeStamp = static_cast<uint64_t>(nextSound) * soundFrameMs;
            ASSERT_EQ(0, QD_InputData(m_handle, sound[nextSound].data(), static_cast<int>(sound[nextSound].size()), &frame));
            ++nextSound;
        }
    }
    // The last picture on the screen means the player has taken every frame
    // from its queue, and the recording has them all.
    ASSERT_EQ(0, QD_InputData(m_handle, nullptr, 0, nullptr));
    ASSERT_TRUE(m_shown.waitForReached(m_frames.size(), 60s)) << m_shown.taken().size() << " shown";
    ASSERT_EQ(0, QD_StopRecord(m_handle));

    EXPECT_EQ(MovieProbe::pictureMd5s(path), m_expected) << "every picture from the first key frame, in order";
    const std::vector<wardex_testing::MovieStream> streams = MovieProbe::streams(path);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].kind, "video");
    EXPECT_EQ(streams[1].kind, "audio");
    EXPECT_EQ(streams[1].codec, aac ? "aac" : "pcm_alaw");
    EXPECT_NEAR(streams[1].seconds, streams[0].seconds, soundFrameMs / 1000.0)
        << "the sound lasts as long as the pictures, within one sound frame";
    EXPECT_EQ(MovieProbe::otherReadersComplaint(path), "");
    std::remove(path.c_str());
    rmdir(folder);
}

INSTANTIATE_TEST_SUITE_P(Encoders, StreamOrder, ::testing::ValuesIn(kClips),
                         [](const ::testing::TestParamInfo<Clip>& info) {
                             return info.param.codec == display_test::kCodecH265 ? "x265" : "x264";
                         });

} // namespace
