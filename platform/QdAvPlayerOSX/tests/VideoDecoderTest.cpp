// The decoder of a playback after a seek: each picture comes out as its
// packet is decoded (frame threads would hold the first ones back for as
// many packets as they have threads), and frame threads come back at the
// intra picture after the next with no picture lost or given twice, also
// when the flush is followed by two intra pictures (a seek right after
// another: the first one's picture was still on its way).
#include "VideoDecoder.h"

#include <ClipFrames.h>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <thread>
#include <vector>

namespace {

// 100 frames without B-frames, intra pictures at 0, 25, 50 and 75.
std::vector<std::vector<uint8_t>> clip()
{
    return display_test::accessUnits(display_test::readFile(display_test::mediaPath("clip_480p_nob.h264")), false);
}

// A decoder with frame threads that has decoded the clip's first 10 packets.
struct Decoding {
    std::vector<std::vector<uint8_t>> frames = clip();
    avplayer::VideoDecoder decoder;
    std::vector<int64_t> shown;

    bool start()
    {
        if (frames.size() != 100 || !decoder.open(AV_CODEC_ID_H264, nullptr, true))
            return false;
        for (size_t i = 0; i < 10; ++i)
            feed(i);
        return shown.size() < 10;
    }
    int feed(size_t i)
    {
        return decoder.decode(frames[i].data(), static_cast<int>(frames[i].size()), static_cast<int64_t>(i),
                              [this](AVFrame* frame) { shown.push_back(frame->pts); });
    }
};

} // namespace

TEST(VideoDecoder, AfterAFlushPicturesComeOutAsTheirPacketsAreDecodedAndNoneIsLost)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "frame threads hold nothing back on one core";
    const std::vector<std::vector<uint8_t>> frames = clip();
    ASSERT_EQ(100u, frames.size()) << "clip_480p_nob.h264 missing or cut wrongly";
    avplayer::VideoDecoder decoder;
    ASSERT_TRUE(decoder.open(AV_CODEC_ID_H264, nullptr, true));
    std::vector<int64_t> shown;
    auto sink = [&shown](AVFrame* frame) { shown.push_back(frame->pts); };
    auto feed = [&](size_t i) {
        return decoder.decode(frames[i].data(), static_cast<int>(frames[i].size()), static_cast<int64_t>(i), sink);
    };
    for (size_t i = 0; i < 10; ++i)
        ASSERT_GE(feed(i), 0);
    ASSERT_LT(shown.size(), 10u) << "frame threads held nothing back";

    // The seek: the position left is dropped, the new one starts at 25.
    decoder.flush();
    shown.clear();
    for (size_t i = 25; i < 50; ++i) {
        ASSERT_GE(feed(i), 0);
        ASSERT_EQ(i - 24, shown.size()) << "the picture of packet " << i << " held back";
    }
    // Frame threads again from 50 on; at the end every picture came once.
    for (size_t i = 50; i < 100; ++i)
        ASSERT_GE(feed(i), 0);
    decoder.drain(sink);
    ASSERT_EQ(75u, shown.size());
    for (size_t k = 0; k < shown.size(); ++k)
        EXPECT_EQ(static_cast<int64_t>(k) + 25, shown[k]) << k;
}

TEST(VideoDecoder, AfterAFlushBackToBackIntraPicturesComeOutAtOnce)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "frame threads hold nothing back on one core";
    Decoding d;
    ASSERT_TRUE(d.start()) << "clip_480p_nob.h264 missing, or frame threads held nothing back";
    d.decoder.flush();
    d.shown.clear();
    // The first seek's picture, then the second seek's from 50 on.
    ASSERT_GE(d.feed(25), 0);
    for (size_t i = 50; i < 75; ++i) {
        ASSERT_GE(d.feed(i), 0);
        ASSERT_EQ(i - 48, d.shown.size()) << "the picture of packet " << i << " held back";
    }
    for (size_t i = 75; i < 100; ++i)
        ASSERT_GE(d.feed(i), 0);
    d.decoder.drain([&d](AVFrame* frame) { d.shown.push_back(frame->pts); });
    std::vector<int64_t> wanted = {25};
    for (int64_t i = 50; i < 100; ++i)
        wanted.push_back(i);
    EXPECT_EQ(wanted, d.shown);
}
